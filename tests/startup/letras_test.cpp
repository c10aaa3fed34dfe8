/*
 * Tests NumeroEnLetras, which writes the integer part of a number in Spanish words. It also tests
 * ImporteEnLetras, which adds the currency name and the cents as a fraction over 100. Values of a
 * million millions or more must throw VbError with kErrOverflow. Text with no number reads as
 * cero.
 */
#include "startup/letras.h"
#include "helpers.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// One is "un" even before mil or millones. 100 alone is cien, and it becomes ciento before more
// words. Millions above one are plural. Thousands of millions are written as mil millones, up to
// 999999999999. The fraction is dropped, so 0.5 and -0.5 give cero without menos.
TEST(NumeroEnLetras, Words) {
    struct Case {
        const char* numero;
        const char* letras;
    };
    const Case cases[] = {
        {"0", "cero"},
        {"1", "un"},
        {"11", "once"},
        {"15", "quince"},
        {"16", "dieciseis"},
        {"20", "veinte"},
        {"21", "veintiun"},
        {"31", "treinta y un"},
        {"100", "cien"},
        {"101", "ciento un"},
        {"115", "ciento quince"},
        {"999", "novecientos noventa y nueve"},
        {"1000", "mil"},
        {"1001", "mil un"},
        {"1100", "mil cien"},
        {"2000", "dos mil"},
        {"21000", "veintiun mil"},
        {"100000", "cien mil"},
        {"101000", "ciento un mil"},
        {"1000000", "un millón"},
        {"1000001", "un millón un"},
        {"1001000", "un millón un mil"},
        {"1500000", "un millón quinientos mil"},
        {"2000000", "dos millones"},
        {"21000000", "veintiun millones"},
        {"1000000000", "mil millones"},
        {"1500000000", "mil quinientos millones"},
        {"2001000000", "dos mil un millones"},
        {"999999999999",
         "novecientos noventa y nueve mil novecientos noventa y nueve millones novecientos noventa y nueve mil "
         "novecientos noventa y nueve"},
        {"-1234", "menos mil doscientos treinta y cuatro"},
        {"0.5", "cero"},
        {"-0.5", "cero"},
        {"", "cero"},
        {"abc", "cero"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumeroEnLetras(QString::fromUtf8(c.numero)), QString::fromUtf8(c.letras)) << c.numero;
}

TEST(NumeroEnLetras, BeyondTheTableIsAnError) {
    // The first value past the largest accepted, its negative and a longer value must each throw.
    // Reaching FAIL means no exception came.
    for (const char* n : {"1000000000000", "-1000000000000", "123456789012345"}) {
        try {
            NumeroEnLetras(QString::fromLatin1(n));
            FAIL() << n;
        } catch (const VbError& e) {
            // Besides the overflow number, the error must carry a description.
            EXPECT_EQ(e.number(), kErrOverflow);
            EXPECT_FALSE(e.description().isEmpty());
        }
    }
}

// Cents are two digits: 1234,5 gives 50/100 and 12,05 gives 05/100. A fraction that comes to no
// cents, as in 12,005 or 1234,00, drops the cents part, while a number with no separator reads con
// 00/100. A space between thousands is accepted, and the currency is trimmed or, when empty,
// leaves no double space. ancho 20 cuts the whole text, and ancho 40 pads the words before " con"
// to forty characters.
TEST(ImporteEnLetras, CommaDecimalLocale) {
    kvtest::LocaleScope locale(Regional::commaDecimal());
    struct Case {
        const char* importe;
        int ancho;
        const char* moneda;
        QString letras;
    };
    const Case cases[] = {
        {"1234,56", 0, "Pesos", "mil doscientos treinta y cuatro Pesos con 56/100"},
        {"1234,5", 0, "Pesos", "mil doscientos treinta y cuatro Pesos con 50/100"},
        {"12,05", 0, "Pesos", "doce Pesos con 05/100"},
        {"12,005", 0, "Pesos", "doce Pesos"},
        {"1234,00", 0, "Pesos", "mil doscientos treinta y cuatro Pesos"},
        {"1234", 0, "Pesos", "mil doscientos treinta y cuatro Pesos con 00/100"},
        {"1 234,75", 0, " Pesos ", "mil doscientos treinta y cuatro Pesos con 75/100"},
        {",50", 0, "Pesos", "cero Pesos con 50/100"},
        {"1234,56", 0, "", "mil doscientos treinta y cuatro con 56/100"},
        {"1234,56", 20, "Pesos", "mil doscientos trein"},
        {"1234", 40, "Pesos",
         QStringLiteral("mil doscientos treinta y cuatro Pesos").leftJustified(40) + " con 00/100"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImporteEnLetras(QString::fromLatin1(c.importe), c.ancho, QString::fromLatin1(c.moneda),
                                  QStringLiteral("Centavos")),
                  c.letras)
            << c.importe;
    // A value past NumeroEnLetras's range also throws through ImporteEnLetras.
    EXPECT_THROW(ImporteEnLetras(QStringLiteral("1000000000000,00"), 0, QStringLiteral("Pesos")), VbError);
}

TEST(ImporteEnLetras, PointDecimalLocale) {
    EXPECT_EQ(ImporteEnLetras(QStringLiteral("1234.56"), 0, QStringLiteral("Dólares")),
              QStringLiteral("mil doscientos treinta y cuatro Dólares con 56/100"));
    // Under the point locale a comma groups thousands, so "1,234" is read as 1234 and, lacking a
    // decimal point, gets con 00/100.
    EXPECT_EQ(ImporteEnLetras(QStringLiteral("1,234")), QStringLiteral("mil doscientos treinta y cuatro con 00/100"));
}

}  // namespace
