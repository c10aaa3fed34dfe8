/*
 * Checks the SQL text builders and the engine adapter. AgregaCampoSentencia fills the global
 * gCampos with column and literal pairs. ArmaSentencia and ArmaValuesInsert turn that list into
 * INSERT or UPDATE text. AdaptaSQLMotor rewrites a statement for the engine named by a connection
 * string. Because gCampos is shared, each test starts a new list first, and the keep or erase flag
 * on the builders decides what the list holds for the next call.
 */
#include "startup/sentencias.h"
#include "helpers.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// The fixture connects the program folder, so a main connection exists for the engine check at the
// end.
struct Builders : ::testing::Test {
    kvtest::ProgramFolder folder{false};
    void SetUp() override { folder.connect(); }
    // Builds a two-pair row. The first call, with true, starts a new list and the second appends
    // to it. A "'" quote makes a quoted text literal, while "#" leaves the number bare.
    void Fila() {
        AgregaCampoSentencia(QStringLiteral("Codigo"), QStringLiteral("A1"), QStringLiteral("'"), true);
        AgregaCampoSentencia(QStringLiteral("Importe"), QStringLiteral("10"), QStringLiteral("#"), false);
    }
};

TEST_F(Builders, InsertAndUpdateTexts) {
    // An update turns the caller's condition into " WHERE " plus the condition, unless it already
    // begins with "WHERE", and writes the result back. Because the SET part ends in a blank, this
    // gives two spaces before WHERE. An insert leaves the condition as it was.
    struct Case {
        bool update;
        QString condicion;
        QString sentencia;
        QString condicionDespues;
    };
    const Case cases[] = {
        {false, QString(), "INSERT INTO T (Codigo,Importe) VALUES ('A1',10)", QString()},
        {true, "Id = 5", "UPDATE T SET Codigo = 'A1',Importe = 10  WHERE Id = 5", " WHERE Id = 5"},
        {true, "WHERE Id = 5", "UPDATE T SET Codigo = 'A1',Importe = 10 WHERE Id = 5", "WHERE Id = 5"},
        {true, "", "UPDATE T SET Codigo = 'A1',Importe = 10  WHERE ", " WHERE "},
    };
    for (const Case& c : cases) {
        Fila();
        QStringList lista{QString()};
        QString condicion = c.condicion;
        // The builder appends the sentence and then one empty string, so a list that holds one
        // empty item becomes three items.
        ArmaSentencia(gCampos, lista, QStringLiteral("T"), c.update, condicion, false);
        EXPECT_EQ(lista, (QStringList{QString(), c.sentencia, QString()}));
        EXPECT_EQ(condicion, c.condicionDespues);
    }
}

// A single pair is joined with no comma. Keep=true on the first call leaves the pair in place for
// the second call.
TEST_F(Builders, OnePairHasNoComma) {
    AgregaCampoSentencia(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("'"), true);
    QStringList lista{QString()};
    QString cond = QStringLiteral("Id = 1");
    ArmaSentencia(gCampos, lista, QStringLiteral("T"), false, cond, true);
    ArmaSentencia(gCampos, lista, QStringLiteral("T"), true, cond, false);
    EXPECT_EQ(lista, (QStringList{QString(), "INSERT INTO T (A) VALUES ('x')", QString(),
                                  "UPDATE T SET A = 'x'  WHERE Id = 1", QString()}));
    // Without keep the list is one empty pair.
    ASSERT_EQ(gCampos.size(), 1);
    EXPECT_TRUE(gCampos[0].columna.isEmpty() && gCampos[0].literal.isEmpty());
}

// Only a value that is exactly "null", in any case, becomes the Null keyword, so a leading blank
// stops it. Apostrophes are doubled and the result is wrapped: "''" becomes four quotes, then six
// with the wrapping pair.
TEST_F(Builders, NullAndQuotedLiterals) {
    struct Case {
        QString valor;
        QString literal;
    };
    const Case cases[] = {
        {"null", "Null"},     {"Null", "Null"},          {"NULL", "Null"},
        {" NULL", "' NULL'"}, {"O'Brien", "'O''Brien'"}, {"''", "''''''"},
    };
    // Each call passes true and starts a new list, so index 0 always holds the latest pair.
    for (const Case& c : cases) {
        QString valor = c.valor;
        AgregaCampoSentencia(QStringLiteral("A"), valor, QStringLiteral("'"), true);
        EXPECT_EQ(gCampos[0].literal, c.literal) << c.valor.toStdString();
        EXPECT_EQ(valor, c.valor);  // the caller's value stays whole
    }
}

TEST_F(Builders, ValuesInsertMatchesInsertAndErases) {
    Fila();
    QString texto = QStringLiteral("INSERT INTO T ");
    ArmaValuesInsert(texto, gCampos, false);
    EXPECT_EQ(texto, QStringLiteral("INSERT INTO T (Codigo,Importe) VALUES ('A1',10)"));
    // Erase=true builds into the cleared text and then empties gCampos.
    ArmaValuesInsert(texto = QString(), gCampos, true);
    EXPECT_TRUE(gCampos.isEmpty());
    // An erased list must be started again.
    try {
        AgregaCampoSentencia(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("'"), false);
        FAIL() << "no error";
    } catch (const VbError& e) { EXPECT_EQ(e.number(), kErrSubscript); }
}

TEST(Apostrofe, Contains) {
    EXPECT_TRUE(ContieneApostrofe(QStringLiteral("D'Agostino")));
    EXPECT_FALSE(ContieneApostrofe(QStringLiteral("Agostino")));
    EXPECT_FALSE(ContieneApostrofe(QString()));
}

// A rewrite only happens under the oracle string. LEN becomes LENGTH only when it is the whole
// text, so "LEN(" is kept. "TOP n" is cut out and " WHERE ROWNUM <=  n " is appended.
TEST(AdaptaSQL, OracleRewriteOnlyOnOracle) {
    const QString oracle = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=X;");
    const QString sqlite = QStringLiteral("Provider=SQLite;Data Source=/tmp/x.db;");
    struct Case {
        QString cadena;
        QString entrada;
        QString salida;
    };
    const Case cases[] = {
        {sqlite, "LEN", "LEN"},
        {sqlite, "select top 10 * from T", "select top 10 * from T"},
        {oracle, "len", "LENGTH"},
        {oracle, "LEN(", "LEN("},
        {oracle, "select top 10 * from V_MA_ARTICULOS", "select  *  from V_MA_ARTICULOS WHERE ROWNUM <=  10 "},
        {oracle, "SELECT TOP 5 * FROM T", "SELECT  *  FROM T WHERE ROWNUM <=  5 "},
        {oracle, "select * from T", "select * from T"},
        // The first "top" anywhere once "top " occurs.
        {oracle, "select stop top 3 * from T", "select s *  from T WHERE ROWNUM <=  top 3 "},
    };
    for (const Case& c : cases) EXPECT_EQ(AdaptaSQLMotor(c.entrada, c.cadena), c.salida) << c.entrada.toStdString();
    // A TOP query whose select list is not "*" raises kErrInvalidCall instead of being rewritten.
    try {
        AdaptaSQLMotor(QStringLiteral("select top 3 Codigo from T"), oracle);
        FAIL() << "no error";
    } catch (const VbError& e) { EXPECT_EQ(e.number(), kErrInvalidCall); }
}

// With no string given, the fixture's own connection decides, and it is not the oracle case.
TEST_F(Builders, MainConnectionIsNotOracle) { EXPECT_EQ(AdaptaSQLMotor(QStringLiteral("LEN")), QStringLiteral("LEN")); }

}  // namespace
