// Every voucher of the demo database printed as the person who receives it
// reads it: each voucher header (sales, receipts, payment orders, purchases),
// each stock and accounting voucher, and the retention certificate of each
// tax a payment order retained, printed through the print request to PDF
// under a comma-decimal locale. Each prints without a message to pages with
// ink, shows its number, and its lines add up to the subtotal and the total
// printed, which are the totals the database holds.
#include "formularios.h"

#include "outside/vb/textos.h"
#include "vouchers/imprimir_cpte.h"
#include "vouchers/tipos.h"

#include <QDir>
#include <QImage>
#include <string>

namespace kvtest {
namespace {

// A case read from the database; the texts the case points to live here.
struct CasoDemo {
    std::string tc = {}, id = {}, formulario = {}, titulo = {}, lineas = {}, subtotal = {}, total = {}, importe = {},
                fecha = {};
    Buffer buffer = Buffer::Ninguno;
    // What the lines add up to in the database (SQL; empty: the total).
    std::string suma = {};
    bool iva = false;  // the VAT printed apart, between the net subtotal and the total
    // Further texts the page shows (the customer's tax number and VAT
    // condition on a voucher that states its VAT apart).
    std::vector<QString> textos = {};

    static const char* texto(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }
    Caso caso() const {
        Caso c{tc.c_str(), id.c_str(), texto(formulario), titulo.c_str(), nullptr, lineas.c_str()};
        c.subtotal = texto(subtotal);
        c.total = texto(total);
        c.importe = texto(importe);
        c.buffer = buffer;
        c.fecha = fecha.c_str();
        return c;
    }
};

// A statement with the voucher's values in place of $TC, $ID, $SUC, $NUM and
// $LETRA.
std::string Con(QString sql, const QString& tc, const QString& id) {
    sql.replace(QStringLiteral("$TC"), tc)
        .replace(QStringLiteral("$ID"), id)
        .replace(QStringLiteral("$SUC"), id.left(4))
        .replace(QStringLiteral("$NUM"), id.mid(4, 8))
        .replace(QStringLiteral("$LETRA"), id.mid(12, 1));
    return sql.toStdString();
}

// The lines of a sales voucher with their amounts with VAT: materials,
// tasks and other concepts.
const QString kLineasConIva = QStringLiteral(
    "SELECT DESCRIPCION, Total FROM V_MV_CPTEINSUMOS WHERE TC = '$TC' AND IDCOMPROBANTE = '$ID' "
    "UNION ALL SELECT Descripcion, Total FROM V_MV_CPTETAREAS WHERE TC = '$TC' AND IDCOMPROBANTE = '$ID' "
    "UNION ALL SELECT Observacion, Importe FROM V_MV_CPTE_Observ WHERE Tipo_Obs = 'OC' AND TC = '$TC' AND "
    "IDCOMPROBANTE = '$ID'");
// The same without VAT, as a voucher that states its VAT apart (letter A,
// pro-forma) prints them above its net subtotal and its VAT.
const QString kLineasNetas = QStringLiteral(
    "SELECT DESCRIPCION, ROUND(CANTIDAD * IMPORTE_S_IVA, 2) FROM V_MV_CPTEINSUMOS WHERE TC = '$TC' AND "
    "IDCOMPROBANTE = '$ID' UNION ALL SELECT Observacion, Importe_S_IVA FROM V_MV_CPTE_Observ WHERE Tipo_Obs = "
    "'OC' AND TC = '$TC' AND IDCOMPROBANTE = '$ID'");
const QString kLineasSinImporte =
    QStringLiteral("SELECT DESCRIPCION, NULL FROM V_MV_CPTEINSUMOS WHERE TC = '$TC' AND IDCOMPROBANTE = '$ID'");
const QString kImporteVenta =
    QStringLiteral("SELECT Importe FROM V_MV_CPTE WHERE TC = '$TC' AND IDCOMPROBANTE = '$ID'");

// The number of a voucher as its page prints it ("0001-00000101").
std::string Numero(const QString& id) { return (id.left(4) + QLatin1Char('-') + id.mid(4, 8)).toStdString(); }

// The pages of a PDF with no ink on them (dark pixels of the page image).
QStringList PaginasEnBlanco(const QString& pdf, const QString& carpeta) {
    QDir().mkpath(carpeta);
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"), pdf,
                                         carpeta + QStringLiteral("/pagina")});
    p.waitForFinished(60000);
    QStringList blancas;
    const QStringList paginas = QDir(carpeta).entryList({QStringLiteral("pagina*.png")}, QDir::Files, QDir::Name);
    if (paginas.isEmpty()) blancas << QStringLiteral("(ninguna página)");
    for (const QString& archivo : paginas) {
        const QImage img(carpeta + QLatin1Char('/') + archivo);
        int tinta = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128) ++tinta;
        if (tinta < 50) blancas << archivo;
    }
    return blancas;
}

