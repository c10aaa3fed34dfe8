// The sales forms read as their receiver reads them: invoices, credit and
// debit notes, orders, delivery notes, work orders and quotes printed through
// the print request to a PDF under a comma-decimal locale, and the page read
// back (its text, the places of its words and the ink under them).
#include "palabras_pdf.h"
#include "pedido_pdf.h"

#include "vouchers/buffer.h"

#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

namespace kvtest {

namespace {

constexpr double kMm = 72 / 25.4;  // points in a millimetre

// A page drawn at 144 dpi, to look at its ink.
class Imagen {
public:
    Imagen(const QString& pdf, int pagina = 1) {
        const QString png = pdf + QStringLiteral("-%1").arg(pagina);
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {"-r", "144", "-png", "-singlefile", "-f", QString::number(pagina), "-l",
                           QString::number(pagina), pdf, png});
        img_ = QImage(png + QStringLiteral(".png"));
    }
    bool valida() const { return !img_.isNull(); }
    // Whether a part of a word's box (fractions of its height, from the top)
    // has ink.
    bool tinta(const QRectF& caja, double desde, double hasta) const {
        constexpr double kEscala = 2;
        const int y0 = int((caja.top() + caja.height() * desde) * kEscala);
        const int y1 = int((caja.top() + caja.height() * hasta) * kEscala);
        for (int y = y0; y <= y1; ++y)
            for (int x = int(caja.left() * kEscala); x <= int(caja.right() * kEscala); ++x)
                if (img_.valid(x, y) && qGray(img_.pixel(x, y)) < 160) return true;
        return false;
    }

private:
    QImage img_;
};

// The printed lines of a page (pdftotext -layout), blanks simplified.
QStringList Renglones(const QString& texto) {
    QStringList l;
    for (const QString& r : texto.split(QLatin1Char('\n')))
        if (!r.simplified().isEmpty()) l << r.simplified();
    return l;
}

// The first line that holds a text, from a line on; -1 when none.
int Renglon(const QStringList& renglones, const QString& texto, int desde = 0) {
    for (int i = desde; i < renglones.size(); ++i)
        if (renglones[i].contains(texto)) return i;
    return -1;
}

}  // namespace

class PaginasVentas : public PedidoPdf {
protected:
    // A voucher's print buffer filled and printed through a form (by
    // default its type's); the PDF's path.
    QString imprimirCpte(const QString& tc, const QString& id, const QString& formulario = QString()) {
        QString t = tc, i = id;
        kv::vouchers::GeneraAuxiliarComprobante(t, i);
        const QString archivo = pf.tempDir() + tc + id + formulario + QStringLiteral(".pdf");
        kv::ClsReporte& r = kv::objReporte();
        r.AsignarPropiedad(QStringLiteral("PrintFileName"), archivo);
        r.AsignarPropiedad(QStringLiteral("PrintFileType"), 31);
        Pedido p{tc, id};
        p.formulario = formulario.isEmpty() ? tc : formulario;
        p.destino = kv::ClsReporte::DestinoArchivo;
        p.unaCopia = true;
        PedidoTest::imprimirCpte(p);
        for (const auto& c : cuadros()) ADD_FAILURE() << c.prompt.toStdString();
        cuadros().clear();
        return archivo;
    }
    // The header remark ("EN" observation) of a voucher.
    void encabezado(const QString& tc, const QString& id, const QString& texto) {
        sql("DELETE FROM V_MV_CPTE_Observ WHERE TC = '" + tc + "' AND IdComprobante = '" + id +
            "' AND Tipo_Obs = 'EN'");
        sql("INSERT INTO V_MV_CPTE_Observ (TC, IdComprobante, IdComplemento, Tipo_Obs, Observacion) VALUES ('" + tc +
            "', '" + id + "', 0, 'EN', " + cn().FormatoSQL(texto, "'") + ")");
    }
};

