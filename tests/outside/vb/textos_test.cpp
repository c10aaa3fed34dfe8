// The family's text comparisons and quoted literals.
#include "outside/vb/textos.h"

#include <gtest/gtest.h>

using namespace kv;

// IgualSinMayusculas ignores only letter case, so "RM  " against "rm" fails. MismoTexto also
// ignores trailing blanks, so "" equals "  ", but a leading blank (" RM") still makes the texts
// differ.
TEST(Textos, CaseOnlyComparisonsCountEveryBlankServerComparisonsIgnoreTrailingOnes) {
    struct Caso {
        const char* a;
        const char* b;
        bool sinMayusculas;
        bool mismoTexto;
    };
    const Caso casos[] = {
        {"rm", "RM", true, true},       {"RM  ", "rm", false, true}, {" RM", "RM", false, false},
        {"Ñandú", "ñANDÚ", true, true}, {"RM", "RMC", false, false}, {"", "  ", false, true},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(IgualSinMayusculas(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.sinMayusculas) << c.a;
        EXPECT_EQ(MismoTexto(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.mismoTexto) << c.a;
    }
    // The "Alguno" forms compare one text against each candidate in the list and succeed on the
    // first match.
    EXPECT_TRUE(IgualSinMayusculasAAlguno(QStringLiteral("pg"), {"OPG", "PG"}));
    EXPECT_FALSE(IgualSinMayusculasAAlguno(QStringLiteral("PG "), {"OPG", "PG"}));
    // A candidate padded with blanks on both sides still matches "PG", but a blank inside the
    // text, as in "P G", does not (next line).
    EXPECT_TRUE(MismoTextoQueAlguno(QStringLiteral(" pg  "), {"OPG", "PG"}));
    EXPECT_FALSE(MismoTextoQueAlguno(QStringLiteral("P G"), {"OPG", "PG"}));
}

// LiteralTexto wraps the text in single quotes and doubles each apostrophe inside it; a null
// string gives the two quotes alone.
TEST(Textos, LiteralsKeepApostrophesDoubled) {
    EXPECT_EQ(LiteralTexto(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    EXPECT_EQ(LiteralTexto(QString()), QStringLiteral("''"));
}
