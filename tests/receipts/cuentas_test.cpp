// Ledger accounts by means of payment, on a database made from the schema.
#include "receipts/cuentas.h"
#include "outside/vb/seams.h"
#include "startup/helpers.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Each test gets a program folder connected to a database built from the schema, plus twelve
// ledger accounts whose codes, blanks and letter case exercise the lookups below.
struct Cuentas : ::testing::Test {
    kvtest::ProgramFolder folder;
    void SetUp() override {
        folder.connect();
        // The rows are chosen for edge cases: ' Caja ' comes back trimmed, 'ef' and 'rg' are in
        // small letters, 'DB ' has a trailing blank, and 4.1.01 has no means of payment. Only
        // 1.1.04 has TipoVista 'BC', and 3.1.0'1 holds an apostrophe, doubled here for SQL.
        objConexion().Ejecutar(QStringLiteral(
            "INSERT INTO MA_CUENTAS (Codigo, CodigoOpcional, Descripcion, MedioDePago, TipoVista) VALUES "
            "('1.1.01', 'CAJA', ' Caja ', 'EF', NULL),"
            "('1.1.02', 'CAJAUSD', 'Caja dólares', 'ef', NULL),"
            "('1.1.03', 'CHQ', 'Valores a depositar', 'CH', NULL),"
            "('1.1.04', 'BCO', 'Cheques propios Banco Uno', 'CH', 'BC'),"
            "('1.1.05', 'DEB', 'Débito Banco Uno', 'DB ', NULL),"
            "('1.1.06', 'VISA', 'Tarjeta Visa', 'TJ', NULL),"
            "('2.1.10', 'RIVA', 'Retención IVA', 'RI', NULL),"
            "('2.1.11', 'RGAN', 'Retención Ganancias', 'rg', NULL),"
            "('2.1.12', 'RIB', 'Retención IIBB', 'RB', NULL),"
            "('2.1.13', 'RSUSS', 'Retención SUSS', 'RO', NULL),"
            "('4.1.01', NULL, 'Ventas', NULL, NULL),"
            "('3.1.0''1', NULL, 'Cuenta D''Agostino', 'EF', NULL)"));
    }
};

TEST_F(Cuentas, LookupsByMeansOfPayment) {
    struct Caso {
        const char* medio;  // EF CH TJ BC DB
        // opcional is the alternative code tried first; cuenta is the in/out code, and
        // cuentaDespues is its expected value afterwards.
        QString opcional, cuenta;
        bool resultado;
        QString descripcion, cuentaDespues;
    };
    // These cases pin down output rules. An EF match found by its alternative code leaves cuenta
    // blank, while BC and DB write back the code found, trimmed (" 1.1.05 " becomes "1.1.05"). A
    // known account of the wrong kind returns false but still fills its description. An unknown EF
    // code clears the description, while an unknown CH code keeps it.
    const Caso casos[] = {
        {"EF", "", "1.1.01", true, "Caja", "1.1.01"},
        {"EF", "", "1.1.02", true, "Caja dólares", "1.1.02"},         // code in small letters
        {"EF", "", "2.1.11", true, "Retención Ganancias", "2.1.11"},  // retentions count as cash
        {"EF", "", "4.1.01", false, "Ventas", "4.1.01"},              // no means of payment
        {"EF", "CAJA", "", true, "Caja", ""},                         // by the alternative code
        {"EF", "1.1.01", "", true, "Caja", ""},                       // alternative code, then code
        {"EF", "CAJA", "   ", false, "", "   "},                      // a blank code: no second try
        {"EF", "", "9.9.99", false, "", "9.9.99"},
        {"EF", "", "3.1.0'1", true, "Cuenta D'Agostino", "3.1.0'1"},
        {"CH", "", "1.1.03", true, "Valores a depositar", "1.1.03"},
        {"CH", "CHQ", "", true, "Valores a depositar", ""},
        {"CH", "", "1.1.01", false, "Caja", "1.1.01"},
        {"CH", "", "9.9.99", false, "previa", "9.9.99"},  // not found: outputs kept
        {"TJ", "", "1.1.06", true, "Tarjeta Visa", "1.1.06"},
        {"TJ", "VISA", "", true, "Tarjeta Visa", ""},
        {"BC", "", "1.1.04", true, "Cheques propios Banco Uno", "1.1.04"},
        {"BC", "BCO", "", true, "Cheques propios Banco Uno", "1.1.04"},
        {"BC", "", "1.1.03", false, "Valores a depositar", "1.1.03"},          // a cheque account, no bank
        {"BC", "BCO", "9.9.99", true, "Cheques propios Banco Uno", "1.1.04"},  // alternative code first
        {"DB", "DEB", "", true, "Débito Banco Uno", "1.1.05"},                 // "DB " as the server compares it
        {"DB", "", " 1.1.05 ", true, "Débito Banco Uno", "1.1.05"},
        {"DB", "", "1.1.01", false, "Caja", "1.1.01"},
        {"DB", "", "", false, "previa", ""},
    };
    for (const Caso& c : casos) {
        const QString medio = QLatin1String(c.medio);
        // "previa" is preset so a case can tell an untouched description from one that was
        // cleared.
        QString descripcion = QStringLiteral("previa");
        QString cuenta = c.cuenta;
        bool r = false;
        if (medio == "EF") r = CuentaMedioPagoEfectivo(c.opcional, descripcion, cuenta);
        else if (medio == "CH") r = CuentaMedioPagoCheque(c.opcional, descripcion, cuenta);
        else if (medio == "TJ") r = CuentaMedioPagoTarjeta(c.opcional, descripcion, cuenta);
        else if (medio == "BC") r = CuentaBancoCheque(c.opcional, cuenta, descripcion);
        else r = CuentaMedioPagoDebito(c.opcional, cuenta, descripcion);
        const std::string donde =
            medio.toStdString() + " [" + c.opcional.toStdString() + "|" + c.cuenta.toStdString() + "]";
        EXPECT_EQ(r, c.resultado) << donde;
        EXPECT_EQ(descripcion, c.descripcion) << donde;
        EXPECT_EQ(cuenta, c.cuentaDespues) << donde;
    }
    EXPECT_TRUE(ui::testing::Shown().empty());
}

