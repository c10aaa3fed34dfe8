// The receipt and payment-order print buffer on a database made from the
// schema, under a comma-decimal locale.
#include "receipts/recibos.h"
#include "outside/utilidades.h"
#include "outside/vb/seams.h"
#include "startup/cargar_config.h"
#include "startup/config.h"
#include "startup/helpers.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace kv;
namespace uit = kv::ui::testing;

namespace {

// Tests how GeneraAuxiliarRecibo_PagoCobranza fills the print buffer AUX_MV_CPTE for receipts (CB,
// CBCT) and payment orders (PG), and the twelve-item parameter list it builds. Each Recibos test
// gets a fresh database: kBase is run as a script, the connection opens, and gSeccionIni is set to
// kPuesto, so the routine writes its rows under that workstation. The test then adds vouchers,
// applications and entries, calls the routine, and reads the rows back through Filas and Cuenta.
// Message boxes are answered from a queue, and uit::Shown records them. RecibosDemo checks the
// same routine against sums taken by SQL over the demo tables.
const QString kPuesto = QStringLiteral("PUESTO1|ANA");

// Accounts, banks, voucher types, tax accounts and settings shared by the
// tests. Customer C001 pays invoices; supplier 1001 is paid.
const char* const kBase = R"sql(
INSERT INTO MA_CUENTAS (Codigo, CodigoOpcional, Descripcion, MedioDePago, TipoVista) VALUES
 ('1.1.01', 'CAJA', 'Caja', 'EF', NULL),
 ('1.1.03', 'CHQ', 'Valores a depositar', 'CH', NULL),
 ('1.1.04', 'BCO', 'Cheques propios Banco Uno', 'CH', 'BC'),
 ('1.1.05', 'DEB', 'Débito Banco Uno', 'db', NULL),
 ('1.1.06', 'VISA', 'Tarjeta Visa', 'TJ', NULL),
 ('2.1.10', NULL, 'Retención IVA', 'RI', NULL),
 ('2.1.11', NULL, 'Retención Ganancias', 'RG', NULL),
 ('2.1.12', NULL, 'Retención IIBB', 'RB', NULL),
 ('2.1.13', NULL, 'Retención SUSS', 'RO', NULL),
 ('2.1.14', NULL, 'Otras retenciones', 'RO', NULL),
 ('4.1.01', NULL, 'Ventas', NULL, NULL),
 ('5.1.01', NULL, 'Descuentos otorgados', NULL, NULL),
 ('5.1.02', NULL, 'Descuentos obtenidos', NULL, NULL),
 ('C001', NULL, 'Construcciones Delta', NULL, NULL),
 ('1001', NULL, 'Aceros del Plata S.R.L.', NULL, NULL),
 ('10''04', NULL, 'D''Agostino Hnos.', NULL, NULL);
INSERT INTO V_TA_BANCOS (IDBANCO, DESCRIPCION) VALUES (7, 'BANCO UNO'), (11, 'Banco Nación');
INSERT INTO V_TA_CPTE (Codigo, Descripcion, SISTEMA) VALUES
 ('FC', 'Factura', 'Ventas'), ('NC', 'Nota de Crédito', 'Ventas'), ('FCC', 'Factura de Compra', 'compras '),
 ('NCC', 'Nota de Crédito de Proveedor', 'Compras');
INSERT INTO TA_CUENTASIVA (CB_RETIVA, CB_RETGAN, CB_RETIB, CB_DESCUENTO, PG_RETIVA, PG_RETGAN, PG_RETIB, PG_DESCUENTO)
 VALUES ('2.1.10', '2.1.11', '2.1.12', '5.1.01', '2.1.10', '2.1.11', '2.1.12', '5.1.02');
INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES
 ('IncluirCuitLibrador', 'si'), ('CTA_RET_OTRA_2.1.13', 'Su'), ('CantidadDecimales', '2');
)sql";

// A row of the buffer as the texts of COLUMNA1 to COLUMNA11; "~" stands for Null.
using Fila = QStringList;

// The rows of the workstation for one copy, in their order.
QVector<Fila> Filas(const QString& tipo = QStringLiteral("1"), const QString& usuario = kPuesto) {
    // Reads one copy (TIPO) of one user's rows in ID order, which the tests treat as the print
    // order. COLUMNA1 to COLUMNA11 become f[0] to f[10], so f[3] is COLUMNA4 and f[9] is
    // COLUMNA10.
    RecordsetPtr rs;
    // USUARIO is compared exactly here. A row whose user differs only by case or trailing spaces
    // is never read, though the routine still clears it (see the 'vieja' row).
    objConexion().AbrirRecordset(
        QStringLiteral("SELECT * FROM AUX_MV_CPTE WHERE USUARIO = '%1' AND TIPO = '%2' ORDER BY ID").arg(usuario, tipo),
        rs);
    QVector<Fila> filas;
    for (; !rs->Eof(); rs->MoveNext()) {
        Fila f;
        for (int i = 1; i <= 11; ++i) {
            const QVariant v = rs->Field(QStringLiteral("COLUMNA%1").arg(i));
            // Null becomes "~" but an empty text stays "", so the two stay apart. A bank cheque
            // with no due date prints "" in COLUMNA7, while a column never written prints "~".
            f << (v.isNull() ? QStringLiteral("~") : v.toString());
        }
        filas << f;
    }
    return filas;
}

// Counts buffer rows across every user and type unless the condition narrows them. The condition
// is pasted after WHERE as raw SQL.
int Cuenta(const QString& condicion) {
    return kvtest::Scalar(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE WHERE ") + condicion).toInt();
}

// Each test has its own program folder, and its database is discarded with the fixture. The locale
// scope keeps the comma as the decimal separator for the whole test, which is why amounts read
// "1000,00".
struct Recibos : ::testing::Test {
    kvtest::ProgramFolder folder;
    kvtest::LocaleScope locale{Regional::commaDecimal()};

    // The kBase script goes straight into the database file before the connection opens. The
    // workstation is set after that, so every routine call in the test writes under kPuesto.
    void SetUp() override {
        Script(QString::fromUtf8(kBase));
        folder.connect();
        gSeccionIni = kPuesto;
    }

    // Fixtures are written to datos.sql in the folder and run as one script against the database
    // file. This lets multi-statement SQL with doubled apostrophes pass through unchanged.
    void Script(const QString& sql) {
        const QString archivo = folder.path() + QStringLiteral("datos.sql");
        kvtest::WriteFile(archivo, sql.toUtf8());
        kvtest::RunScript(folder.dbFile(), archivo);
    }
    // Runs one statement on the program's own connection, the same one the routine reads and
    // writes through.
    void Sql(const QString& s) { objConexion().Ejecutar(s); }
};

}  // namespace