class DemoEntera : public Formularios {
protected:
    QString texto(const QString& sql) { return kv::ValorTexto(escalar(sql)).trimmed(); }
    std::vector<std::pair<QString, QString>> filas(const QString& sql) {
        std::vector<std::pair<QString, QString>> v;
        kv::RecordsetPtr rs;
        cn().AbrirRecordset(sql, rs);
        for (; !rs->Eof(); rs->MoveNext())
            v.emplace_back(kv::ValorTexto(rs->Field(0)).trimmed(), kv::ValorTexto(rs->Field(1)).trimmed());
        return v;
    }

    // The case of a voucher header of V_MV_CPTE, by the kind of its type.
    CasoDemo deVentas(const QString& tc, const QString& id) {
        using namespace kv::vouchers;
        CasoDemo c{.tc = tc.toStdString(), .id = id.toStdString(), .titulo = Numero(id)};
        if (EsTipoDe(kTiposCobranza, tc) || EsTipoDe(kTiposPagos, tc)) {
            c.buffer = Buffer::Recibo;
            c.lineas = Con(QStringLiteral("SELECT NUMERO_ORIGEN, SUM(IMPORTE) FROM MV_APLICACION WHERE TC_PRINT = "
                                          "'$TC' AND IDCOMPROBANTE_PRINT = '$ID' GROUP BY NUMERO_ORIGEN"),
                           tc, id);
            c.subtotal = "Total aplicado";
            return c;
        }
        if (kv::MismoTexto(tc, QStringLiteral("PE"))) {
            c.titulo = "PARTE DE CONSUMO";
            c.lineas = Con(kLineasConIva, tc, id);
            c.subtotal = "Subtotal";
            c.total = "TOTAL";
            c.importe = Con(kImporteVenta, tc, id);
            return c;
        }
        c.buffer = Buffer::Comprobante;
        if (kv::MismoTexto(tc, QStringLiteral("RM")) || kv::MismoTexto(tc, QStringLiteral("OP"))) {
            c.lineas = Con(kLineasSinImporte, tc, id);
            return c;
        }
        c.total = "TOTAL";
        c.importe = Con(kImporteVenta, tc, id);
        c.iva = id.endsWith(QLatin1Char('A')) || kv::MismoTexto(tc, QStringLiteral("FP")) ||
                kv::MismoTexto(tc, QStringLiteral("NCFP"));
        c.lineas = Con(c.iva ? kLineasNetas : kLineasConIva, tc, id);
        if (c.iva) {
            c.textos = {texto(Con(QStringLiteral("SELECT DOCUMENTONUMERO FROM V_MV_CPTE WHERE TC = '$TC' AND "
                                                 "IDCOMPROBANTE = '$ID'"),
                                  tc, id)
                                  .c_str()),
                        texto(Con(QStringLiteral("SELECT 'Condición IVA: ' || i.DESCRIPCION FROM V_MV_CPTE c JOIN "
                                                 "TA_CONDIVA i ON i.CODIGO = c.condicionIVA WHERE c.TC = '$TC' AND "
                                                 "c.IDCOMPROBANTE = '$ID'"),
                                  tc, id)
                                  .c_str())};
            c.subtotal = "Subtotal neto";
            c.suma =
                Con(QStringLiteral("SELECT Importe_S_IVA FROM V_MV_CPTE WHERE TC = '$TC' AND IDCOMPROBANTE = '$ID'"),
                    tc, id);
        }
        return c;
    }