TEST_F(Cuentas, RetentionChecks) {
    using Check = QString (*)(const QString&);
    struct Caso {
        Check check;
        QString cuenta;
        QString esperado;
    };
    const Caso casos[] = {
        {ValidarCuentaRI, "2.1.10", "2.1.10"}, {ValidarCuentaRG, "2.1.10", ""},
        {ValidarCuentaRG, "2.1.11", "2.1.11"}, {ValidarCuentaRB, "2.1.12", "2.1.12"},
        {ValidarCuentaRO, "2.1.13", "2.1.13"}, {ValidarCuentaRO, "2.1.13 ", "2.1.13 "},
        {ValidarCuentaRI, "1.1.01", ""},       {ValidarCuentaRI, "2.1.10' OR '1'='1", ""},
    };
    for (const Caso& c : casos) EXPECT_EQ(c.check(c.cuenta), c.esperado) << c.cuenta.toStdString();
    // An empty code asks nothing of the database.
    objConexion().Cerrar();
    for (Check check : {ValidarCuentaRI, ValidarCuentaRG, ValidarCuentaRB, ValidarCuentaRO})
        EXPECT_EQ(check(QString()), QString());
}

TEST_F(Cuentas, RetentionAndDiscountAccountsOfReceiptsAndPaymentOrders) {
    struct Caso {
        bool conFila;
        bool cobranza;
        QString claveDescuento;
        QStringList esperado;
    };  // IVA, IB, Gan, Desc
    // The cases trace the fallbacks. For receipts, CB_RETIVA '   ' and CB_RETIB NULL give way to
    // CFI_RETPERC and CFI_RETIBTOS, and ' 2.1.11 ' is trimmed. For payment orders, PG_RETGAN ''
    // falls back to CFI_RETIGAN. With no row at all, the three taxes come back empty and the
    // discount is a single blank, unless the configuration key supplies it untrimmed.
    const Caso casos[] = {
        {false, true, "", {"", "", "", " "}},
        {false, false, "5.1.09", {"", "", "", "5.1.09"}},
        {true, true, "", {"2.1.10", "2.1.12", "2.1.11", "5.1.01"}},
        {true, false, "", {"2.2.10", "2.2.12", "2.2.11", " "}},
        {true, false, " 5.1.09 ", {"2.2.10", "2.2.12", "2.2.11", " 5.1.09 "}},
    };
    for (const Caso& c : casos) {
        ClsConexion& cn = objConexion();
        // Both tables are emptied so that no row or key from an earlier case leaks into the next
        // one.
        cn.Ejecutar(QStringLiteral("DELETE FROM TA_CUENTASIVA"));
        cn.Ejecutar(QStringLiteral("DELETE FROM TA_CONFIGURACION"));
        if (c.conFila)
            cn.Ejecutar(QStringLiteral(
                "INSERT INTO TA_CUENTASIVA (CB_RETIVA, CB_RETGAN, CB_RETIB, CB_DESCUENTO, PG_RETIVA, PG_RETGAN, "
                "PG_RETIB, "
                "PG_DESCUENTO, CFI_RETPERC, CFI_RETIGAN, CFI_RETIBTOS) VALUES "
                "('   ', ' 2.1.11 ', NULL, '5.1.01', '2.2.10', '', '2.2.12', NULL, '2.1.10', '2.2.11', '2.1.12')"));
        if (!c.claveDescuento.isEmpty()) kvtest::SetKey(QStringLiteral("CuentaDesCuentosObtenidos"), c.claveDescuento);
        // The "x" presets show that every output is overwritten, even when it becomes empty.
        QString iva = "x", ib = "x", gan = "x", desc = "x";
        ObtenerCuentasIVA(iva, ib, gan, desc, c.cobranza);
        EXPECT_EQ((QStringList{iva, ib, gan, desc}), c.esperado) << c.conFila << c.cobranza;
    }
    EXPECT_TRUE(ui::testing::Shown().empty());
}

TEST_F(Cuentas, TaxAccountErrorsGoToTheConnectionDialog) {
    // Dropping the table makes the query fail, sending the error to the connection dialog instead
    // of returning blank accounts.
    objConexion().Ejecutar(QStringLiteral("DROP TABLE TA_CUENTASIVA"));
    // The queued answer lets the box close without anyone; with the outputs still "x" afterwards,
    // a failed read is shown to change none of them.
    ui::testing::QueueAnswer(ui::vbAbort);
    QString iva = "x", ib = "x", gan = "x", desc = "x";
    ObtenerCuentasIVA(iva, ib, gan, desc, true);
    ASSERT_EQ(ui::testing::Shown().size(), 1u);
    EXPECT_TRUE(ui::testing::Shown()[0].title.contains(QStringLiteral("CuentaIVADF")));
    EXPECT_TRUE(ui::testing::Shown()[0].prompt.contains(QString::number(kErrSentenciaSql)));
    EXPECT_EQ((QStringList{iva, ib, gan, desc}), (QStringList{"x", "x", "x", "x"}));
}

}  // namespace