// Where the VAT is stated apart (letter A, pro-forma vouchers), every line
// prints its net price and its net amount, whatever the line holds: the
// price of a pro-forma line with VAT or without it, the timber trade's price
// per unit. The net amounts add up to the net subtotal, each is its quantity
// by its price, and the subtotal and its VAT make the total. The pro-forma
// credit note is titled whole.
TEST_F(PaginasVentas, NetLinesAddUpToTheNetSubtotal) {
    Coma coma;
    struct Caso {
        const char* nombre;
        const char* tc;
        const char* id;
        const char* titulo;
        const char* clave = nullptr;          // a setting switched on ("SI")
        std::vector<const char*> datos = {};  // statements that change the voucher
    };
    const Caso casos[] = {
        {"pro-forma credit note, its price with VAT", "NCFP", "000100000002X", "NOTA DE CRÉDITO PROFORMA"},
        {"pro-forma invoice whose buffer adds the VAT", "FP", "000100000007X", "FACTURA PROFORMA", "RobaIvaProforma"},
        {"timber trade, letter A",
         "FC",
         "000100000101A",
         "FACTURA",
         "MADERERA",
         {"UPDATE V_MV_CPTEINSUMOS SET Ud_Pr = 'PIE', Importe_Ud = 12.5 WHERE TC = 'FC' AND "
          "IDCOMPROBANTE = '000100000101A'"}},
        {"debit note, letter A", "ND", "000100000008A", "NOTA DE DÉBITO"},
        {"debit note with a task, letter A",
         "ND",
         "000100000008A",
         "NOTA DE DÉBITO",
         nullptr,
         {"INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, Descripcion, "
          "descripcionadicional, Horas, ValorHora, Total, valorHora_S_Iva) VALUES ('ND', '000100000008A', 0, 'T09', "
          "'Colocación del sellador', '', 90, 1210, 1815, 1000)",
          "UPDATE V_MV_CPTE SET Importe = 2057, Importe_S_IVA = 1700 WHERE TC = 'ND' AND "
          "IDCOMPROBANTE = '000100000008A'"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        if (c.clave) cfg(QString::fromLatin1(c.clave), QStringLiteral("SI"));
        for (const char* d : c.datos) sql(QString::fromUtf8(d));
        const QString archivo = imprimirCpte(QString::fromLatin1(c.tc), QString::fromLatin1(c.id));
        const QString texto = PdfText(archivo);
        const QStringList renglones = Renglones(texto);
        // Each line: quantity, unit, price and amount at its end.
        static const QRegularExpression linea(
            QStringLiteral("(\\d[\\d,]*) [A-Z]{2,3} (\\d[\\d.]*,\\d\\d) (\\d[\\d.]*,\\d\\d)$"));
        static const QRegularExpression importe(QStringLiteral("(\\d[\\d.]*,\\d\\d)$"));
        double suma = 0;
        int lineas = 0;
        const int desde = Renglon(renglones, QStringLiteral("Descripción")), hasta = Renglon(renglones, "Son:");
        ASSERT_GE(desde, 0);
        ASSERT_GT(hasta, desde);
        for (int i = desde + 1; i < hasta; ++i) {
            const auto m = linea.match(renglones[i]);
            if (m.hasMatch()) {
                ++lineas;
                const double cantidad = Importe(m.captured(1)), precio = Importe(m.captured(2));
                EXPECT_NEAR(Importe(m.captured(3)), cantidad * precio, 0.005) << renglones[i].toStdString();
            }
            const auto a = importe.match(renglones[i]);
            if (a.hasMatch()) suma += Importe(a.captured(1));
        }
        EXPECT_GT(lineas, 0) << texto.toStdString();
        const double neto = ImporteTras(texto, QStringLiteral("Subtotal neto"));
        const double iva = ImporteTras(texto, QStringLiteral("IVA  "));
        const double total = ImporteTras(texto, QStringLiteral("TOTAL $"));
        EXPECT_NEAR(suma, neto, 0.005) << texto.toStdString();
        EXPECT_NEAR(neto + iva, total, 0.005);
        EXPECT_EQ(total, escalar("SELECT Importe FROM V_MV_CPTE WHERE TC = '" + QString::fromLatin1(c.tc) +
                                 "' AND IDCOMPROBANTE = '" + c.id + "'")
                             .toDouble());
        // The title whole, inked to its last letter and inside the header's box.
        const QString titulo = QString::fromUtf8(c.titulo);
        EXPECT_TRUE(texto.contains(titulo)) << texto.toStdString();
        const Imagen pagina(archivo);
        ASSERT_TRUE(pagina.valida());
        for (const Palabra& w : Palabras(archivo))
            if (w.texto == titulo.section(QLatin1Char(' '), -1) && w.caja.top() < 30 * kMm) {
                EXPECT_LT(w.caja.right(), 200 * kMm);
                QRectF fin = w.caja;
                fin.setLeft(w.caja.right() - w.caja.width() / 8);
                EXPECT_TRUE(pagina.tinta(fin, 0.2, 0.8)) << "the title is cut";
            }
    }
}

// The header remark of a voucher prints whole, however many lines it takes.
TEST_F(PaginasVentas, TheHeaderRemarkPrintsWhole) {
    Coma coma;
    const QString largo = QStringLiteral("Devolución parcial de la factura 0001-00000101 por material fallado");
    const char* casos[][2] = {
        {"NC", "000100000015A"}, {"NP", "000100000020X"}, {"RM", "000100000033R"}, {"OT", "000100000005X"}};
    for (const auto& c : casos) {
        const QString tc = QString::fromLatin1(c[0]), id = QString::fromLatin1(c[1]);
        SCOPED_TRACE((tc + QLatin1Char(' ') + id).toStdString());
        encabezado(tc, id, largo);
        const QString archivo = imprimirCpte(tc, id);
        // The remark's words, in the header (right of the customer's name).
        std::vector<Palabra> palabras;
        for (const Palabra& w : Palabras(archivo))
            if (w.caja.left() > 130 * kMm && w.caja.top() > 55 * kMm && w.caja.top() < 80 * kMm &&
                largo.contains(w.texto))
                palabras.push_back(w);
        QStringList leidas;
        for (const Palabra& w : palabras) leidas << w.texto;
        EXPECT_EQ(leidas.join(QLatin1Char(' ')), largo);
        // Every line of it inked down to the lower half of its letters.
        const Imagen pagina(archivo);
        ASSERT_TRUE(pagina.valida());
        for (const Palabra& w : palabras)
            EXPECT_TRUE(pagina.tinta(w.caja, 0.6, 0.78)) << w.texto.toStdString() << " is cut";
    }
}

// The texts of a voucher's rows print whole however many lines they take:
// an other-concepts remark and a task's description grow their row, and the
// row under them starts below their last line.
TEST_F(PaginasVentas, LongRowTextsPrintWhole) {
    Coma coma;
    const QString concepto = QStringLiteral(
        "Entrega en el depósito de la obra de Av. Libertador 4500, portón 3, de lunes a viernes de 8 a 12 horas, con "
        "aviso previo al encargado de la obra, el señor Quiroga");
    const QString tarea = QStringLiteral(
        "Incluye la prueba de disyuntores del 2° piso, el ajuste de los bornes de cada circuito del tablero "
        "principal y el rotulado de las térmicas según el plano del edificio entregado por la administración");
    for (const char* tc : {"NP", "RM", "OT"})
        sql(QStringLiteral("INSERT INTO V_MV_CPTE_Observ (TC, IdComprobante, IdComplemento, Tipo_Obs, Observacion, "
                           "Importe, Importe_S_IVA) SELECT TC, IDCOMPROBANTE, 0, 'OC', ") +
            cn().FormatoSQL(concepto, "'") + QStringLiteral(", 0, 0 FROM V_MV_CPTE WHERE TC = '") + QLatin1String(tc) +
            QLatin1Char('\''));
    sql("UPDATE V_MV_CPTETAREAS SET descripcionadicional = " + cn().FormatoSQL(tarea, "'") +
        " WHERE TC = 'OT' AND IDTAREA = 'T02'");
    struct Caso {
        const char* tc;
        const char* id;
        const char* formulario;
        const char* ultima;  // the last word of a long text
    };
    const Caso casos[] = {
        {"NP", "000100000020X", "", "Quiroga"},    {"RM", "000100000033R", "", "Quiroga"},
        {"OT", "000100000005X", "", "Quiroga"},    {"OT", "000100000005X", "", "administración"},
        {"OT", "000100000005X", "OT2", "Quiroga"}, {"OT", "000100000005X", "OT2", "administración"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tc) + " " + c.id + " " + c.formulario + " " + c.ultima);
        const QString archivo =
            imprimirCpte(QString::fromLatin1(c.tc), QString::fromLatin1(c.id), QString::fromLatin1(c.formulario));
        const auto palabras = Palabras(archivo);
        const Imagen pagina(archivo);
        ASSERT_TRUE(pagina.valida());
        int vistas = 0;
        for (const Palabra& w : palabras) {
            if (w.texto != QString::fromUtf8(c.ultima)) continue;
            ++vistas;
            EXPECT_TRUE(pagina.tinta(w.caja, 0.6, 0.78)) << "the last line is cut";
            for (const Palabra& o : palabras) {
                const QRectF comun = w.caja.intersected(o.caja);
                EXPECT_FALSE(&o != &w && comun.width() > 0.5 && comun.height() > 0.5)
                    << "under " << o.texto.toStdString();
            }
        }
        EXPECT_EQ(vistas, 1);
    }
}

// A retail delivery note lists the articles its order still has pending with
// the quantity ordered, so labelled, and none of the order's batches: never a
// 0 that says nothing is pending.
TEST_F(PaginasVentas, PendingArticlesShowWhatWasOrdered) {
    Coma coma;
    const QString texto = PdfText(imprimirCpte(QStringLiteral("RM"), QStringLiteral("000100000033R")));
    const QStringList renglones = Renglones(texto);
    const int bloque = Renglon(renglones, QStringLiteral("(Sin Preparación)"));
    ASSERT_GE(bloque, 0) << texto.toStdString();
    struct Caso {
        const char* articulo;
        const char* cantidad;
    };
    for (const Caso& c : {Caso{"Bulón zincado N° 1", "Cantidad pedida 10 KG"},
                          Caso{"Sellador D'Angelo - Preparación especial", "Cantidad pedida 4 UN"}}) {
        const int i = Renglon(renglones, QString::fromUtf8(c.articulo), bloque);
        ASSERT_GT(i, bloque) << c.articulo;
        EXPECT_TRUE(renglones[i].endsWith(QString::fromUtf8(c.cantidad))) << renglones[i].toStdString();
    }
    for (int i = bloque + 1; i < renglones.size(); ++i)
        EXPECT_FALSE(renglones[i].contains(QRegularExpression(QStringLiteral(" 0 (KG|UN)$"))))
            << renglones[i].toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("S-11"))) << texto.toStdString();
}