    // The cases of every voucher of the demo.
    std::vector<CasoDemo> casos() {
        std::vector<CasoDemo> v;
        for (const auto& [tc, id] : filas(QStringLiteral("SELECT TC, IDCOMPROBANTE FROM V_MV_CPTE ORDER BY ID")))
            v.push_back(deVentas(tc, id));
        for (const auto& [tc, id] : filas(QStringLiteral("SELECT TC, IDCOMPROBANTE FROM C_MV_CPTE ORDER BY ID"))) {
            // A purchase voucher of letter A prints its lines net above its
            // net subtotal and its VAT; the others, with their VAT.
            const bool iva = id.endsWith(QLatin1Char('A'));
            const QString lineas = iva ? QStringLiteral(
                                             "SELECT DESCRIPCION, ROUND(TOTAL / (1 + AlicIVA / 100.0), 2) "
                                             "FROM V_MV_CPTEINSUMOS WHERE TC = '$TC' AND IDCOMPROBANTE = '$ID'")
                                       : QStringLiteral(
                                             "SELECT DESCRIPCION, Total FROM V_MV_CPTEINSUMOS WHERE TC = "
                                             "'$TC' AND IDCOMPROBANTE = '$ID'");
            v.push_back(
                {.tc = tc.toStdString(),
                 .id = id.toStdString(),
                 .titulo = Numero(id),
                 .lineas = Con(lineas, tc, id),
                 .subtotal = iva ? "Subtotal neto" : "",
                 .total = "TOTAL",
                 .importe = Con(QStringLiteral("SELECT IMPORTE FROM C_MV_CPTE WHERE TC = '$TC' AND "
                                               "IDCOMPROBANTE = '$ID'"),
                                tc, id),
                 .suma = iva ? Con(QStringLiteral("SELECT SUM(ROUND(TOTAL / (1 + AlicIVA / 100.0), 2)) FROM "
                                                  "V_MV_CPTEINSUMOS WHERE TC = '$TC' AND IDCOMPROBANTE = '$ID'"),
                                   tc, id)
                             : std::string(),
                 .iva = iva});
        }
        for (const auto& [tc, id] : filas(QStringLiteral(
                 "SELECT DISTINCT s.TC, s.IDCOMPROBANTE FROM V_MV_STOCK s JOIN V_TA_CPTE t ON t.Codigo = s.TC "
                 "WHERE t.SISTEMA = 'STOCK' ORDER BY s.TC, s.IDCOMPROBANTE")))
            v.push_back({.tc = tc.toStdString(),
                         .id = id.toStdString(),
                         .titulo = Numero(id),
                         .lineas = Con(QStringLiteral("SELECT a.DESCRIPCION, ROUND(s.CANTIDAD * s.COSTO, 2) FROM "
                                                      "V_MV_STOCK s JOIN V_MA_ARTICULOS a ON a.IDARTICULO = "
                                                      "s.IDARTICULO WHERE s.TC = '$TC' AND s.IDCOMPROBANTE = '$ID'"),
                                       tc, id),
                         .total = "TOTAL $"});
        for (const auto& [tc, id] : filas(QStringLiteral(
                 "SELECT DISTINCT a.TC, a.SUCURSAL || a.NUMERO || a.LETRA FROM MV_ASIENTOS a JOIN V_TA_CPTE t ON "
                 "t.Codigo = a.TC WHERE t.SISTEMA = 'CONTABLE' ORDER BY 1, 2"))) {
            const QString donde = Con(QStringLiteral(" WHERE a.TC = '$TC' AND a.SUCURSAL = '$SUC' AND a.NUMERO = "
                                                     "'$NUM' AND a.LETRA = '$LETRA'"),
                                      tc, id)
                                      .c_str();
            v.push_back({.tc = tc.toStdString(),
                         .id = id.toStdString(),
                         .titulo = "ASIENTO CONTABLE",
                         .lineas = ("SELECT m.Descripcion, a.IMPORTE FROM MV_ASIENTOS a JOIN MA_CUENTAS m ON "
                                    "m.Codigo = a.CUENTA" +
                                    donde + " AND a.\"DEBE-HABER\" = 'D'")
                                       .toStdString(),
                         .total = "Totales",
                         .fecha = texto("SELECT MIN(a.FECHA) FROM MV_ASIENTOS a" + donde).left(10).toStdString()});
        }
        // The certificate of each tax a payment order retained.
        for (const auto& [tc, id] : filas(QStringLiteral("SELECT TC, IDCOMPROBANTE FROM V_MV_CPTE WHERE TC IN ('PG', "
                                                         "'PGFP', 'OPG') ORDER BY ID")))
            for (const auto& [impuesto, formulario] : kv::vouchers::kCertificadosPorImpuesto) {
                if (!kv::vouchers::CertificadoSinRetencion(QLatin1String(impuesto), id, QString()).isEmpty()) continue;
                v.push_back({.tc = impuesto,
                             .id = id.toStdString(),
                             .titulo = Numero(id),
                             .lineas = Con(QStringLiteral("SELECT c.Nombre, a.IMPORTE FROM MV_ASIENTOS a JOIN "
                                                          "TA_CUENTASIVA t ON a.CUENTA = t.") +
                                               Columna(QLatin1String(formulario)) +
                                               QStringLiteral(" JOIN V_MV_CPTE c ON c.TC = a.TC AND c.IDCOMPROBANTE = "
                                                              "'$ID' WHERE a.TC = '") +
                                               tc +
                                               QStringLiteral("' AND a.SUCURSAL = '$SUC' AND a.NUMERO = '$NUM' AND "
                                                              "a.LETRA = '$LETRA'"),
                                           tc, id),
                             .total = "Importe retenido $"});
            }
        return v;
    }
    // The retention account column of a certificate form.
    static QString Columna(const QString& formulario) {
        return formulario == QLatin1String("RETIGAN")  ? QStringLiteral("PG_RETGAN")
               : formulario == QLatin1String("RETIBR") ? QStringLiteral("PG_RETIB")
               : formulario == QLatin1String("RETIVA") ? QStringLiteral("PG_RETIVA")
                                                       : QStringLiteral("PG_RETSUSS");
    }
};

}  // namespace

