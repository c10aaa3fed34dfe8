// Texts of the receipt rows and report parameters, under a comma-decimal
// locale.
#include "outside/vb/seams.h"
#include "receipts/recibo_textos.h"
#include "startup/cargar_config.h"
#include "startup/helpers.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Each test runs under comma-decimal regional settings for the fixture's lifetime. SetUp empties
// gCantidadDecimales so the amounts start at the default two decimals; the parameter test sets "3"
// and clears it again itself.
struct Textos : ::testing::Test {
    kvtest::LocaleScope locale{Regional::commaDecimal()};
    void SetUp() override { gCantidadDecimales.clear(); }
};

// Parses dot-decimal text into a Moneda. A text that fails to parse is a test failure naming that
// text, and the default Moneda comes back.
Moneda M(const char* invariante) {
    Moneda m;
    EXPECT_TRUE(Moneda::parseInvariant(QLatin1String(invariante), m)) << invariante;
    return m;
}

TEST_F(Textos, AmountsAndDatesOfTheDatabase) {
    struct Caso {
        QVariant valor;
        Moneda esperado;
    };
    const Caso casos[] = {
        {QVariant(), Moneda()},
        {QVariant(1234.56), M("1234.56")},
        {QVariant(qlonglong(1500)), M("1500")},
        {QVariant(QStringLiteral("1234.5600")), M("1234.56")},  // a server's decimal text
        {QVariant(QStringLiteral("1.234,56")), M("1234.56")},   // the user's notation
        {QVariant(QStringLiteral(" ")), Moneda()},
    };
    // A null or blank field gives the empty Moneda. A double, an integer, a server's dot text with
    // trailing zeros and the user's "1.234,56" all give 1234.56. A word throws VbError.
    for (const Caso& c : casos) EXPECT_EQ(ImporteDeCampo(c.valor), c.esperado) << c.valor.toString().toStdString();
    EXPECT_THROW(ImporteDeCampo(QVariant(QStringLiteral("doce"))), VbError);

    // ISO dates come back as dd/MM/yyyy and keep a time when the text has one. A QDateTime at
    // midnight drops its time. Text that is no date passes unchanged, and null gives "".
    EXPECT_EQ(FechaDeCampo(QVariant(QStringLiteral("2026-03-05"))), "05/03/2026");
    EXPECT_EQ(FechaDeCampo(QVariant(QStringLiteral("2026-03-05 10:30:00"))), "05/03/2026 10:30:00");
    EXPECT_EQ(FechaDeCampo(QVariant(QDateTime(QDate(2026, 3, 5), QTime(0, 0)))), "05/03/2026");
    EXPECT_EQ(FechaDeCampo(QVariant(QStringLiteral("a la vista"))), "a la vista");
    EXPECT_EQ(FechaDeCampo(QVariant()), "");
}

TEST_F(Textos, MeansOfPaymentColumns) {
    struct Importe {
        const char* valor;
        const char* texto;
    };
    // Two decimals with a comma and no thousands separator. The halves 0.005 and 1234567.125 go to
    // the even cent (0,00 and 1234567,12).
    for (const Importe& c : {Importe{"1234.5", "1234,50"},
                             {"0", "0,00"},
                             {"-12.3", "-12,30"},
                             {"1500", "1500,00"},
                             {"0.005", "0,00"},
                             {"1234567.125", "1234567,12"}})
        EXPECT_EQ(ImporteMedioPago(M(c.valor)), QLatin1String(c.texto)) << c.valor;

    struct Cheque {
        QString numero, nota;
        bool incluir;
        QString texto;
    };
    // The number is upper-cased. With incluir and a non-blank note, the trimmed note loses its '-'
    // and '/' and is added in parentheses. A blank note, or incluir false, leaves the number
    // alone.
    const Cheque cheques[] = {
        {"ab-123", "", true, "AB-123"},
        {"ab-123", "  20-12345678/9 Sr. López  ", true, "AB-123 (20123456789 Sr. López)"},
        {"ab-123", "   ", true, "AB-123"},
        {"ab-123", "20-12345678-9", false, "AB-123"},
    };
    for (const Cheque& c : cheques)
        EXPECT_EQ(NumeroCheque(c.numero, c.nota, c.incluir), c.texto) << c.nota.toStdString();
}