// A voucher in another currency states the exchange rate it was made at: the
// day's last rate of its currency, the one its QR code carries. A voucher in
// pesos states none.
TEST_F(PaginasVentas, AForeignCurrencyVoucherStatesItsRate) {
    Coma coma;
    // An order in euros and a work order in dollars, of days with rates.
    sql(QStringLiteral("UPDATE V_MV_CPTE SET Moneda = '   3', FECHA = '2026-03-10' WHERE TC = 'NP'"));
    sql(QStringLiteral("UPDATE V_MV_CPTE SET Moneda = '   2', FECHA = '2026-03-11' WHERE TC = 'OT'"));
    struct Caso {
        const char* tc;
        const char* id;
        const char* cambio;  // nullptr: none stated
    };
    const Caso casos[] = {
        {"FC", "000100000103A", "Tipo de cambio: 1 Dólares Estadounidenses = 1.050,75 Pesos"},
        {"NP", "000100000020X", "Tipo de cambio: 1 Euros = 1.134,50 Pesos"},
        {"OT", "000100000005X", "Tipo de cambio: 1 Dólares Estadounidenses = 1.052,00 Pesos"},
        {"FC", "000100000101A", nullptr},
        {"PR", "000100000006X", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tc) + " " + c.id);
        const QString texto = PdfText(imprimirCpte(QString::fromLatin1(c.tc), QString::fromLatin1(c.id)));
        if (c.cambio) {
            EXPECT_TRUE(Renglones(texto).contains(QString::fromUtf8(c.cambio))) << texto.toStdString();
        } else {
            EXPECT_FALSE(texto.contains(QStringLiteral("Tipo de cambio"))) << texto.toStdString();
        }
    }
}

