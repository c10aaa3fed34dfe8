/*
 * Tests the formatting helpers. FmtMoneda is run under the comma and point decimal locales and
 * with the configured count of decimals, and its errors must reach the dialog seam. FormatoHora
 * writes minutes as hours, and SeparadorDecimal follows the locale. LocaleScope sets a locale for
 * one test and restores the point one when it ends, and gCantidadDecimales is cleared by the test
 * that sets it.
 */
#include "startup/formato.h"
#include "helpers.h"
#include "outside/vb/seams.h"
#include "startup/cargar_config.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// One FmtMoneda case: the amount text, the decimals code, whether to group thousands, and the
// expected text.
struct Moneda_ {
    QString importe;
    int codigo;
    bool miles;
    QString esperado;
};

// Traces from the cases. A code above 0 is that many decimals, and 0 gives two. -2 rounds to a
// whole number with halves going to the even neighbour (0,5 to 0, 1,5 to 2, 2,5 to 2), as 1,125 to
// 1,12 and 1,375 to 1,38 also show. -3 returns the text unchanged. An empty amount formats as
// zero.
TEST(FmtMoneda, CommaDecimalLocale) {
    kvtest::LocaleScope locale(Regional::commaDecimal());
    const Moneda_ cases[] = {
        {"1234,567", 2, true, "1.234,57"}, {"1234,567", 2, false, "1234,57"},
        {"1234,5", -2, false, "1234"},     {"1234,5", 0, false, "1234,50"},
        {"1234.5", -3, false, "1234.5"},   {" x ", -3, false, " x "},
        {"0,5", -2, false, "0"},           {"1,5", -2, false, "2"},
        {"2,5", -2, false, "2"},           {"1,125", 2, false, "1,12"},
        {"1,375", 2, false, "1,38"},       {"-1234567,891", 1, true, "-1.234.567,9"},
        {"0,1", 6, false, "0,100000"},     {"", 2, false, "0,00"},
    };
    for (const Moneda_& c : cases)
        EXPECT_EQ(FmtMoneda(c.importe, c.codigo, c.miles), c.esperado) << c.importe.toStdString() << " " << c.codigo;
    // None of these inputs may open a dialog.
    EXPECT_TRUE(ui::testing::Shown().empty());
}

TEST(FmtMoneda, PointDecimalLocaleAndConfiguredCount) {
    const Moneda_ cases[] = {{"1234.567", 2, true, "1,234.57"}, {"1234.567", 0, false, "1234.57"}};
    for (const Moneda_& c : cases) EXPECT_EQ(FmtMoneda(c.importe, c.codigo, c.miles), c.esperado);
    struct Conf {
        QString cantidad;
        QString esperado;
    };
    // With code -1 the count comes from gCantidadDecimales: "3" gives three decimals, while "0", a
    // space or empty give two.
    const Conf conf[] = {{"3", "1.235"}, {"0", "1.23"}, {" ", "1.23"}, {"", "1.23"}};
    for (const Conf& c : conf) {
        gCantidadDecimales = c.cantidad;
        EXPECT_EQ(FmtMoneda(QStringLiteral("1.2346"), -1, false), c.esperado) << c.cantidad.toStdString();
    }
    gCantidadDecimales.clear();
}

TEST(FmtMoneda, ErrorsGoToTheDialogAndLeaveEmpty) {
    // The folder provides the temporary folder that the error log is written to.
    kvtest::ProgramFolder folder;  // the log goes to its temporary folder
    for (auto [importe, codigo] : {std::pair{QStringLiteral("abc"), 2}, std::pair{QStringLiteral("1.5"), -4}}) {
        ui::testing::Reset();
        // A non-numeric amount and a code of -4 each open one box whose title names FmtMoneda. The
        // queued Abort answers it, and the result is empty.
        ui::testing::QueueAnswer(ui::vbAbort);
        EXPECT_EQ(FmtMoneda(importe, codigo, false), QString());
        ASSERT_EQ(ui::testing::Shown().size(), 1u);
        EXPECT_TRUE(ui::testing::Shown()[0].title.contains(QStringLiteral("FmtMoneda")));
    }
}

struct Hora : ::testing::Test {
    kvtest::ProgramFolder folder{true};
    void SetUp() override { folder.connect(); }
};

// With no SeparadorHora, minutes become zero-padded hours, a colon and minutes. Fractional minutes
// are cut (74.5 gives 01:14), and hours beyond two digits are kept. "h" replaces the colon unless
// forzar is set. "." gives decimal hours (45 gives .75, 90 gives 1.50) and leaves both outputs at
// -1, unless forzar is set.
TEST_F(Hora, MinutesAsHours) {
    struct Case {
        QString separador;
        bool forzar;
        double minutos;
        QString texto;
        int horas;
        int resto;
    };
    const Case cases[] = {
        {"", false, 59, "00:59", 0, 59},     {"", false, 75, "01:15", 1, 15},   {"", false, 0, "00:00", 0, 0},
        {"", false, 6000, "100:00", 100, 0}, {"", false, 74.5, "01:14", 1, 14}, {"h", false, 75, "01h15", 1, 15},
        {"h", true, 75, "01:15", 1, 15},     {".", false, 45, ".75", -1, -1},   {".", false, 90, "1.50", -1, -1},
        {".", true, 90, "01:30", 1, 30},
    };
    for (const Case& c : cases) {
        // An empty separator in a case means the key is deleted, not stored empty.
        if (c.separador.isEmpty())
            objConexion().Ejecutar(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE Clave = 'SeparadorHora'"));
        else kvtest::SetKey(QStringLiteral("SeparadorHora"), c.separador);
        int32_t horas = -1, resto = -1;
        EXPECT_EQ(FormatoHora(c.minutos, horas, resto, c.forzar), c.texto) << c.minutos;
        EXPECT_EQ(horas, c.horas);
        EXPECT_EQ(resto, c.resto);
    }
    // Under a comma-decimal locale the "." separator still writes a point.
    kvtest::LocaleScope locale(Regional::commaDecimal());
    kvtest::SetKey(QStringLiteral("SeparadorHora"), QStringLiteral("."));
    int32_t h = 0, m = 0;
    EXPECT_EQ(FormatoHora(45, h, m), QStringLiteral(".75"));
}

// Outside a LocaleScope the tests run point-decimal.
TEST(SeparadorDecimal, FollowsTheLocale) {
    EXPECT_EQ(SeparadorDecimal(), QStringLiteral("."));
    kvtest::LocaleScope locale(Regional::commaDecimal());
    EXPECT_EQ(SeparadorDecimal(), QStringLiteral(","));
}

}  // namespace
