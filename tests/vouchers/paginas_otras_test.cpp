// The forms other than the sales vouchers' read back from their pages, as
// the supplier, customer or accountant who receives them reads them, under a
// comma-decimal locale.
#include "pedido.h"

#include "outside/utilidades.h"
#include "receipts/recibos.h"
#include "vouchers/asientos.h"
#include "vouchers/buffer.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace kvtest {
namespace {

struct Hoja {
    const char* tc;
    const char* id;
    const char* formulario = nullptr;  // the form asked for (nullptr: the type)
    Relleno relleno = Relleno::Ninguno;
    const char* tipoAsientos = "";
    const char* fecha = "";
};

const Hoja kAutOT{"AutOt", "000100000005X", nullptr, Relleno::Comprobante};
const Hoja kTerceros{"T3", "000100000005X"};
const Hoja kComisiones{"LQ", "000100000005X"};
const Hoja kParteConsumo{"PE", "000100000040X"};
const Hoja kRecibo{"CB", "000200000001X", nullptr, Relleno::Recibo};
const Hoja kOrdenDePago{"PG", "000200000001X", nullptr, Relleno::Recibo};
const Hoja kFacturaCompra{"FCC", "001000000501A"};
const Hoja kNotaCreditoCompra{"NCC", "001000000031A"};
const Hoja kOrdenCompra{"OC", "001000000044X"};
const Hoja kAjuste{"STK5", "000100000050X"};
const Hoja kIngreso{"IR", "000100000080X"};
const Hoja kAsiento{"AS", "000100000001X", nullptr, Relleno::Ninguno, "", "2026-03-31"};
const Hoja kAsientoCCosto{"SU",        "000100000003X", nullptr, Relleno::Ninguno, "Asientos con Centro de Costo",
                          "2026-03-31"};
const Hoja kRetSUSS{"PG", "000200000002X", "RETSUSS"};
const Hoja kRetIBR{"IBR", "000200000001X"};
const Hoja kRetIVA{"IVA", "000200000001X"};
const Hoja kRetGAN{"GAN", "000200000001X"};

struct Palabra {
    QString texto;
    QRectF caja;  // points
};

constexpr double kPuntosPorMm = 72 / 25.4;

// The words of a page as pdftotext places them.
std::vector<Palabra> PalabrasDe(const QString& pdf, int pagina) {
    static const QRegularExpression re(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    const QString n = QString::number(pagina);
    std::vector<Palabra> v;
    const QString html = ProgramOutput(QStringLiteral("pdftotext"), {"-bbox", "-f", n, "-l", n, pdf, "-"});
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        v.push_back({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                           QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return v;
}

// An amount as the comma-decimal locale prints it ("1.350,00").
double Monto(QString texto) {
    texto.remove(QLatin1Char('.'));
    return texto.replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

// The amounts of a page written without their thousands grouped ("4961,00").
QStringList SinAgrupar(const QString& texto) {
    static const QRegularExpression re(QStringLiteral("(?<![\\d.,])\\d{4,},\\d\\d(?!\\d)"));
    QStringList v;
    for (auto it = re.globalMatch(texto); it.hasNext();) v << it.next().captured(0);
    return v;
}

}  // namespace

class PaginasOtras : public PedidoTest {
protected:
    void SetUp() override {
        PedidoTest::SetUp();
        imprimirConFormularios();
    }

    // A voucher printed through the print request to a PDF file; its path.
    // Every message shown is a failure.
    QString imprimirHoja(const Hoja& h) {
        const QString tc = QString::fromLatin1(h.tc), id = QString::fromLatin1(h.id);
        const QString archivo =
            pf.tempDir() + tc + id + QString::fromLatin1(h.formulario ? h.formulario : "") + QStringLiteral(".pdf");
        Pedido p{tc, id};
        p.formulario = h.formulario ? QString::fromLatin1(h.formulario) : tc;
        p.tipoAsientos = QString::fromLatin1(h.tipoAsientos);
        p.fecha = QString::fromLatin1(h.fecha);
        imprimirPdf(p, h.relleno, archivo);
        return archivo;
    }
    // An entry on 80 mm roll paper; the PDF's path.
    QString imprimirRollo() {
        const QString archivo = pf.tempDir() + QStringLiteral("rollo.pdf");
        kv::objReporte().AsignarPropiedad(QStringLiteral("PrintFileName"), archivo);
        kv::objReporte().AsignarPropiedad(QStringLiteral("PrintFileType"), 31);
        kv::vouchers::ImprimirAsiento(QStringLiteral("SU"), QStringLiteral("0001"), QStringLiteral("00000003"),
                                      QStringLiteral("X"), QStringLiteral("3"), QStringLiteral("1310"), 2026, false,
                                      true, true);
        for (const auto& b : cuadros()) ADD_FAILURE() << b.prompt.toStdString();
        cuadros().clear();
        return archivo;
    }
};

// The headings of the right-aligned columns end inside the box drawn
// around the headings (or, on roll paper, inside the printed width), their
// amounts under them: nothing of a heading stands on or past the box's edge.
TEST_F(PaginasOtras, RightAlignedHeadingsStandInsideTheirBoxes) {
    Coma coma;
    struct Caso {
        const Hoja* hoja;  // nullptr: the entry on roll paper
        const char* titulo;
        double borde;  // the box's right edge, mm from the page's left edge
    };
    const Caso casos[] = {
        {&kAutOT, "Importe", 200},       {&kParteConsumo, "Importe", 140}, {&kFacturaCompra, "Importe", 200},
        {&kOrdenCompra, "Importe", 200}, {&kTerceros, "Costo", 200},       {&kComisiones, "Comisión", 200},
        {&kAjuste, "Valor", 200},        {&kIngreso, "Valor", 200},        {&kAsiento, "Haber", 200},
        {&kAsientoCCosto, "Haber", 200}, {nullptr, "Haber", 76},           {&kRecibo, "Importe", 200},
        {&kOrdenDePago, "Importe", 200},
    };
    for (const Caso& c : casos) {
        const QString archivo = c.hoja ? imprimirHoja(*c.hoja) : imprimirRollo();
        SCOPED_TRACE(QFileInfo(archivo).fileName().toStdString() + " " + c.titulo);
        int vistos = 0;
        for (const Palabra& w : PalabrasDe(archivo, 1))
            if (w.texto == QString::fromUtf8(c.titulo)) {
                ++vistos;
                EXPECT_LT(w.caja.right(), c.borde * kPuntosPorMm - 1.5) << "ends at " << w.caja.right() / kPuntosPorMm;
            }
        EXPECT_GT(vistos, 0);
    }
}

// A purchase order goes to its supplier: it is titled as an order and names
// the company that orders, with its address and tax number, above the
// supplier it is addressed to.
TEST_F(PaginasOtras, APurchaseOrderNamesTheCompanyThatOrders) {
    Coma coma;
    const QString texto = PdfText(imprimirHoja(kOrdenCompra));
    EXPECT_TRUE(texto.contains(QStringLiteral("ORDEN DE COMPRA"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("COMPROBANTE DE COMPRAS")));
    for (const char* clave : {"NOMBRE", "CALLE", "LOCALIDAD", "cuit"}) {
        const QString valor = kv::Cfg(QString::fromLatin1(clave)).trimmed();
        ASSERT_FALSE(valor.isEmpty()) << clave;
        EXPECT_TRUE(texto.contains(valor)) << clave << ": " << valor.toStdString();
    }
    const QString proveedor =
        escalar(
            "SELECT DESCRIPCION FROM VT_PROVEEDORES WHERE CODIGO = (SELECT CUENTA FROM C_MV_CPTE WHERE TC = 'OC' "
            "AND IDCOMPROBANTE = '001000000044X')")
            .toString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Proveedor: ") + proveedor)) << texto.toStdString();
    // The company heads the page, the supplier comes under it.
    EXPECT_LT(texto.indexOf(kv::Cfg(QStringLiteral("NOMBRE")).trimmed()), texto.indexOf(proveedor));
}

// Purchase vouchers of letter A state their VAT apart as the sales vouchers
// of letter A do: net unit prices, net line amounts adding up to the net
// subtotal, and the net and the VAT making the voucher's total. Other
// letters print their lines with VAT, adding up to the total.
TEST_F(PaginasOtras, PurchaseVouchersOfLetterAStateTheirNetAndVat) {
    Coma coma;
    struct Caso {
        const Hoja* hoja;
        bool neto;
    };
    for (const Caso& c : {Caso{&kFacturaCompra, true}, Caso{&kNotaCreditoCompra, true}, Caso{&kOrdenCompra, false}}) {
        const QString tc = QString::fromLatin1(c.hoja->tc), id = QString::fromLatin1(c.hoja->id);
        SCOPED_TRACE((tc + QLatin1Char(' ') + id).toStdString());
        const QString de = " WHERE TC = '" + tc + "' AND IDCOMPROBANTE = '" + id + "'";
        const QString texto = PdfText(imprimirHoja(*c.hoja));
        const QStringList lineas = texto.split(QLatin1Char('\n'));
        // The lines: from the headings to the totals, each one's last amount.
        static const QRegularExpression importe(QStringLiteral("(\\d[\\d.]*,\\d\\d)\\s*$"));
        double suma = 0;
        int desde = int(lineas.indexOf(QRegularExpression(QStringLiteral("Artículo.*Importe.*")))), n = 0;
        ASSERT_GE(desde, 0) << texto.toStdString();
        for (int i = desde + 1; i < lineas.size() && !lineas[i].contains(QStringLiteral("TOTAL")) &&
                                !lineas[i].contains(QStringLiteral("Subtotal neto"));
             ++i) {
            const auto m = importe.match(lineas[i]);
            if (m.hasMatch()) {
                suma += Monto(m.captured(1));
                ++n;
            }
        }
        EXPECT_EQ(n, escalar("SELECT COUNT(*) FROM V_MV_CPTEINSUMOS" + de).toInt());
        const double total = ImporteTras(texto, QStringLiteral("TOTAL $"));
        EXPECT_DOUBLE_EQ(total, escalar("SELECT IMPORTE FROM C_MV_CPTE" + de).toDouble()) << texto.toStdString();
        if (!c.neto) {
            EXPECT_NEAR(suma, total, 0.005) << texto.toStdString();
            EXPECT_FALSE(texto.contains(QStringLiteral("Subtotal neto")));
            continue;
        }
        const double neto = ImporteTras(texto, QStringLiteral("Subtotal neto"));
        const double iva = ImporteTras(texto, QStringLiteral("IVA "));
        EXPECT_NEAR(
            neto, escalar("SELECT SUM(ROUND(Total / (1 + AlicIVA / 100.0), 2)) FROM V_MV_CPTEINSUMOS" + de).toDouble(),
            0.005);
        EXPECT_NEAR(suma, neto, 0.005) << texto.toStdString();
        EXPECT_NEAR(neto + iva, total, 0.005) << texto.toStdString();
        // Each line's unit price is its net price.
        kv::RecordsetPtr rs;
        cn().AbrirRecordset("SELECT IMPORTE_S_IVA FROM V_MV_CPTEINSUMOS" + de, rs);
        for (; !rs->Eof(); rs->MoveNext()) {
            const QString precio = kv::FormatNumber(rs->Field(0).toDouble(), QStringLiteral("#,##0.00"));
            EXPECT_TRUE(texto.contains(precio)) << precio.toStdString();
        }
    }
}

// The amount retained stands inside the shaded box of its label: the page is
// shaded on both sides of the amount.
TEST_F(PaginasOtras, TheRetainedAmountStandsInsideItsBox) {
    Coma coma;
    constexpr double kEscala = 2;  // the page drawn at 144 dpi
    for (const Hoja* h : {&kRetSUSS, &kRetIBR, &kRetIVA, &kRetGAN}) {
        const QString archivo = imprimirHoja(*h);
        SCOPED_TRACE(QFileInfo(archivo).fileName().toStdString());
        const auto palabras = PalabrasDe(archivo, 1);
        const auto etiqueta = std::find_if(palabras.begin(), palabras.end(),
                                           [](const Palabra& w) { return w.texto == QLatin1String("retenido"); });
        ASSERT_NE(etiqueta, palabras.end());
        static const QRegularExpression esImporte(QStringLiteral("^\\d[\\d.]*,\\d\\d$"));
        const auto monto = std::find_if(etiqueta, palabras.end(), [&](const Palabra& w) {
            return esImporte.match(w.texto).hasMatch() &&
                   std::abs(w.caja.center().y() - etiqueta->caja.center().y()) < 3;
        });
        ASSERT_NE(monto, palabras.end());
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {"-r", "144", "-png", "-singlefile", "-f", "1", "-l", "1", archivo, archivo});
        const QImage pagina(archivo + QStringLiteral(".png"));
        ASSERT_FALSE(pagina.isNull());
        const int y = int(monto->caja.center().y() * kEscala);
        for (const double x : {monto->caja.left() - 3, monto->caja.right() + 3}) {
            const int gris = qGray(pagina.pixel(int(x * kEscala), y));
            EXPECT_TRUE(gris > 200 && gris < 245)
                << monto->texto.toStdString() << " at " << x / kPuntosPorMm << " mm: grey " << gris;
        }
    }
}

// The number and the period of an entry are identifiers, printed as they
// are ("Nº 1310", "Período 2026"), on every entry form.
TEST_F(PaginasOtras, EntryNumbersAndPeriodsAreIdentifiers) {
    Coma coma;
    struct Caso {
        const Hoja* hoja;  // nullptr: the entry on roll paper
        const char* tc;
        const char* numero;
    };
    for (const Caso& c : {Caso{&kAsiento, "AS", "00000001"}, Caso{&kAsientoCCosto, "SU", "00000003"},
                          Caso{nullptr, "SU", "00000003"}}) {
        const QString archivo = c.hoja ? imprimirHoja(*c.hoja) : imprimirRollo();
        SCOPED_TRACE(QFileInfo(archivo).fileName().toStdString());
        const QString texto = PdfText(archivo);
        const QString de = QStringLiteral(" FROM MV_ASIENTOS WHERE TC = '%1' AND NUMERO = '%2'").arg(c.tc, c.numero);
        const qlonglong numero = escalar("SELECT MAX(\"NUMERO ASIENTO\")" + de).toLongLong();
        const qlonglong periodo = escalar("SELECT MAX(PERIODO)" + de).toLongLong();
        ASSERT_GE(numero, 1000);
        ASSERT_GE(periodo, 1000);
        EXPECT_TRUE(texto.contains(QStringLiteral("Nº %1 ").arg(numero))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Período %1 ").arg(periodo))) << texto.toStdString();
    }
}

// Every amount of a page is written one way, its thousands grouped as the
// regional settings write them: the receipt's and the payment order's lines
// and totals, the work authorisation's lines, every other form's amounts.
TEST_F(PaginasOtras, EveryAmountIsWrittenWithItsThousandsGrouped) {
    Coma coma;
    for (const Hoja* h : {&kAutOT, &kTerceros, &kComisiones, &kParteConsumo, &kRecibo, &kOrdenDePago, &kFacturaCompra,
                          &kNotaCreditoCompra, &kOrdenCompra, &kAjuste, &kIngreso, &kAsiento, &kAsientoCCosto,
                          &kRetSUSS, &kRetIBR, &kRetIVA, &kRetGAN}) {
        const QString archivo = imprimirHoja(*h);
        SCOPED_TRACE(QFileInfo(archivo).fileName().toStdString());
        const QString texto = PdfText(archivo);
        EXPECT_EQ(SinAgrupar(texto), QStringList()) << texto.toStdString();
    }
    EXPECT_EQ(SinAgrupar(PdfText(imprimirRollo())), QStringList());
    // The receipt's totals, grouped, say what the database holds.
    const QString recibo = PdfText(imprimirHoja(kRecibo));
    const double aplicado =
        escalar(
            "SELECT SUM(IMPORTE) FROM MV_APLICACION WHERE TC_PRINT = 'CB' AND IDCOMPROBANTE_PRINT = '000200000001X'")
            .toDouble();
    ASSERT_GE(aplicado, 1000);
    EXPECT_TRUE(recibo.contains(QStringLiteral("Total aplicado")));
    EXPECT_DOUBLE_EQ(ImporteTras(recibo, QStringLiteral("Total aplicado")), aplicado);
    static const QRegularExpression agrupado(QStringLiteral("Total aplicado\\s+(\\d{1,3}(\\.\\d{3})+,\\d\\d)\\s"));
    EXPECT_TRUE(agrupado.match(recibo).hasMatch()) << recibo.toStdString();
}

}  // namespace kvtest
