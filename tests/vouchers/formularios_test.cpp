// Every voucher type of the demo through its form, printed to PDF under a
// comma-decimal locale and read back: the title and currency of the voucher,
// each line whole as the database holds it, and the lines adding up to the
// subtotal and the total printed. No request ends without its form.
#include "formularios.h"

#include "vouchers/asientos.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace kvtest {
namespace {

// Each macro glues its tc and id arguments between adjacent literals, so both must be string
// literals. This one yields one row per input line, its description and its total, in the two
// columns that Caso::lineas expects: text first, amount second.
#define DE_INSUMOS(tc, id) \
    "SELECT DESCRIPCION, TOTAL FROM V_MV_CPTEINSUMOS WHERE TC = '" tc "' AND IDCOMPROBANTE = '" id "'"
// Starts with " UNION ALL", so it only works when appended to another query such as DE_INSUMOS. It
// adds the observation rows of kind 'OC' with their amounts as further printed lines.
#define DE_OTROS(tc, id)                                                                               \
    " UNION ALL SELECT Observacion, Importe FROM V_MV_CPTE_Observ WHERE Tipo_Obs = 'OC' AND TC = '" tc \
    "' "                                                                                               \
    "AND IDCOMPROBANTE = '" id "'"
// Also starts with " UNION ALL" and so must follow a query; it adds the voucher's tasks with their
// totals.
#define DE_TAREAS(tc, id) \
    " UNION ALL SELECT Descripcion, Total FROM V_MV_CPTETAREAS WHERE TC = '" tc "' AND IDCOMPROBANTE = '" id "'"
// Stock rows are priced here as quantity times cost, rounded to cents. For example, 3 units at
// 12.50 give 37.50, which is the amount the line must show and add to "TOTAL $".
#define DE_STOCK(tc, id)                                                                               \
    "SELECT a.DESCRIPCION, ROUND(s.CANTIDAD * s.COSTO, 2) FROM V_MV_STOCK s JOIN V_MA_ARTICULOS a ON " \
    "a.IDARTICULO = s.IDARTICULO WHERE s.TC = '" tc "' AND s.IDCOMPROBANTE = '" id "'"
// The stored total of a sales voucher, given as Caso::importe. revisarCaso runs it through escalar
// and compares it with the printed total in place of the sum of the lines.
#define IMPORTE(tc, id) "SELECT Importe FROM V_MV_CPTE WHERE TC = '" tc "' AND IDCOMPROBANTE = '" id "'"
// A purchase voucher of letter A: its lines net, its total with VAT.
#define DE_COMPRA_NETA(tc, id)                                                                          \
    "SELECT DESCRIPCION, ROUND(TOTAL / (1 + AlicIVA / 100.0), 2) FROM V_MV_CPTEINSUMOS WHERE TC = '" tc \
    "' AND "                                                                                            \
    "IDCOMPROBANTE = '" id "'"
// The same stored total for purchase vouchers, read from their own table.
#define IMPORTE_COMPRA(tc, id) "SELECT IMPORTE FROM C_MV_CPTE WHERE TC = '" tc "' AND IDCOMPROBANTE = '" id "'"
// The debit rows of an entry, with their account names. The column name is quoted because its
// hyphen is not valid in a bare SQL name. The second argument is the entry number, not the voucher
// id.
#define DEBE(tc, nro)                                                                                    \
    "SELECT m.Descripcion, a.IMPORTE FROM MV_ASIENTOS a JOIN MA_CUENTAS m ON m.Codigo = a.CUENTA WHERE " \
    "a.\"DEBE-HABER\" = 'D' AND a.TC = '" tc "' AND a.NUMERO = '" nro "'"

// What a receipt or payment order applies to each voucher it pays.
#define APLICADO(tc, id)                                                                                             \
    "SELECT NUMERO_ORIGEN, SUM(IMPORTE) FROM MV_APLICACION WHERE TC_PRINT = '" tc "' AND IDCOMPROBANTE_PRINT = '" id \
    "' GROUP BY NUMERO_ORIGEN"

// Lines taken from the payment order of the retention certificates.
#define RETENIDO(columna)                                                                                          \
    "SELECT 'Aceros del Plata S.R.L.', a.IMPORTE FROM MV_ASIENTOS a JOIN TA_CUENTASIVA t ON a.CUENTA = t." columna \
    " WHERE a.TC = 'PG' AND a.SUCURSAL = '0002' AND a.NUMERO = '00000001'"

// Fields are positional in Caso's order, and trailing ones fall back to their defaults. For
// example, T3, LQ and PE leave buffer at Ninguno. A query whose amount column is NULL makes
// revisarCaso check only that each line's text is printed. Cases without a subtotal or total label
// skip those sums.
const Caso kCasos[] = {
    // Sales vouchers on the print buffer.
    {"FC", "000100000101A", nullptr, "FACTURA", "Pesos",
     "SELECT DESCRIPCION, CANTIDAD * IMPORTE_S_IVA FROM V_MV_CPTEINSUMOS WHERE TC = 'FC' AND IDCOMPROBANTE = "
     "'000100000101A' UNION ALL SELECT Observacion, Importe_S_IVA FROM V_MV_CPTE_Observ WHERE Tipo_Obs = 'OC' AND "
     "TC = 'FC' AND IDCOMPROBANTE = '000100000101A'",
     "Subtotal neto", "TOTAL", IMPORTE("FC", "000100000101A"), Buffer::Comprobante},
    {"FC", "000100000102B", nullptr, "FACTURA", "Pesos", DE_INSUMOS("FC", "000100000102B"), nullptr, "TOTAL", nullptr,
     Buffer::Comprobante},
    {"FC", "000100000103A", nullptr, "FACTURA", "Dólares Estadounidenses",
     "SELECT DESCRIPCION, CANTIDAD * IMPORTE_S_IVA FROM V_MV_CPTEINSUMOS WHERE TC = 'FC' AND IDCOMPROBANTE = "
     "'000100000103A'",
     "Subtotal neto", "TOTAL", IMPORTE("FC", "000100000103A"), Buffer::Comprobante},
    {"NC", "000100000015A", nullptr, "NOTA DE CRÉDITO", "Pesos",
     "SELECT DESCRIPCION, CANTIDAD * IMPORTE_S_IVA FROM V_MV_CPTEINSUMOS WHERE TC = 'NC' AND IDCOMPROBANTE = "
     "'000100000015A'",
     "Subtotal neto", "TOTAL", IMPORTE("NC", "000100000015A"), Buffer::Comprobante},
    {"ND", "000100000008A", nullptr, "NOTA DE DÉBITO", "Pesos",
     "SELECT DESCRIPCION, CANTIDAD * IMPORTE_S_IVA FROM V_MV_CPTEINSUMOS WHERE TC = 'ND' AND IDCOMPROBANTE = "
     "'000100000008A'",
     "Subtotal neto", "TOTAL", IMPORTE("ND", "000100000008A"), Buffer::Comprobante},
    {"FP", "000100000007X", nullptr, "PROFORMA", "Pesos", DE_INSUMOS("FP", "000100000007X"), nullptr, "TOTAL",
     IMPORTE("FP", "000100000007X"), Buffer::Comprobante},
    {"NCFP", "000100000002X", nullptr, "PROFORMA", "Pesos", DE_INSUMOS("NCFP", "000100000002X"), nullptr, "TOTAL",
     nullptr, Buffer::Comprobante},
    {"NP", "000100000020X", nullptr, "NOTA DE PEDIDO", "Pesos", DE_INSUMOS("NP", "000100000020X"), nullptr, "TOTAL",
     nullptr, Buffer::Comprobante},
    {"RM", "000100000033R", nullptr, "REMITO", nullptr,
     "SELECT DESCRIPCION, NULL FROM V_MV_CPTEINSUMOS WHERE TC = 'RM' AND IDCOMPROBANTE = '000100000033R'", nullptr,
     nullptr, nullptr, Buffer::Comprobante},
    {"OT", "000100000005X", nullptr, "ORDEN DE TRABAJO", "Pesos",
     DE_INSUMOS("OT", "000100000005X") DE_TAREAS("OT", "000100000005X") DE_OTROS("OT", "000100000005X"), nullptr,
     "TOTAL", nullptr, Buffer::Comprobante},
    {"PR", "000100000006X", nullptr, "PRESUPUESTO", "Pesos",
     DE_INSUMOS("PR", "000100000006X") DE_TAREAS("PR", "000100000006X"), nullptr, "TOTAL", nullptr,
     Buffer::Comprobante},
    {"OP", "000100000003X", nullptr, "ORDEN DE PRODUCCIÓN", nullptr,
     "SELECT DESCRIPCION, NULL FROM V_MV_CPTEINSUMOS WHERE TC = 'OP' AND IDCOMPROBANTE = '000100000003X'", nullptr,
     nullptr, nullptr, Buffer::Comprobante},
    // The work order's other forms: the technician's copy, the customer's
    // authorisation, its third-party movement and its commission settlement.
    {"OT", "000100000005X", "OT2", "ORDEN DE TRABAJO", nullptr,
     "SELECT DESCRIPCION, NULL FROM V_MV_CPTEINSUMOS WHERE TC = 'OT' AND IDCOMPROBANTE = '000100000005X' UNION ALL "
     "SELECT Descripcion, NULL FROM V_MV_CPTETAREAS WHERE TC = 'OT' AND IDCOMPROBANTE = '000100000005X'",
     nullptr, nullptr, nullptr, Buffer::Comprobante},
    {"AutOt", "000100000005X", nullptr, "AUTORIZACIÓN DE TRABAJO", "Pesos",
     DE_INSUMOS("OT", "000100000005X") DE_TAREAS("OT", "000100000005X") DE_OTROS("OT", "000100000005X"), nullptr,
     "TOTAL", nullptr, Buffer::Comprobante},
    {"T3", "000100000005X", nullptr, "MOVIMIENTO DE TERCEROS", "Pesos",
     "SELECT DESCRIPCION, CANTIDAD * IMPORTE_S_IVA FROM V_MV_CPTEINSUMOS WHERE TC = 'OT' AND IDCOMPROBANTE = "
     "'000100000005X'",
     "Subtotal del proveedor", "TOTAL TERCEROS"},
    {"LQ", "000100000005X", nullptr, "LIQUIDACIÓN DE COMISIONES", "Pesos",
     "SELECT Descripcion, ROUND(Horas * valorHora_S_Iva / 60, 2) FROM V_MV_CPTETAREAS WHERE TC = 'OT' AND "
     "IDCOMPROBANTE = '000100000005X' UNION ALL SELECT DESCRIPCION, CANTIDAD * IMPORTE_S_IVA FROM "
     "V_MV_CPTEINSUMOS WHERE TC = 'OT' AND IDCOMPROBANTE = '000100000005X' UNION ALL SELECT Observacion, "
     "Importe_S_IVA FROM V_MV_CPTE_Observ WHERE Tipo_Obs = 'OC' AND TC = 'OT' AND IDCOMPROBANTE = '000100000005X'",
     "Total neto", "TOTAL COMISIÓN",
     "SELECT SUM(ROUND(x * 5 / 100.0, 2)) FROM (SELECT ROUND(Horas * valorHora_S_Iva / 60, 2) AS x FROM "
     "V_MV_CPTETAREAS WHERE TC = 'OT' AND IDCOMPROBANTE = '000100000005X' UNION ALL SELECT CANTIDAD * IMPORTE_S_IVA "
     "FROM V_MV_CPTEINSUMOS WHERE TC = 'OT' AND IDCOMPROBANTE = '000100000005X' UNION ALL SELECT Importe_S_IVA FROM "
     "V_MV_CPTE_Observ WHERE Tipo_Obs = 'OC' AND TC = 'OT' AND IDCOMPROBANTE = '000100000005X')"},
    // A table order: its consumption report.
    {"PE", "000100000040X", nullptr, "PARTE DE CONSUMO", "Pesos", DE_INSUMOS("PE", "000100000040X"), "Subtotal",
     "TOTAL", IMPORTE("PE", "000100000040X")},
    // Receipts and payment orders on their buffer, and the retention
    // certificates, also under the names the mailing gives them.
    {"CB", "000200000001X", nullptr, "RECIBO", "Pesos", APLICADO("CB", "000200000001X"), "Total aplicado", nullptr,
     nullptr, Buffer::Recibo},
    {"CBCT", "000200000002X", nullptr, "RECIBO", "Pesos", APLICADO("CBCT", "000200000002X"), "Total aplicado", nullptr,
     nullptr, Buffer::Recibo},
    {"PG", "000200000001X", nullptr, "ORDEN DE PAGO", "Pesos", APLICADO("PG", "000200000001X"), "Total aplicado",
     nullptr, nullptr, Buffer::Recibo},
    {"PG", "000200000002X", "RETSUSS", "Seguridad Social (SUSS)", nullptr,
     "SELECT 'D''Agostino Hnos.', a.IMPORTE FROM MV_ASIENTOS a JOIN TA_CUENTASIVA t ON a.CUENTA = t.PG_RETSUSS "
     "WHERE a.TC = 'PG' AND a.NUMERO = '00000002'",
     nullptr, "Importe retenido $"},
    {"IBR", "000200000001X", nullptr, "Ingresos Brutos", nullptr, RETENIDO("PG_RETIB"), nullptr, "Importe retenido $"},
    {"IVA", "000200000001X", nullptr, "Impuesto al Valor Agregado", nullptr, RETENIDO("PG_RETIVA"), nullptr,
     "Importe retenido $"},
    {"GAN", "000200000001X", nullptr, "Ganancias", nullptr, RETENIDO("PG_RETGAN"), nullptr, "Importe retenido $"},
    // Purchase vouchers.
    {"FCC", "001000000501A", nullptr, "COMPROBANTE DE COMPRAS", nullptr, DE_COMPRA_NETA("FCC", "001000000501A"),
     "Subtotal neto", "TOTAL", IMPORTE_COMPRA("FCC", "001000000501A")},
    {"NCC", "001000000031A", nullptr, "COMPROBANTE DE COMPRAS", nullptr, DE_COMPRA_NETA("NCC", "001000000031A"),
     "Subtotal neto", "TOTAL", IMPORTE_COMPRA("NCC", "001000000031A")},
    {"OC", "001000000044X", nullptr, "ORDEN DE COMPRA", nullptr, DE_INSUMOS("OC", "001000000044X"), nullptr, "TOTAL",
     nullptr},
    // Stock vouchers.
    {"STK5", "000100000050X", nullptr, "AJUSTE DE INVENTARIO", nullptr, DE_STOCK("STK5", "000100000050X"), nullptr,
     "TOTAL $"},
    {"STK7", "000100000070X", nullptr, "TRANSFERENCIA ENTRE DEPÓSITOS", nullptr, DE_STOCK("STK7", "000100000070X"),
     nullptr, "TOTAL $"},
    {"IR", "000100000080X", nullptr, "INGRESO DE MERCADERÍA", nullptr, DE_STOCK("IR", "000100000080X"), nullptr,
     "TOTAL $"},
    // Accounting entries: plain, and charged to cost centres.
    {"AS", "000100000001X", nullptr, "ASIENTO CONTABLE", "pesos", DEBE("AS", "00000001"), nullptr, "Totales", nullptr,
     Buffer::Ninguno, "", "2026-03-31"},
    {"SU", "000100000003X", nullptr, "por centro de costo", "pesos", DEBE("SU", "00000003"), nullptr, "Totales",
     nullptr, Buffer::Ninguno, "Asientos con Centro de Costo", "2026-03-31"},
};

}  // namespace