// Each line's batches print under that line, with their import dispatch's
// customs office and origin; the voucher's list of all batches does not hang
// under the last line, and a dispatch without office or origin leaves no
// dangling "- Orig.".
TEST_F(PaginasVentas, BatchesPrintUnderTheirOwnLine) {
    Coma coma;
    // A line whose batch is a dispatch with a customs office and no origin.
    sql(
        QStringLiteral("INSERT INTO stk_despachos (NroLote, ControladoPor, Descripcion, Fecha) VALUES "
                       "('D-IMP-9900', 'Aduana Rosario', '', '2026-02-10')"));
    sql(QStringLiteral(
        "INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, idUnidad, CANTIDAD, "
        "CANTIDAD_ORIGEN, IMPORTE, IMPORTE_S_IVA, AlicIVA, Total, Nro_Lote, Nro_Serie, CantidadUd, IdUnidadBase, "
        "Equiv_UDBase) VALUES ('RM', '000100000033R', 0, 'ART0003', 'Cable unipolar N° 3', 'UN', 1, 1, 121, 100, 21, "
        "121, 'D-IMP-9900', '', 1, 'UN', 1)"));
    struct Caso {
        const char* tc;
        const char* id;
        std::vector<std::pair<const char*, const char*>> debajo;  // a line, the line printed under it
    };
    const Caso casos[] = {
        {"FC",
         "000100000101A",
         {{"Caño galvanizado N° 6", "Lotes / series: L-2026-001 L-2026-002"},
          {"Bolsa de cemento N° 2", "Lotes / series: D-IMP-7781 /Aduana Buenos Aires/Orig.Brasil"}}},
        {"RM",
         "000100000033R",
         {{"Bulón zincado N° 1", "Lotes / series: L-2026-010"},
          {"Cable unipolar N° 3 1 UN", "Lotes / series: D-IMP-9900"}}},
        {"OT", "000100000005X", {{"Cable unipolar N° 9", "Lotes / series: SER-0001 SER-0002"}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tc) + " " + c.id);
        const QString texto = PdfText(imprimirCpte(QString::fromLatin1(c.tc), QString::fromLatin1(c.id)));
        const QStringList renglones = Renglones(texto);
        for (const auto& [linea, debajo] : c.debajo) {
            const int i = Renglon(renglones, QString::fromUtf8(linea));
            ASSERT_GE(i, 0) << linea;
            ASSERT_LT(i + 1, renglones.size());
            EXPECT_EQ(renglones[i + 1], QString::fromUtf8(debajo)) << texto.toStdString();
        }
        // The voucher-wide list (all the batches in one row) is not printed.
        EXPECT_FALSE(texto.contains(QStringLiteral("L-2026-002 D-IMP-7781"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("L-2026-010 L-2026-010"))) << texto.toStdString();
        for (const QString& r : renglones) {
            EXPECT_FALSE(r.endsWith(QLatin1String("Orig.")) || r.endsWith(QLatin1String(" -"))) << r.toStdString();
        }
    }
    // The dispatch with a customs office prints it under its line, without an origin.
    const QStringList rm = Renglones(PdfText(pf.tempDir() + QStringLiteral("RM000100000033R.pdf")));
    const int i = Renglon(rm, QStringLiteral("Lotes / series: D-IMP-9900"));
    ASSERT_GE(i, 0);
    ASSERT_LT(i + 1, rm.size());
    EXPECT_EQ(rm[i + 1], QStringLiteral("Despacho: D-IMP-9900 - Aduana Rosario"));
}

// Orders, work orders and quotes write every amount as the regional settings
// write it: thousands grouped, beside totals that are grouped too.
TEST_F(PaginasVentas, AmountsAreGroupedAsTheRegionalSettingsWriteThem) {
    Coma coma;
    struct Caso {
        const char* tc;
        const char* id;
        QStringList importes;  // amounts the page must hold
    };
    const Caso casos[] = {
        {"OT", "000100000005X", {"12.100,00", "18.150,00", "6.050,00", "52.635,00"}},
        {"PR", "000100000006X", {"1.210,00", "2.420,00", "8.470,00"}},
        {"NP", "000100000020X", {"1.210,00", "2.662,00"}},
    };
    static const QRegularExpression importe(QStringLiteral("^\\d[\\d.]*,\\d\\d$"));
    static const QRegularExpression agrupado(QStringLiteral("^\\d{1,3}(\\.\\d{3})*,\\d\\d$"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tc) + " " + c.id);
        const QString archivo = imprimirCpte(QString::fromLatin1(c.tc), QString::fromLatin1(c.id));
        QStringList palabras;
        for (const Palabra& w : Palabras(archivo)) palabras << w.texto;
        for (const QString& p : palabras)
            if (importe.match(p).hasMatch()) { EXPECT_TRUE(agrupado.match(p).hasMatch()) << p.toStdString(); }
        for (const QString& i : c.importes) EXPECT_TRUE(palabras.contains(i)) << i.toStdString();
    }
}

}  // namespace kvtest