// Found by the test framework through the list's own (global) namespace.
void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace {

void ExpectFilas(const QVector<Fila>& reales, const QVector<Fila>& esperadas) {
    // Stops before the loop when the counts differ, so reales[i] and esperadas[i] are always in
    // range; the row number in the message counts from 1.
    ASSERT_EQ(reales.size(), esperadas.size());
    for (int i = 0; i < reales.size(); ++i) EXPECT_EQ(reales[i], esperadas[i]) << "row " << i + 1;
}

// A receipt of customer C001 with every kind of entry, two invoices paid (one
// known only by its accounting entry) and a credit note used as payment. The
// entries outnumber the applications: they drive the rows.
TEST_F(Recibos, ReceiptWithEveryMeansOfPayment) {
    // Invoice 11 is in V_MV_CPTE with amount 1000. Invoice 12 exists only as an entry with
    // CABIMPORTE 2500.5, and its printed date is its FECHASUBDIARIO, not its FECHA. The credit
    // note NC is applied to invoice 12 but printed on this receipt (TC_PRINT CB). There are
    // fourteen entries against three applications.
    Script(QStringLiteral(R"sql(
INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, FECHA, CUENTA, Importe) VALUES ('FC', '000500000011A', '2026-02-10', 'C001', 1000);
INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, FECHA, FECHASUBDIARIO, CUENTA, "DEBE-HABER", IMPORTE, CABIMPORTE) VALUES
 ('FC', '0005', '00000012', 'A', '2026-02-20', '2026-02-21', 'C001', 'D', 2500.5, 2500.5);
INSERT INTO VE_SALDOAPLICACION VALUES ('FC', '0005', '00000011', 'A', 'C001', 0), ('FC', '0005', '00000012', 'A', 'C001', 1000);
INSERT INTO MV_APLICACION (TC, IDCOMPROBANTE, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN,
                           TC_PRINT, IDCOMPROBANTE_PRINT, CUENTA, IMPORTE) VALUES
 ('CB', '000100000101X', 'FC', '000500000011A', '0005', '00000011', 'A', 'CB', '000100000101X', 'C001', 1000),
 ('CB', '000100000101X', 'FC', '000500000012A', '0005', '00000012', 'A', 'CB', '000100000101X', 'C001', 1300.5),
 ('NC', '000500000003A', 'FC', '000500000012A', '0005', '00000012', 'A', 'CB', '000100000101X', 'C001', 200);
INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, CUENTA, "DEBE-HABER", IMPORTE, DETALLE, CHPROPIO, NROCOMPROBANTEBANCARIO,
                         IDBANCO, VENCIMIENTO, TJ_NROCUPON, TJ_NROSOCIO, TJ_CUOTAS, TJ_OBSERVACIONES) VALUES
 ('CB', '0001', '00000101', 'X', 'C001', 'H', 2895.25, '  Cobranza facturas febrero ', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
 ('CB', '0001', '00000101', 'X', '1.1.01', 'D', 500, 'Otro detalle', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
 ('CB', '0001', '00000101', 'X', '1.1.03', 'D', 1000.25, NULL, 0, 'ab-77', 7, '2026-04-10', NULL, NULL, NULL, ' 20-11111111/2 '),
 ('CB', '0001', '00000101', 'X', '1.1.04', 'D', 300, NULL, 1, '9001', 11, '2026-05-01', NULL, NULL, NULL, NULL),
 ('CB', '0001', '00000101', 'X', '1.1.05', 'D', 200, NULL, NULL, 'deb-1', 99, NULL, NULL, NULL, NULL, NULL),
 ('CB', '0001', '00000101', 'X', '1.1.06', 'D', 400, NULL, NULL, NULL, NULL, NULL, 'c-15', '4455', 3, NULL),
 ('CB', '0001', '00000101', 'X', '1.1.06', 'D', 100, NULL, NULL, NULL, NULL, NULL, 'c-16', NULL, NULL, NULL),
 ('CB', '0001', '00000101', 'X', '2.1.10', 'D', 35, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
 ('CB', '0001', '00000101', 'X', '2.1.13', 'D', 10, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
 ('CB', '0001', '00000101', 'X', '2.1.14', 'D', 5, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
 ('CB', '0001', '00000101', 'X', '2.1.12', 'D', 60, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
 ('CB', '0001', '00000101', 'X', '2.1.11', 'D', 120, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
 ('CB', '0001', '00000101', 'X', '5.1.01', 'D', 20, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
-- Another workstation's rows of the same receipt are not touched.
INSERT INTO Aux_MV_Cpte (TC, Usuario, Tipo, IdComprobante, Columna4) VALUES ('CB', 'PUESTO2|LUIS', '1', '000100000101X', 'ajena');
INSERT INTO Aux_MV_Cpte (TC, Usuario, Tipo, IdComprobante, Columna4) VALUES ('CB', 'puesto1|ana  ', '1', '000100000101X', 'vieja');
)sql"));
    // Starting with "cero" shows the routine appends its parameters after whatever the list
    // already holds.
    QStringList parametros{QStringLiteral("cero")};
    // Two copies of fifteen items each; Completo is true because the fill ran with no error.
    EXPECT_TRUE(GeneraAuxiliarRecibo_PagoCobranza("CB", "0001", "00000101", "X", "", parametros, 2, 15).Completo());

    // Every row that carries an entry prints this text in COLUMNA10.
    const QString uno = QStringLiteral("   1");
    const Fila vacia(11, QStringLiteral("~"));
    // Builds a row with only the entry side: COLUMNA4 to COLUMNA8 from the list, COLUMNA10 set to
    // uno. The invoice columns stay null because the entries outnumber the applications.
    auto derecha = [&](const QStringList& c4a8) {
        Fila f = vacia;
        for (int i = 0; i < 5; ++i) f[3 + i] = c4a8[i];
        f[9] = uno;
        return f;
    };
    // Row 2 applies 1500,50, which is 1300.50 plus the credit note's 200 on the same invoice;
    // COLUMNA9 is the entry's CABIMPORTE and COLUMNA11 its balance 1000. The cheque number is
    // uppercased, and the drawer text keeps only its digits in parentheses. A bank id missing from
    // V_TA_BANCOS prints "99-", and a card with no TJ_CUOTAS prints " Nº Cuotas " with nothing
    // after it. The entry on C001 itself gives no row.
    QVector<Fila> esperadas = {
        {"10/02/2026", "FC-000500000011A", "1000,00", "Caja", "~", "~", "~", "500,00", "1000,00", uno, "0,00"},
        {"21/02/2026", "FC-000500000012A", "1500,50", "Valores a depositar", "AB-77 (20111111112)", "7-BANCO UNO",
         "10/04/2026", "1000,25", "2500,50", uno, "1000,00"},
        derecha({"Cheques propios Banco Uno(Propio)", "9001", "11-Banco Nación", "01/05/2026", "300,00"}),
        derecha({"Débito Banco Uno", "DEB-1", "99-", "", "200,00"}),
        derecha({"Tarjeta Visa(Propio)", "C-15", "Socio: 4455", " Nº Cuotas 3", "400,00"}),
        derecha({"Tarjeta Visa(Propio)", "C-16", "~", " Nº Cuotas ", "100,00"}),
        vacia,
        vacia,
        vacia,
        vacia,
        vacia,
        vacia,  // retentions and discount: totals only
        derecha({"NC", "~", "NC 000500000003A", "~", "200,00"}),
    };
    // Filler rows bring the count up to the fifteen items: thirteen real rows plus two fillers.
    // Only COLUMNA4 is set, to two spaces.
    Fila relleno = vacia;
    relleno[3] = QStringLiteral("  ");
    esperadas << relleno << relleno;
    ExpectFilas(Filas(), esperadas);
    // The second copy repeats the first row for row.
    ExpectFilas(Filas(QStringLiteral("2")), esperadas);
    // 15 rows times 2 copies makes 30. The 'vieja' row was deleted, so it adds nothing.
    EXPECT_EQ(Cuenta(QStringLiteral("USUARIO = '%1'").arg(kPuesto)), 30);
    // Every row written carries the voucher's type, the key built from branch, number and letter
    // ("0001"+"00000101"+"X"), and IDCOMPLEMENTO 0.
    EXPECT_EQ(Cuenta(QStringLiteral(
                         "USUARIO = '%1' AND (TC <> 'CB' OR IDCOMPROBANTE <> '000100000101X' OR IDCOMPLEMENTO <> 0)")
                         .arg(kPuesto)),
              0);
    // Another workstation's row of the same voucher survives the clearing.
    EXPECT_EQ(Cuenta("COLUMNA4 = 'ajena'"), 1);
    EXPECT_EQ(Cuenta("COLUMNA4 = 'vieja'"), 0);  // the same workstation, as the server compares

    // The totals, summed here from the fixture.
    EXPECT_EQ(parametros, (QStringList{
                              "cero",
                              "Prm_ImporteCpte = '3500,50'",      // 1000 + 2500.50
                              "Prm_ImporteAplicado = '2500.50'",  // 1000 + 1300.50 + 200
                              "Prm_ImporteSaldo = '1000,00'",
                              "Prm_ImporteEnLetras = 'Dos Mil Setecientos Pesos Con 25/100'",
                              "Prm_ImporteMP = '2700,25'",  // 500 + 1000.25 + 300 + 200 + 400 + 100 + 200
                              "Prm_RetGanancias = '120,00'",
                              "Prm_RetIVA = '40,00'",  // 35 + the other retention 5
                              "Prm_RetIBrtos = '60,00'",
                              "Prm_RetSUSS = '10,00'",
                              "Prm_DescuentosOtorgados = '20,00'",
                              "Prm_Concepto = 'Cobranza facturas febrero'",
                          }));
    // The fill met no error, so no message box was shown.
    EXPECT_TRUE(uit::Shown().empty());
}

// A payment order of supplier 1001: as many applications as entries, so the
// applications drive; purchase invoices come from the purchase vouchers (one
// only from its entry), balances of the order's account only; the entry on the
// supplier's own account is passed over; a supplier credit note is a payment.
TEST_F(Recibos, PaymentOrderDrivenByItsApplications) {
    // Invoices 100 and 101 come from C_MV_CPTE. Invoice 102 exists only as an entry with
    // CABIMPORTE 300. Invoice 101 has balance rows for accounts 1001 (500) and 1002 (9999), and
    // only the order's account 1001 counts.
    Script(QStringLiteral(R"sql(
INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, FECHA, CUENTA, IMPORTE) VALUES
 ('FCC', '000300000100A', '2026-01-05', '1001', 800), ('FCC', '000300000101A', '2026-01-06', '1001', 1200);
INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, "DEBE-HABER", IMPORTE, CABIMPORTE) VALUES
 ('FCC', '0003', '00000102', 'A', '2026-01-07', '1001', 'H', 300, 300);
INSERT INTO VE_SALDOAPLICACION VALUES ('FCC', '0003', '00000101', 'A', '1001', 500), ('FCC', '0003', '00000101', 'A', '1002', 9999);
INSERT INTO MV_APLICACION (TC, IDCOMPROBANTE, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN,
                           TC_PRINT, IDCOMPROBANTE_PRINT, CUENTA, IMPORTE) VALUES
 ('PG', '000100000201X', 'FCC', '000300000100A', '0003', '00000100', 'A', 'PG', '000100000201X', '1001', 800),
 ('PG', '000100000201X', 'FCC', '000300000101A', '0003', '00000101', 'A', 'PG', '000100000201X', '1001', 700),
 ('PG', '000100000201X', 'FCC', '000300000102A', '0003', '00000102', 'A', 'PG', '000100000201X', '1001', 200),
 ('NCC', '000300000050A', 'FCC', '000300000102A', '0003', '00000102', 'A', 'PG', '000100000201X', '1001', 100);
INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, CUENTA, "DEBE-HABER", IMPORTE, DETALLE, CHPROPIO, NROCOMPROBANTEBANCARIO,
                         IDBANCO, VENCIMIENTO) VALUES
 ('PG', '0001', '00000201', 'X', '1001', 'D', 1800, 'Pago facturas enero', NULL, NULL, NULL, NULL),
 ('PG', '0001', '00000201', 'X', '1.1.01', 'H', 1000, NULL, NULL, NULL, NULL, NULL),
 ('PG', '0001', '00000201', 'X', '1.1.04', 'H', 700, NULL, 1, '55001', 7, '2026-03-01');
)sql"));
    QStringList parametros;
    // The supplier's account is passed. Items -1 means no filler rows, and one copy means only
    // TIPO '1' is written.
    GeneraAuxiliarRecibo_PagoCobranza("PG", "0001", "00000201", "X", "1001", parametros, 1, -1);
    const QString uno = QStringLiteral("   1");
    // Row 1's invoice has no balance row and prints "0", while in the first test a balance row
    // holding 0 printed "0,00". Row 3 applies 300,00, which is 200 plus the supplier credit note's
    // 100. The credit note row puts its type in COLUMNA4, type and number in COLUMNA6, and its
    // amount in COLUMNA8.
    ExpectFilas(Filas(),
                {
                    {"05/01/2026", "FCC-000300000100A", "800,00", "Caja", "~", "~", "~", "1000,00", "800,00", uno, "0"},
                    {"06/01/2026", "FCC-000300000101A", "700,00", "Cheques propios Banco Uno(Propio)", "55001",
                     "7-BANCO UNO", "01/03/2026", "700,00", "1200,00", uno, "500,00"},
                    {"07/01/2026", "FCC-000300000102A", "300,00", "~", "~", "~", "~", "~", "300,00", "~", "0"},
                    {"~", "~", "~", "NCC", "~", "NCC 000300000050A", "~", "100,00", "~", uno, "~"},
                });
    // With one copy requested, no row of any other TIPO exists.
    EXPECT_EQ(Cuenta("TIPO <> '1'"), 0);
    ASSERT_EQ(parametros.size(), 12);
    // 2300 = 800 + 1200 + 300, the totals of the three distinct invoices.
    EXPECT_EQ(parametros[1], "Prm_ImporteCpte = '2300,00'");
    // 1800 = 800 + 700 + 200 + 100, every application printed on the order. Unlike the other
    // amounts, this one uses a point.
    EXPECT_EQ(parametros[2], "Prm_ImporteAplicado = '1800.00'");
    // Only account 1001's balance of 500 counts; account 1002's 9999 is left out.
    EXPECT_EQ(parametros[3], "Prm_ImporteSaldo = '500,00'");
    // 1800 = cash 1000 + cheque 700 + credit note 100. With no cents, the amount in words carries
    // no "/100" part.
    EXPECT_EQ(parametros[4], "Prm_ImporteEnLetras = 'Mil Ochocientos Pesos'");
    EXPECT_EQ(parametros[5], "Prm_ImporteMP = '1800,00'");
    EXPECT_EQ(parametros[11], "Prm_Concepto = 'Pago facturas enero'");
    EXPECT_TRUE(uit::Shown().empty());
}

// Each kind of entry, for a receipt and for a payment order: one application
// and two entries, the account's counterpart first.
TEST_F(Recibos, EachKindOfEntryOnReceiptsAndPaymentOrders) {
    // One case per kind of entry. The same account serves both voucher kinds, except the discount,
    // where CB and PG each take their own account from TA_CUENTASIVA.
    struct Caso {
        const char* nombre;
        QString cuentaCB, cuentaPG;  // the entry's account for each kind of voucher
        QString columnas, valores;   // more columns of the entry and their values
        QStringList derecha;         // COLUMNA4 to COLUMNA8 and COLUMNA10 of the row
        // Index in the twelve-item list: 5 ImporteMP, 6 RetGanancias, 7 RetIVA, 8 RetIBrtos, 9
        // RetSUSS, 10 DescuentosOtorgados, 11 Concepto.
        int parametro;               // the parameter that receives the amount
        QString valor;
    };
    const QString uno = QStringLiteral("   1");
    // A retention or discount entry writes nothing on the row's entry side; it reaches the totals
    // only.
    const QStringList nada{"~", "~", "~", "~", "~", "~"};
    const Caso casos[] = {
        {"a SUSS", "2.1.13", "2.1.13", "", "", nada, 9, "Prm_RetSUSS = '12,34'"},
        {"a other", "2.1.14", "2.1.14", "", "", nada, 7, "Prm_RetIVA = '12,34'"},
        {"b VAT", "2.1.10", "2.1.10", "", "", nada, 7, "Prm_RetIVA = '12,34'"},
        {"c gross income", "2.1.12", "2.1.12", "", "", nada, 8, "Prm_RetIBrtos = '12,34'"},
        {"d income tax", "2.1.11", "2.1.11", "", "", nada, 6, "Prm_RetGanancias = '12,34'"},
        {"e discount", "5.1.01", "5.1.02", "", "", nada, 10, "Prm_DescuentosOtorgados = '12,34'"},
        {"f cash", "1.1.01", "1.1.01", "", "", {"Caja", "~", "~", "~", "12,34", uno}, 5, "Prm_ImporteMP = '12,34'"},
        {"g cheque",
         "1.1.03",
         "1.1.03",
         ", CHPROPIO, NROCOMPROBANTEBANCARIO, IDBANCO, VENCIMIENTO",
         ", 0, 'x1', 7, '2026-06-30'",
         {"Valores a depositar", "X1", "7-BANCO UNO", "30/06/2026", "12,34", uno},
         5,
         "Prm_ImporteMP = '12,34'"},
        {"g bank cheque",
         "1.1.04",
         "1.1.04",
         ", CHPROPIO, NROCOMPROBANTEBANCARIO, IDBANCO",
         ", 1, '77', NULL",
         {"Cheques propios Banco Uno(Propio)", "77", "-", "", "12,34", uno},
         5,
         "Prm_ImporteMP = '12,34'"},
        {"g debit",
         "1.1.05",
         "1.1.05",
         ", NROCOMPROBANTEBANCARIO, IDBANCO",
         ", 'd-9', 11",
         {"Débito Banco Uno", "D-9", "11-Banco Nación", "", "12,34", uno},
         5,
         "Prm_ImporteMP = '12,34'"},
        {"h card",
         "1.1.06",
         "1.1.06",
         ", TJ_NROCUPON, TJ_NROSOCIO, TJ_CUOTAS",
         ", 'cp', 'S9', 6",
         {"Tarjeta Visa(Propio)", "CP", "Socio: S9", " Nº Cuotas 6", "12,34", uno},
         5,
         "Prm_ImporteMP = '12,34'"},
        {"i none", "4.1.01", "4.1.01", "", "", nada, 5, "Prm_ImporteMP = '0,00'"},
    };
    // Counts across all cases and both kinds, so every voucher gets its own number, and earlier
    // fills cannot match a later key.
    int numero = 0;
    for (const Caso& c : casos) {
        for (const QString& tc : {QStringLiteral("CB"), QStringLiteral("PG")}) {
            const bool cobranza = tc == QLatin1String("CB");
            const QString cliente = cobranza ? QStringLiteral("C001") : QStringLiteral("1001");
            // Zero-padded to eight digits. The first CB voucher is number "00000001" with key
            // "000200000001B".
            const QString num = QStringLiteral("%1").arg(++numero, 8, 10, QLatin1Char('0'));
            const QString id = QStringLiteral("0002") + num + QStringLiteral("B");
            // The invoice key swaps the first character of id for '9'. For num 00000001 that gives
            // "900200000001B", the key the application points to through branch 9002, that number
            // and letter B.
            Sql(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, FECHA, CUENTA, Importe) VALUES ('FC', '9%1', "
                               "'2026-01-31', '%2', 50)")
                    .arg(id.mid(1), cliente));
            Sql(QStringLiteral("INSERT INTO MV_APLICACION (TC, IDCOMPROBANTE, TCO_ORIGEN, SUCURSAL_ORIGEN, "
                               "NUMERO_ORIGEN, LETRA_ORIGEN, "
                               "TC_PRINT, IDCOMPROBANTE_PRINT, CUENTA, IMPORTE) VALUES ('%1', '%2', 'FC', '9002', "
                               "'%3', 'B', '%1', '%2', '%4', 12.34)")
                    .arg(tc, id, num, cliente));
            // The counterpart entry on the customer or supplier account. It gives no row, but its
            // DETALLE 'contra' becomes the concept.
            Sql(QStringLiteral("INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, CUENTA, IMPORTE, DETALLE) VALUES "
                               "('%1', '0002', '%2', 'B', '%3', 12.34, 'contra')")
                    .arg(tc, num, cliente));
            // The case's entry. c.columnas and c.valores each start with a comma, so an empty pair
            // leaves a plain entry.
            Sql(QStringLiteral("INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, CUENTA, IMPORTE") + c.columnas +
                QStringLiteral(") VALUES ('%1', '0002', '%2', 'B', '%3', 12.34")
                    .arg(tc, num, cobranza ? c.cuentaCB : c.cuentaPG) +
                c.valores + QLatin1Char(')'));
            QStringList parametros;
            // Receipts pass an empty account and payment orders pass the supplier's.
            GeneraAuxiliarRecibo_PagoCobranza(tc, "0002", num, "B", cobranza ? QString() : cliente, parametros, 1, -1);

            const std::string donde = std::string(c.nombre) + " " + tc.toStdString();
            const QVector<Fila> filas = Filas();
            // One application and one printed entry share a single row, because the counterpart
            // entry is passed over.
            ASSERT_EQ(filas.size(), 1) << donde;
            EXPECT_EQ(filas[0].mid(0, 3), (QStringList{"31/01/2026", "FC-9002" + num + "B", "12,34"})) << donde;
            // COLUMNA4 to COLUMNA8 plus COLUMNA10, in the order of Caso::derecha.
            EXPECT_EQ(filas[0].mid(3, 5) + QStringList{filas[0][9]}, c.derecha) << donde;
            ASSERT_EQ(parametros.size(), 12) << donde;
            EXPECT_EQ(parametros[c.parametro], c.valor) << donde;
            EXPECT_EQ(parametros[11], "Prm_Concepto = 'contra'") << donde;
        }
    }
    EXPECT_TRUE(uit::Shown().empty());
}

// Voucher 00009999 has no applications and no entries.
TEST_F(Recibos, NothingToPrintLeavesTheParametersAlone) {
    Sql(QStringLiteral("INSERT INTO Aux_MV_Cpte (TC, Usuario, Tipo, IdComprobante) VALUES ('CB', '%1', '1', 'x')")
            .arg(kPuesto));
    Sql(QStringLiteral(
        "INSERT INTO Aux_MV_Cpte (TC, Usuario, Tipo, IdComprobante) VALUES ('CB', 'OTRO|PUESTO', '1', 'x')"));
    QStringList parametros{QStringLiteral("a"), QStringLiteral("b")};
    const ResumenRecibo r = GeneraAuxiliarRecibo_PagoCobranza("CB", "0001", "00009999", "X", "", parametros, 3, 10);
    // Nothing to print is no whole receipt.
    EXPECT_TRUE(r.sinMovimientos);
    EXPECT_FALSE(r.Completo());
    // With nothing to print, no parameter is appended.
    EXPECT_EQ(parametros, (QStringList{"a", "b"}));
    // This workstation's old row is still cleared even though nothing is written.
    EXPECT_EQ(Cuenta(QStringLiteral("USUARIO = '%1'").arg(kPuesto)), 0);
    EXPECT_EQ(Cuenta("USUARIO = 'OTRO|PUESTO'"), 1);
    EXPECT_TRUE(uit::Shown().empty());
}

// Applications without entries: the left side only, and the retentions and
// discount of the voucher's header. Filler rows and copies count only this
// workstation's rows.
TEST_F(Recibos, ApplicationsWithoutEntriesTakeTheHeaderRetentions) {
    // CBCT has no entries, so the retentions and discount come from its header columns in
    // V_MV_CPTE.
    Script(QStringLiteral(R"sql(
INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, FECHA, CUENTA, Importe) VALUES
 ('FC', '000500000021A', '2026-03-01', 'C001', 100), ('FC', '000500000022A', '2026-03-02', 'C001', 200),
 ('FC', '000500000023A', '2026-03-03', 'C001', 300);
INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, Importe, RetGan_Importe, RetIVA_importe, RETIBR_Importe, ImpDescuento1, retsuss_importe)
 VALUES ('CBCT', '000100000300X', 600, 11.5, 12.5, 13.5, 14.5, 15.5);
INSERT INTO MV_APLICACION (TC, IDCOMPROBANTE, TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN, TC_PRINT,
                           IDCOMPROBANTE_PRINT, CUENTA, IMPORTE) VALUES
 ('CBCT', '000100000300X', 'FC', '0005', '00000021', 'A', 'CBCT', '000100000300X', 'C001', 100),
 ('CBCT', '000100000300X', 'FC', '0005', '00000022', 'A', 'CBCT', '000100000300X', 'C001', 200),
 ('CBCT', '000100000300X', 'FC', '0005', '00000023', 'A', 'CBCT', '000100000300X', 'C001', 300);
INSERT INTO Aux_MV_Cpte (TC, Usuario, Tipo, IdComprobante) VALUES ('CBCT', 'PUESTO2|LUIS', '1', '000100000300X');
)sql"));
    QStringList parametros;
    // The type is lowercase and the account is a blank. The rows are still found, and their TC is
    // stored as "cbct" exactly.
    GeneraAuxiliarRecibo_PagoCobranza("cbct", "0001", "00000300", "X", " ", parametros, 3, 10);
    // The raw type as given keys the rows.
    const QVector<Fila> filas = Filas();
    // Three items are given and ten are requested, so seven filler rows follow.
    ASSERT_EQ(filas.size(), 10);  // 3 rows and 7 filler rows
    // With no entry, COLUMNA10 stays null. With no balance row, COLUMNA11 prints "0".
    EXPECT_EQ(filas[2],
              (Fila{"03/03/2026", "FC-000500000023A", "300,00", "~", "~", "~", "~", "~", "300,00", "~", "0"}));
    EXPECT_EQ(filas[3][3], "  ");
    // Three copies are requested, and copies 2 and 3 equal copy 1.
    EXPECT_EQ(Filas(QStringLiteral("2")), filas);
    EXPECT_EQ(Filas(QStringLiteral("3")), filas);
    EXPECT_EQ(Cuenta("USUARIO = 'PUESTO2|LUIS'"), 1);
    EXPECT_EQ(kvtest::Scalar(QStringLiteral("SELECT TC FROM AUX_MV_CPTE WHERE USUARIO = '%1'").arg(kPuesto)).toString(),
              "cbct");
    ASSERT_EQ(parametros.size(), 12);
    // The header maps RetGan_Importe 11.5, RetIVA_importe 12.5, RETIBR_Importe 13.5 and
    // retsuss_importe 15.5, and ImpDescuento1 14.5 becomes DescuentosOtorgados.
    EXPECT_EQ(parametros.mid(5, 6),
              (QStringList{"Prm_ImporteMP = '0,00'", "Prm_RetGanancias = '11,50'", "Prm_RetIVA = '12,50'",
                           "Prm_RetIBrtos = '13,50'", "Prm_RetSUSS = '15,50'", "Prm_DescuentosOtorgados = '14,50'"}));
    // With no entries, ImporteMP is 0, so the amount in words is zero.
    EXPECT_EQ(parametros[4], "Prm_ImporteEnLetras = 'Cero Pesos'");
}

TEST_F(Recibos, FillerRowsAndCopies) {
    struct Caso {
        // Entries of 1, 2, ..., entradas on the cash account, with no applications, so each entry
        // makes one row.
        int entradas;
        long items;
        long copias;
        int primera;
        int total;
    };
    // 4 rows with 10 items gives 10 rows, and items -1 adds no filler. 12 rows with 10 items keeps
    // all 12, neither padded nor cut. Copies 0 still writes one copy. 4 rows with 6 items and 3
    // copies gives 6 rows per copy, 18 in all.
    const Caso casos[] = {
        {4, 10, 1, 10, 10}, {4, -1, 1, 4, 4}, {12, 10, 1, 12, 12}, {10, 10, 0, 10, 10}, {4, 6, 3, 6, 18},
    };
    int numero = 500;
    for (const Caso& c : casos) {
        const QString num = QStringLiteral("%1").arg(++numero, 8, 10, QLatin1Char('0'));
        for (int i = 0; i < c.entradas; ++i)
            Sql(QStringLiteral("INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, CUENTA, IMPORTE) VALUES ('CB', "
                               "'0001', '%1', 'X', '1.1.01', %2)")
                    .arg(num)
                    .arg(i + 1));
        QStringList parametros;
        GeneraAuxiliarRecibo_PagoCobranza("CB", "0001", num, "X", "", parametros, c.copias, c.items);
        EXPECT_EQ(Filas().size(), c.primera) << num.toStdString();
        EXPECT_EQ(Cuenta(QStringLiteral("USUARIO = '%1'").arg(kPuesto)), c.total) << num.toStdString();
        if (c.copias == 3) { EXPECT_EQ(Filas(QStringLiteral("3")), Filas()); }
        // The cash total is 1 + 2 + ... + n = n(n+1)/2. Four entries give '10,00' and twelve give
        // '78,00'.
        EXPECT_EQ(parametros[5], QStringLiteral("Prm_ImporteMP = '%1,00'").arg(c.entradas * (c.entradas + 1) / 2));
    }
}

// Apostrophes in the account and in the voucher key are data, not SQL.
TEST_F(Recibos, ApostrophesInAccountAndVoucherKey) {
    // Every key and the account hold a doubled apostrophe, which is stored as a single one.
    Script(QStringLiteral(R"sql(
INSERT INTO MV_APLICACION (TC, IDCOMPROBANTE, TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN, TC_PRINT,
                           IDCOMPROBANTE_PRINT, CUENTA, IMPORTE) VALUES
 ('PG', '00010000''01X', 'FCC', '0003', '0000''077', 'A', 'PG', '00010000''01X', '10''04', 75);
INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, FECHA, CUENTA, IMPORTE) VALUES ('FCC', '00030000''077A', '2026-01-15', '10''04', 90);
INSERT INTO VE_SALDOAPLICACION VALUES ('FCC', '0003', '0000''077', 'A', '10''04', 15);
INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, CUENTA, IMPORTE, DETALLE) VALUES
 ('PG', '0001', '0000''01', 'X', '1.1.01', 75, 'Pago a D''Agostino');
)sql"));
    QStringList parametros;
    // Three items and one row give two filler rows in each of the two copies.
    GeneraAuxiliarRecibo_PagoCobranza("PG", "0001", "0000'01", "X", "10'04", parametros, 2, 3);
    const QVector<Fila> filas = Filas();
    ASSERT_EQ(filas.size(), 3);
    // Applied 75 of the invoice's 90 with its balance of 15. The apostrophe survives into the
    // printed key.
    EXPECT_EQ(filas[0], (Fila{"15/01/2026", "FCC-00030000'077A", "75,00", "Caja", "~", "~", "~", "75,00", "90,00",
                              "   1", "15,00"}));
    EXPECT_EQ(Filas(QStringLiteral("2")).size(), 3);
    // The concept keeps its apostrophe unquoted.
    EXPECT_EQ(parametros[11], "Prm_Concepto = 'Pago a D'Agostino'");
    EXPECT_TRUE(uit::Shown().empty());
}

// A statement the engine refuses is passed over silently; any other error
// asks the operator: Retry repeats the statement, Ignore goes on, Abort
// leaves with nothing of the fill written.
TEST_F(Recibos, ErrorsOfTheRoutine) {
    // The application points to invoice 00000099, which is in no table. The second entry has an
    // amount of NULL. Dropping VE_SALDOAPLICACION makes every balance read fail.
    Script(QStringLiteral(R"sql(
INSERT INTO MV_APLICACION (TC, IDCOMPROBANTE, TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN, TC_PRINT,
                           IDCOMPROBANTE_PRINT, CUENTA, IMPORTE) VALUES
 ('CB', '000100000401X', 'FC', '0005', '00000099', 'A', 'CB', '000100000401X', 'C001', 40);
INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, CUENTA, IMPORTE, NROCOMPROBANTEBANCARIO, IDBANCO) VALUES
 ('CB', '0001', '00000401', 'X', '1.1.01', 40, NULL, NULL), ('CB', '0001', '00000401', 'X', '1.1.03', NULL, '123', 7);
DROP TABLE VE_SALDOAPLICACION;
)sql"));
    // The origin invoice exists nowhere (Retry, then Ignore); the balance
    // table is gone (silent); the cheque has no amount (Ignore).
    uit::QueueAnswer(ui::vbRetry);
    // Answers are taken in order, one per box shown.
    uit::QueueAnswer(ui::vbIgnore);
    uit::QueueAnswer(ui::vbIgnore);
    QStringList parametros;
    const ResumenRecibo r = GeneraAuxiliarRecibo_PagoCobranza("CB", "0001", "00000401", "X", "", parametros, 1, -1);
    // It ran to its end, but the errors it passed over are told to its caller.
    EXPECT_TRUE(r.terminado);
    EXPECT_FALSE(r.Completo());
    // At least the three errors answered in boxes and the one passed over silently.
    EXPECT_GE(r.errores.size(), 4u);
    // Each box's title names the routine, and the first names the missing invoice.
    ASSERT_EQ(uit::Shown().size(), 3u);
    for (const ui::ShownBox& b : uit::Shown())
        EXPECT_TRUE(b.title.contains(QStringLiteral("GeneraAuxiliarRecibo_PagoCobranza")));
    EXPECT_TRUE(uit::Shown()[0].prompt.contains(QStringLiteral("FC-000500000099A")));
    EXPECT_TRUE(uit::Shown()[2].prompt.contains(QStringLiteral("(94)")));
    // The missing invoice's row still prints its key and the applied 40, but its date, total and
    // balance are null. The cheque row has an empty due date and a null amount.
    ExpectFilas(Filas(), {
                             {"~", "FC-000500000099A", "40,00", "Caja", "~", "~", "~", "40,00", "~", "   1", "~"},
                             {"~", "~", "~", "Valores a depositar", "123", "7-BANCO UNO", "", "~", "~", "   1", "~"},
                         });
    ASSERT_EQ(parametros.size(), 12);
    // The NULL cheque adds nothing, so the total is the cash 40.
    EXPECT_EQ(parametros[5], "Prm_ImporteMP = '40,00'");

    // Abort leaves at once: nothing of this fill stays (the buffer holds the
    // whole receipt filled before), no parameters.
    const QVector<Fila> antes = Filas();
    // Clears the recorded boxes so that this run's count starts at zero.
    uit::Reset();
    uit::QueueAnswer(ui::vbIgnore);
    // Only two boxes appear because the routine stops at the Abort.
    uit::QueueAnswer(ui::vbAbort);
    QStringList intactos{QStringLiteral("x")};
    EXPECT_FALSE(GeneraAuxiliarRecibo_PagoCobranza("CB", "0001", "00000401", "X", "", intactos, 2, 10).terminado);
    EXPECT_EQ(uit::Shown().size(), 2u);
    // No parameter is appended on Abort.
    EXPECT_EQ(intactos, QStringList{QStringLiteral("x")});
    ExpectFilas(Filas(), antes);
    // The fill leaves no transaction open after the Abort.
    EXPECT_FALSE(objConexion().TransaccionAbierta());
}

// The demo's receipts and payment order: their parameters agree with sums
// made here over the demo tables, and the long receipt runs past one page.
struct RecibosDemo : ::testing::Test {
    // No kBase script runs here; the tables come with the folder built with true.
    kvtest::ProgramFolder folder{true};
    kvtest::LocaleScope locale{Regional::commaDecimal()};
    void SetUp() override {
        folder.connect();
        gSeccionIni = kPuesto;
    }
};

// Two decimals with a comma. 3515 gives "3515,00", and a null QVariant gives 0, so "0,00".
QString Pesos(const QVariant& suma) {
    return QString::number(suma.toDouble(), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

TEST_F(RecibosDemo, VouchersAgreeWithTheirEntries) {
    struct Caso {
        QString tc, numero, cuenta;
        int filas;
    };
    // CB and PG fit in the twelve items and are padded to 12. CBCT has 15 rows and runs past one
    // page.
    const Caso casos[] = {{"CB", "00000001", "", 12}, {"CBCT", "00000002", "", 15}, {"PG", "00000001", "1001", 12}};
    // The items and copies come from the program's configuration, and the test relies on their
    // values below.
    const long items = objUtilidades().ValorEntero(Cfg(QStringLiteral("CobranzasItems")));
    const long copias = objUtilidades().ValorEntero(Cfg(QStringLiteral("CobranzasCopiasPorPagina")));
    ASSERT_EQ(items, 12);
    ASSERT_EQ(copias, 2);
    for (const Caso& c : casos) {
        const QString id = QStringLiteral("0002") + c.numero + QStringLiteral("X");
        // The voucher's entries under the alias a. The spaces on both sides let it go between
        // WHERE and a following AND.
        const QString asiento =
            QStringLiteral(" a.TC = '%1' AND a.SUCURSAL = '0002' AND a.NUMERO = '%2' AND a.LETRA = 'X' ")
                .arg(c.tc, c.numero);
        const QString aplicaciones =
            QStringLiteral(" FROM MV_APLICACION WHERE TC_PRINT = '%1' AND IDCOMPROBANTE_PRINT = '%2' ").arg(c.tc, id);
        // Sums the voucher's entries whose account has one of the given MedioDePago codes.
        const auto porMedio = [&](const QString& medios) {
            return kvtest::Scalar(
                QStringLiteral(
                    "SELECT COALESCE(SUM(a.IMPORTE), 0) FROM MV_ASIENTOS a JOIN MA_CUENTAS m ON m.Codigo = a.CUENTA "
                    "WHERE") +
                asiento + QStringLiteral("AND m.MedioDePago IN (") + medios + QLatin1Char(')'));
        };
        // Cash, cheque, debit and card entries, plus applications of other voucher types printed
        // on this voucher, as the credit notes were in the first test.
        const double medios = porMedio("'EF', 'CH', 'DB', 'TJ'").toDouble() +
                              kvtest::Scalar(QStringLiteral("SELECT COALESCE(SUM(IMPORTE), 0)") + aplicaciones +
                                             QStringLiteral("AND TC <> '%1'").arg(c.tc))
                                  .toDouble();
        // The distinct origin invoices of the voucher's applications. An invoice applied twice,
        // once by the voucher and once by a credit note, counts once.
        const QString origenes = QStringLiteral(
                                     "(SELECT DISTINCT TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, SUCURSAL_ORIGEN, "
                                     "NUMERO_ORIGEN, LETRA_ORIGEN, CUENTA") +
                                 aplicaciones + QStringLiteral(") o");
        // Sums the origin invoices' amounts from the sales and purchase voucher tables together.
        const QVariant cpte =
            kvtest::Scalar(QStringLiteral("SELECT SUM(v.Importe) FROM ") + origenes +
                           QStringLiteral(" JOIN (SELECT TC, IDCOMPROBANTE, Importe FROM V_MV_CPTE UNION ALL SELECT "
                                          "TC, IDCOMPROBANTE, IMPORTE FROM C_MV_CPTE) v"
                                          " ON v.TC = o.TCO_ORIGEN AND v.IDCOMPROBANTE = o.IDCOMPROBANTE_ORIGEN"));
        // A balance counts only when the origin key and the account both match.
        const QVariant saldo = kvtest::Scalar(
            QStringLiteral("SELECT SUM(s.SALDO) FROM ") + origenes +
            QStringLiteral(
                " JOIN VE_SALDOAPLICACION s ON s.TCO_ORIGEN = o.TCO_ORIGEN AND s.SUCURSAL_ORIGEN = o.SUCURSAL_ORIGEN"
                " AND s.NUMERO_ORIGEN = o.NUMERO_ORIGEN AND s.LETRA_ORIGEN = o.LETRA_ORIGEN AND s.CUENTA = o.CUENTA"));
        // Payment orders take PG_DESCUENTO and both receipt kinds take CB_DESCUENTO.
        const QVariant descuento = kvtest::Scalar(
            QStringLiteral("SELECT COALESCE(SUM(a.IMPORTE), 0) FROM MV_ASIENTOS a, TA_CUENTASIVA t WHERE") + asiento +
            (c.tc == "PG" ? QStringLiteral("AND a.CUENTA = t.PG_DESCUENTO")
                          : QStringLiteral("AND a.CUENTA = t.CB_DESCUENTO")));

        QStringList parametros;
        GeneraAuxiliarRecibo_PagoCobranza(c.tc, "0002", c.numero, "X", c.cuenta, parametros, copias, items);
        const std::string donde = c.tc.toStdString();
        EXPECT_EQ(Filas().size(), c.filas) << donde;
        EXPECT_EQ(Filas(QStringLiteral("2")).size(), c.filas) << donde;
        ASSERT_EQ(parametros.size(), 12) << donde;
        EXPECT_EQ(parametros[1], "Prm_ImporteCpte = '" + Pesos(cpte) + "'") << donde;
        // The applied amount is formatted with a point, as the routine writes it.
        EXPECT_EQ(parametros[2], "Prm_ImporteAplicado = '" +
                                     Pesos(kvtest::Scalar("SELECT SUM(IMPORTE)" + aplicaciones)).replace(',', '.') +
                                     "'")
            << donde;
        EXPECT_EQ(parametros[3], "Prm_ImporteSaldo = '" + Pesos(saldo) + "'") << donde;
        EXPECT_EQ(parametros[5], "Prm_ImporteMP = '" + Pesos(medios) + "'") << donde;
        EXPECT_EQ(parametros[6], "Prm_RetGanancias = '" + Pesos(porMedio("'RG'")) + "'") << donde;
        // RI entries plus RO entries whose account has no CTA_RET_OTRA_ setting equal to 'SU'.
        // Those RO entries with a 'SU' setting go to RetSUSS instead.
        EXPECT_EQ(parametros[7],
                  "Prm_RetIVA = '" +
                      Pesos(porMedio("'RI'").toDouble() +
                            kvtest::Scalar("SELECT COALESCE(SUM(a.IMPORTE), 0) FROM MV_ASIENTOS a JOIN MA_CUENTAS m ON "
                                           "m.Codigo = a.CUENTA LEFT JOIN TA_CONFIGURACION k "
                                           "ON k.Clave = 'CTA_RET_OTRA_' || a.CUENTA WHERE" +
                                           asiento + "AND m.MedioDePago = 'RO' AND COALESCE(k.Valor, '') <> 'SU'")
                                .toDouble()) +
                      "'")
            << donde;
        EXPECT_EQ(parametros[8], "Prm_RetIBrtos = '" + Pesos(porMedio("'RB'")) + "'") << donde;
        EXPECT_EQ(parametros[10], "Prm_DescuentosOtorgados = '" + Pesos(descuento) + "'") << donde;
        // For CB the amounts are also fixed as literals, so an error shared by the SQL and the
        // routine still shows.
        if (c.tc == "CB") {
            EXPECT_EQ(parametros[4], "Prm_ImporteEnLetras = 'Tres Mil Quinientos Quince Pesos'");
            EXPECT_EQ(parametros[5],
                      "Prm_ImporteMP = '3515,00'");  // 500 + 1200 + 800 + 600 + 294 + the credit note 121
            EXPECT_EQ(parametros[9], "Prm_RetSUSS = '20,00'");
        }
    }
    EXPECT_TRUE(uit::Shown().empty());
}

}  // namespace