TEST_F(Textos, ReportParametersAgreeWithTheTotalsToTheCent) {
    TotalesRecibo t;
    t.importeCpte = M("3500");
    t.importeAplicado = M("3000.5");
    t.saldo = M("499.5");
    t.mediosPago = M("1234.015");  // prints 1234,02: the words say 02/100 too
    t.retGanancias = M("120");
    t.retIVA = M("35.1");
    t.retOtras = M("4.9");
    t.retIBrutos = M("60.25");
    t.retSUSS = M("0");
    t.descuentos = M("10");
    // Index n-1 holds parameter n. Only ImporteAplicado prints with a dot. RetIVA adds retIVA and
    // retOtras: 35.1 + 4.9 = 40,00. The words spell mediosPago after the same rounding that prints
    // 1234,02. The concept's apostrophe stays as given.
    const QStringList esperado = {
        "Prm_ImporteCpte = '3500,00'",
        "Prm_ImporteAplicado = '3000.50'",
        "Prm_ImporteSaldo = '499,50'",
        "Prm_ImporteEnLetras = 'Mil Doscientos Treinta Y Cuatro Pesos Con 02/100'",
        "Prm_ImporteMP = '1234,02'",
        "Prm_RetGanancias = '120,00'",
        "Prm_RetIVA = '40,00'",
        "Prm_RetIBrtos = '60,25'",
        "Prm_RetSUSS = '0,00'",
        "Prm_DescuentosOtorgados = '10,00'",
        "Prm_Concepto = 'Pago a cuenta O'Higgins'",
    };
    for (int n = 1; n <= kParametrosRecibo; ++n)
        EXPECT_EQ(ParametroRecibo(n, t, QStringLiteral("Pago a cuenta O'Higgins")), esperado[n - 1]) << n;
    // A whole amount and the configured number of decimals.
    t.mediosPago = M("100");
    // A whole amount is spelled without a cents part.
    EXPECT_EQ(ParametroRecibo(4, t, QString()), "Prm_ImporteEnLetras = 'Cien Pesos'");
    // Three configured decimals widen ImporteAplicado to 3000.500.
    gCantidadDecimales = QStringLiteral("3");
    EXPECT_EQ(ParametroRecibo(2, t, QString()), "Prm_ImporteAplicado = '3000.500'");
    EXPECT_EQ(ImprimirImporte(M("10.0005")).valor, M("10"));  // half to even, as printed: 10,000
    // 10.0015 lies halfway between 10,001 and 10,002 and goes to the even 10,002. The value and
    // the text agree.
    EXPECT_EQ(ImprimirImporte(M("10.0015")).texto, "10,002");
    // Restores the default for later code. An empty Shown list proves that none of these calls
    // raised a dialog.
    gCantidadDecimales.clear();
    EXPECT_TRUE(ui::testing::Shown().empty());
}

TEST(ProperCase, FirstLetterOfEachWord) {
    // Each letter after whitespace (space, tab or newline) is upper-cased and the rest
    // lower-cased, accented letters included. Digits and '/' are kept, and a null string gives "".
    EXPECT_EQ(ProperCase(QStringLiteral("mil doscientos PESOS con 02/100")), "Mil Doscientos Pesos Con 02/100");
    EXPECT_EQ(ProperCase(QStringLiteral("  ñandú\tÁRBOL\nx")), "  Ñandú\tÁrbol\nX");
    EXPECT_EQ(ProperCase(QString()), "");
}

}  // namespace