TEST_F(DemoEntera, EveryVoucherPrintsWholeAndAddsUp) {
    Coma coma;
    const std::vector<CasoDemo> todos = casos();
    // Every kind of the demo is walked (a query that found nothing would
    // make this test say nothing).
    ASSERT_GT(todos.size(), 40u);
    int n = 0;
    for (const CasoDemo& d : todos) {
        const Caso c = d.caso();
        SCOPED_TRACE(Clave(c).toStdString());
        ++n;
        const QString archivo = pf.tempDir() + QStringLiteral("demo%1.pdf").arg(n);
        const QString texto = revisarCaso(c, archivo);
        EXPECT_EQ(PaginasEnBlanco(archivo, pf.tempDir() + QStringLiteral("paginas%1").arg(n)), QStringList());
        for (const QString& t : d.textos) {
            EXPECT_FALSE(t.isEmpty());
            EXPECT_TRUE(texto.contains(t)) << t.toStdString();
        }
        // Each task's hours at its rate make its amount.
        kv::RecordsetPtr tareas;
        cn().AbrirRecordset(QString::fromStdString(Con(QStringLiteral("SELECT Descripcion, ROUND(Horas * ValorHora / "
                                                                      "60.0, 2), Total FROM V_MV_CPTETAREAS WHERE TC "
                                                                      "= '$TC' AND IDCOMPROBANTE = '$ID'"),
                                                       QString::fromStdString(d.tc), QString::fromStdString(d.id))),
                            tareas);
        for (; !tareas->Eof(); tareas->MoveNext())
            EXPECT_NEAR(tareas->Field(1).toDouble(), tareas->Field(2).toDouble(), 0.005)
                << tareas->Text(QStringLiteral("Descripcion")).toStdString();
        // The net subtotal and its VAT make the total printed.
        if (d.iva) {
            const QString pie = texto.mid(texto.indexOf(QStringLiteral("Subtotal neto")));
            EXPECT_NEAR(ImporteTras(pie, QStringLiteral("Subtotal neto")) + ImporteTras(pie, QStringLiteral("IVA")),
                        ImporteTras(pie, QStringLiteral("TOTAL")), 0.005)
                << pie.toStdString();
        }
        // The lines add up to what the database holds as the voucher's total
        // (its net amount when the VAT is stated apart).
        const QString suma = QString::fromStdString(d.suma.empty() ? d.importe : d.suma);
        if (!suma.isEmpty()) {
            double lineas = 0;
            kv::RecordsetPtr rs;
            cn().AbrirRecordset(QString::fromStdString(d.lineas), rs);
            for (; !rs->Eof(); rs->MoveNext()) lineas += rs->Field(1).toDouble();
            EXPECT_NEAR(lineas, escalar(suma).toDouble(), 0.005);
        }
    }
}

}  // namespace kvtest