// Each type listed in the demo's type table must appear among the cases. Each case must then print
// cleanly through its form and pass revisarCaso's checks on title, currency, lines and totals.
TEST_F(Formularios, EveryVoucherTypePrintsItsForm) {
    Coma coma;
    // Every type of the demo has its case.
    QSet<QString> cubiertos;
    // Codes are upper-cased so that mixed-case codes such as "AutOt" match the table's trimmed,
    // upper-cased codes. Types with several cases (OT, PG) collapse to one entry in the set.
    for (const Caso& c : kCasos) cubiertos << QString::fromLatin1(c.tc).toUpper();
    kv::RecordsetPtr tipos;
    cn().AbrirRecordset(QStringLiteral("SELECT Codigo FROM V_TA_CPTE"), tipos);
    // The check runs one way only: each code in V_TA_CPTE needs a case. A case whose code is not
    // in the table is not a failure.
    for (; !tipos->Eof(); tipos->MoveNext())
        EXPECT_TRUE(cubiertos.contains(tipos->Text(QStringLiteral("Codigo")).trimmed().toUpper()))
            << tipos->Text(QStringLiteral("Codigo")).toStdString();

    int n = 0;
    for (const Caso& c : kCasos) {
        const QString clave = Clave(c);
        SCOPED_TRACE(clave.toStdString());
        // Each case gets its own file, caso1.pdf, caso2.pdf and so on. A failing case's PDF
        // therefore stays apart from the others and can be opened afterwards.
        const QString archivo = pf.tempDir() + QStringLiteral("caso%1.pdf").arg(++n);
        // The returned text is not needed: the EXPECTs inside revisarCaso and Encimadas report
        // each failure under the trace of the case key.
        revisarCaso(c, archivo);
    }
}

// An entry on 80 mm roll paper: one page as narrow as the roll and as long
// as the entry, its debit and credit balanced.
TEST_F(Formularios, AnEntryOnRollPaper) {
    // The comma-decimal locale lasts until this object is destroyed, so ImporteTras reads amounts
    // such as "1.234,50" as the page prints them.
    Coma coma;
    const QString archivo = pf.tempDir() + QStringLiteral("rollo.pdf");
    // Both report properties must be set before ImprimirAsiento runs, since the print writes to
    // the file and type they name.
    kv::objReporte().AsignarPropiedad(QStringLiteral("PrintFileName"), archivo);
    kv::objReporte().AsignarPropiedad(QStringLiteral("PrintFileType"), 31);
    // Prints the SU entry number 00000003 of branch 0001, the same entry the cost-centre case in
    // kCasos reads through DEBE("SU", "00000003").
    kv::vouchers::ImprimirAsiento(QStringLiteral("SU"), QStringLiteral("0001"), QStringLiteral("00000003"),
                                  QStringLiteral("X"), QStringLiteral("3"), QStringLiteral("1310"), 2026, false, true,
                                  true);
    // Each dialog recorded during the print fails the test with its prompt, so a print that
    // stopped to ask something cannot pass.
    for (const auto& b : cuadros()) ADD_FAILURE() << b.prompt.toStdString();
    const QString texto = PdfText(archivo);
    EXPECT_TRUE(texto.contains(QStringLiteral("ASIENTO CONTABLE"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Contribuciones de marzo")));
    // The printed "Totales" must equal the debit side of the SU entries in MV_ASIENTOS. That side
    // is the sum of the rows marked 'D'.
    const double debe =
        escalar("SELECT SUM(IMPORTE) FROM MV_ASIENTOS WHERE TC = 'SU' AND \"DEBE-HABER\" = 'D'").toDouble();
    EXPECT_DOUBLE_EQ(ImporteTras(texto, QStringLiteral("Totales")), debe);
    // ASSERT rather than EXPECT: with more than one page, the single "Page size" line read below
    // would not describe the whole print.
    ASSERT_EQ(PdfPages(archivo), 1);
    // The page: 80 mm wide, as long as its content.
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {archivo});
    pdfinfo.waitForFinished(60000);
    QString info;
    // pdfinfo prints a line such as "Page size: 226.77 x 340.16 pts". Only that line is kept, and
    // it is then parsed for width and height.
    for (const QString& l : QString::fromUtf8(pdfinfo.readAllStandardOutput()).split(u'\n'))
        if (l.startsWith(QLatin1String("Page size:"))) info = l;
    static const QRegularExpression tam(QStringLiteral("([\\d.]+) x ([\\d.]+) pts"));
    const auto m = tam.match(info);
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    // Points convert to millimetres by 25.4/72. For example, 226.77 pts × 25.4 / 72 ≈ 80.0 mm,
    // within the 0.5 mm allowed for the 80 mm roll.
    EXPECT_NEAR(m.captured(1).toDouble() * 25.4 / 72, 80, 0.5);
    // A height under 150 mm shows the page was cut to the entry's length and not drawn on a full
    // sheet, which would be 297 mm for A4. For example, 340.16 pts is about 120 mm.
    EXPECT_LT(m.captured(2).toDouble() * 25.4 / 72, 150);
}

}  // namespace kvtest
