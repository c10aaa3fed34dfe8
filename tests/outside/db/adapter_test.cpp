// The connection manager and its SQL Server adapter, on a real SQLite
// database made from the project's schema.
#include "fixtures.h"
#include "limite_archivos.h"
#include "outside/db/conexion.h"
#include "outside/db/sql_adapter.h"
#include "outside/vb/seams.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kv;

namespace {
struct AdapterCase {
    const char* in;
    const char* out;
};
}  // namespace

// Each case runs sql::ToSqlite on the SQL Server text and compares both sides after simplified(),
// which trims the ends and collapses runs of whitespace. The blanks left where "with(nolock)",
// "dbo." or a comment were taken out therefore do not count. A TOP moves to a trailing LIMIT on
// its own SELECT, even inside a subquery. A text literal used as an unnamed result column gets
// COLLATE KV and an alias holding its text as written.
TEST(Adapter, RewritesSqlServerConstructs) {
    // Where COLLATE KV goes: text that is not a plain column gets it, whether a literal, a
    // function result, a concatenation, a subquery or a CASE. A bare column such as B or C is left
    // alone, and so is an existing COLLATE NOCASE or COLLATE KV. So are a row list like (A, B) IN,
    // VALUES lists, DEFAULT and CHECK clauses. Keywords inside quotes, such as 'top 5
    // with(nolock)', are never rewritten, and neither is a doubled quote like 'O''Brien top 3'.
    const AdapterCase cases[] = {
        {"SELECT * FROM T with(nolock) WHERE A = 1", "SELECT * FROM T   WHERE A = 1"},
        {"SELECT * FROM T WITH ( NOLOCK )", "SELECT * FROM T  "},
        {"select top 5 * from T order by A", "select * from T order by A LIMIT 5"},
        {"SELECT TOP 100 PERCENT A FROM T", "SELECT A FROM T"},
        {"SELECT A FROM (SELECT TOP 2 A FROM T ORDER BY A) X", "SELECT A FROM (SELECT A FROM T ORDER BY A LIMIT 2) X"},
        {"DELETE T WHERE A = 1", "DELETE FROM T WHERE A = 1"},
        {"DELETE FROM T", "DELETE FROM T"},
        {"SELECT @@IDENTITY", "SELECT last_insert_rowid()"},
        {"SELECT IsNull(A, 0) FROM T", "SELECT ifnull(A, 0) FROM T"},
        {"SELECT * FROM dbo.T", "SELECT * FROM T"},
        {"SELECT * FROM @Admin_v_ta_familias", "SELECT * FROM v_ta_familias"},
        {"SELECT * FROM @ADMIN_X", "SELECT * FROM X"},
        {"SELECT [Nro Cpte] FROM [Mi Tabla]", "SELECT \"Nro Cpte\" FROM \"Mi Tabla\""},
        {"SELECT 'top 5 with(nolock) [x] dbo.y' FROM T",
         "SELECT 'top 5 with(nolock) [x] dbo.y' COLLATE KV AS \"'top 5 with(nolock) [x] dbo.y'\" FROM T"},
        {"SELECT 'O''Brien top 3' FROM T", "SELECT 'O''Brien top 3' COLLATE KV AS \"'O''Brien top 3'\" FROM T"},
        // Comments are passed over as the server reads them.
        {"SELECT /* it's */ 'dbo.x', '[y]' FROM dbo.T",
         "SELECT 'dbo.x' COLLATE KV AS \"'dbo.x'\", '[y]' COLLATE KV AS \"'[y]'\" FROM T"},
        // Texts that are no column compare as the server compares them; a
        // column keeps its own collation, and so does an explicit one.
        {"SELECT * FROM T WHERE LTRIM(RTRIM(A)) = '1001 ' AND B = 'x' AND 'y' = C AND N IN ('1', '2')",
         "SELECT * FROM T WHERE LTRIM(RTRIM(A) COLLATE KV) COLLATE KV = '1001 ' COLLATE KV AND B = 'x' AND 'y' = C "
         "AND N IN ('1', '2')"},
        {"SELECT * FROM T WHERE A || B IN ('x') AND (SELECT MAX(C) FROM U) NOT IN ('y') AND D BETWEEN 'a' AND 'b'",
         "SELECT * FROM T WHERE A || B COLLATE KV IN ('x') AND (SELECT MAX(C) FROM U) COLLATE KV NOT IN ('y') AND D "
         "BETWEEN 'a' AND 'b'"},
        {"SELECT CASE A WHEN 'x' THEN 'y' END Z FROM T ORDER BY UPPER(A) COLLATE NOCASE, 'a' || B",
         "SELECT CASE A WHEN 'x' COLLATE KV THEN 'y' COLLATE KV END COLLATE KV Z FROM T ORDER BY UPPER(A) COLLATE "
         "NOCASE, 'a' COLLATE KV || B COLLATE KV"},
        {"SELECT * FROM T WHERE (A, B) IN (SELECT C, D FROM U) AND UPPER(A) LIKE 'x%'",
         "SELECT * FROM T WHERE (A, B) IN (SELECT C, D FROM U) AND UPPER(A) COLLATE KV LIKE 'x%'"},
        {"SELECT (SELECT TOP 1 UPPER(A) FROM T) FROM U",
         "SELECT (SELECT UPPER(A) COLLATE KV AS \"UPPER(A)\" FROM T LIMIT 1) AS \"(SELECT UPPER(A) FROM T LIMIT 1)\" "
         "FROM U"},
        {"INSERT INTO T VALUES ('a', 1), ('b', 2)", "INSERT INTO T VALUES ('a', 1), ('b', 2)"},
        {"UPDATE T SET A = 'x' WHERE B > 'y' COLLATE KV", "UPDATE T SET A = 'x' WHERE B > 'y' COLLATE KV"},
        {"CREATE TABLE X (A VARCHAR(3) DEFAULT 'x' CHECK (A IN ('x', 'y')))",
         "CREATE TABLE X (A VARCHAR(3) DEFAULT 'x' CHECK (A IN ('x', 'y')))"},
        {"SELECT A FROM T -- the family's\rWHERE B = 'dbo.x'", "SELECT A FROM T WHERE B = 'dbo.x'"},
        {"SELECT A /* open", "SELECT A"},
    };
    // Streaming c.in names the failing case in the message; simplified() is applied to both sides,
    // so the expected texts may be written with single spaces.
    for (const AdapterCase& c : cases)
        EXPECT_EQ(sql::ToSqlite(QString::fromUtf8(c.in)).simplified(), QString::fromUtf8(c.out).simplified()) << c.in;
}

// Two splitters are checked. SplitScript reads a transaction script as lines ended by CR and drops
// empty lines. SplitStatements cuts only at ";" that stands outside literals, quoted names,
// brackets, comments and a trigger's BEGIN ... END.
TEST(Adapter, SplitsScriptsOutsideLiterals) {
    // A transaction script is a list, one statement per line.
    QStringList s = sql::SplitScript(QStringLiteral("\r\rINSERT INTO T VALUES ('a;b\rc')\rUPDATE T SET A = 1\r"));
    // The leading "\r\r" and the trailing "\r" give no empty statements, so two remain. The CR and
    // the ";" inside 'a;b\rc' belong to the literal and split nothing.
    ASSERT_EQ(s.size(), 2);
    EXPECT_EQ(s[0], QStringLiteral("INSERT INTO T VALUES ('a;b\rc')"));
    // Only CR breaks a script line. A LF keeps INSERT ... SELECT as one statement.
    EXPECT_EQ(sql::SplitScript(QStringLiteral("INSERT INTO T (A)\nSELECT B FROM U")).size(), 1);
    EXPECT_EQ(sql::SplitScript(QStringLiteral("UPDATE T SET A = 1 /* it's\r */\rDELETE FROM T")).size(), 2);
    // Any other text: a statement is one whatever its line breaks; ";" ends it.
    struct Caso {
        // The text handed to SplitStatements.
        const char* texto;
        // How many statements it must yield. " ;\n; " gives 0 because statements made only of
        // blanks are dropped.
        int cuantas;
    } casos[] = {
        {"UPDATE T\nSET A = 'x'\nWHERE B = 1", 1},
        {"CREATE VIEW V AS\n  SELECT A FROM T UNION ALL\n  SELECT A FROM U", 1},
        {"INSERT INTO T (A)\nSELECT B FROM U", 1},
        {"INSERT INTO T VALUES ('a;\nb'); DELETE FROM [x;y]; UPDATE \"p;q\" SET A = 1;", 3},
        {"-- the family's tables\nCREATE TABLE A (X INT, -- it's x\n Y INT);\n-- end\n", 1},
        {"SELECT 1 /* it's; not the end */ ; SELECT 2", 2},
        {"CREATE TRIGGER G AFTER INSERT ON T BEGIN\n UPDATE U SET N = N + 1;\n DELETE FROM W;\nEND;\nSELECT 1", 2},
        {" ;\n; ", 0},
    };
    // In the cases, the ";" inside 'a;\nb', [x;y], "p;q" and the block comment do not split. The
    // trigger's inner semicolons stay inside its BEGIN ... END, so that case gives 2.
    for (const Caso& c : casos)
        EXPECT_EQ(sql::SplitStatements(QString::fromUtf8(c.texto)).size(), c.cuantas) << c.texto;
    // Line comments are removed, including one whose text has an apostrophe. The LF that ended "--
    // it's x" stays, and the final ";" is not part of the statement.
    s = sql::SplitStatements(QStringLiteral("-- the family's tables\nCREATE TABLE A (X INT, -- it's x\n Y INT);"));
    // value(0) gives an empty QString when the list is empty, so a wrong split fails this
    // comparison instead of indexing out of range.
    EXPECT_EQ(s.value(0), QStringLiteral("CREATE TABLE A (X INT, \n Y INT)"));
}

// Fixture for the tests on the embedded engine: each test gets a program folder, connects to it,
// and has a table T whose A column uses the KV collation.
class ConexionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The connection must exist before the CREATE TABLE below runs through it.
        pf.connect();
        cn().Ejecutar(QStringLiteral(
            "CREATE TABLE T (Id INTEGER PRIMARY KEY AUTOINCREMENT, A VARCHAR(20) COLLATE KV, F DATETIME, N NUMERIC)"));
    }
    // The fixture holds no connection of its own; every call goes to the ClsConexion reference
    // that objConexion() returns.
    static ClsConexion& cn() { return objConexion(); }
    QString one(const QString& sql) {
        RecordsetPtr rs;
        cn().AbrirRecordset(sql, rs);
        return rs->BOF() ? QStringLiteral("<none>") : ValorTexto(rs->Field(0));
    }
    // pf.dbFile() and pf.path() let tests reach the database file and folder directly, outside the
    // connection.
    kvtest::ProgramFolder pf;
};

// Each statement is written in SQL Server forms and must run on SQLite through Ejecutar and
// AbrirRecordset, which adapt it first.
TEST_F(ConexionTest, RunsTheFamilysTextOnSqlite) {
    cn().Ejecutar(QStringLiteral("INSERT INTO dbo.T (A, F, N) VALUES ('uno', '2024-03-05 14:07:00', 1)"));
    // The first row in the AUTOINCREMENT table gets Id 1, and @@IDENTITY becomes
    // last_insert_rowid().
    EXPECT_EQ(one(QStringLiteral("SELECT @@IDENTITY")), QStringLiteral("1"));
    // The bracketed name [T] becomes "T". The two trailing blanks in 'dos  ' matter for the Len
    // check below.
    cn().Ejecutar(QStringLiteral("INSERT INTO [T] (A, F, N) VALUES ('dos  ', '2024-03-06', NULL)"));
    // With the default empty PrefijoAdmin, @Admin_T is just T; this row gets Id 3.
    cn().Ejecutar(QStringLiteral("INSERT INTO @Admin_T (A) VALUES ('14:07')"));
    // TOP 1 with ORDER BY Id DESC returns the newest row, Id 3, holding '14:07'. The with(nolock)
    // hint is dropped.
    EXPECT_EQ(one(QStringLiteral("SELECT TOP 1 A FROM T with(nolock) ORDER BY Id DESC")), QStringLiteral("14:07"));
    // 'dos  ' has five characters but Len gives 3, so trailing blanks are not counted.
    EXPECT_EQ(one(QStringLiteral("SELECT Len(A) FROM T WHERE Id = 2")), QStringLiteral("3"));
    EXPECT_EQ(one(QStringLiteral("SELECT IsNull(N, 7) FROM T WHERE Id = 2")), QStringLiteral("7"));
    // The date part of '2024-03-05 14:07:00' is kept and the time is dropped.
    EXPECT_EQ(one(QStringLiteral("SELECT dbo.FN_SOLO_FECHA(F) FROM T WHERE Id = 1")), QStringLiteral("2024-03-05"));
    // 19 is the length of a date and time written as F is above: ten for the date, one blank,
    // eight for the time.
    EXPECT_EQ(one(QStringLiteral("SELECT Len(CONVERT_ME) FROM (SELECT getDate() AS CONVERT_ME) X")),
              QStringLiteral("19"));
    // DELETE without FROM is accepted; removing Id 3 leaves 2 of the 3 rows.
    cn().Ejecutar(QStringLiteral("DELETE T WHERE Id = 3"));
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM T")), QStringLiteral("2"));
}

TEST_F(ConexionTest, AStatementRunsAsOneWhateverItsLineBreaks) {
    // Two statements joined by ";\n" in one call must both run; the later lookups of Id 1 and Id 2
    // depend on it.
    cn().Ejecutar(QStringLiteral("INSERT INTO T (Id, A) VALUES (1, 'uno');\nINSERT INTO T (Id, A) VALUES (2, 'dos')"));
    // Ejecutar returns the number of rows the statement changed; only Id 1 matches, so a statement
    // split at its line breaks would not give 1.
    EXPECT_EQ(cn().Ejecutar(QStringLiteral("UPDATE T\nSET A = 'x'\nWHERE Id = 1")), 1);
    EXPECT_EQ(one(QStringLiteral("SELECT A FROM T WHERE Id = 1")), QStringLiteral("x"));
    EXPECT_EQ(one(QStringLiteral("SELECT A FROM T WHERE Id = 2")), QStringLiteral("dos"));
    // The view's text mixes LF, CRLF, a block comment with an apostrophe, "dbo." and a line
    // comment ended by a bare CR. It must still reach the engine as one CREATE VIEW.
    cn().Ejecutar(
        QStringLiteral("CREATE VIEW VT AS\n  SELECT A FROM T WHERE Id = 1 UNION ALL\r\n  SELECT A /* it's */ FROM "
                       "dbo.T -- the rest\rWHERE Id = 2"));
    // 2 shows both branches of the UNION ALL survived, including the WHERE that follows the
    // CR-ended comment.
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM VT")), QStringLiteral("2"));
    // A transaction script is still a list of lines.
    cn().Ejecutar(QStringLiteral(
        "BEGIN TRANSACTION \r\r\rUPDATE T SET A = 'a' WHERE Id = 1\rUPDATE T SET A = 'b' WHERE Id = 2\r"));
    // The script above opens the transaction and runs its lines; it is only committed here.
    cn().Ejecutar(QStringLiteral("COMMIT TRANSACTION"));
    // 'ab' appears only if both updated lines ran, each on its own Id, in the order of the Ids.
    EXPECT_EQ(one(QStringLiteral("SELECT GROUP_CONCAT(A, '') FROM (SELECT A FROM T ORDER BY Id)")),
              QStringLiteral("ab"));
}

// Column A has COLLATE KV. 'U' equals 'u ' because case and trailing blanks are ignored, but not
// 'ü' because accents count.
TEST_F(ConexionTest, ComparesTextAsTheServer) {
    cn().Ejecutar(QStringLiteral("INSERT INTO T (A) VALUES ('U')"));
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM T WHERE A = 'u '")), QStringLiteral("1"));
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM T WHERE A = 'ü'")), QStringLiteral("0"));
    // Case and trailing blanks are ignored for letters beyond ASCII too, so Ñandú with two blanks
    // equals ñANDÚ.
    EXPECT_EQ(sql::CompareText(QStringLiteral("Ñandú  "), QStringLiteral("ñANDÚ")), 0);
    // After case is set aside, "c" against "D" decides, giving a negative result.
    EXPECT_LT(sql::CompareText(QStringLiteral("abc"), QStringLiteral("ABD")), 0);
    // Letters beyond ASCII after a common part, and where the two differ.
    struct Caso {
        // The two texts compared, as UTF-8.
        const char *a, *b;
        // The sign CompareText must give. "ñu" sorts after "nu", "aé" after "aè", and a text sorts
        // before a longer one that starts with it, as "zé" before "zéa".
        int signo;
    } casos[] = {{"Artículo 5", "ARTÍCULO 5 ", 0},
                 {"Artículo 5", "Artículo 6", -1},
                 {"camión", "CAMIÓN", 0},
                 {"añb", "aÑc", -1},
                 {"ñu", "nu", 1},
                 {"aé", "aè", 1},
                 {"Aé", "aÉz", -1},
                 {"zé", "zéa", -1}};
    // Each pair is checked in both orders.
    for (const Caso& c : casos) {
        const int r = sql::CompareText(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        // (r > 0) - (r < 0) reduces any result to -1, 0 or 1; r = 7 gives 1, r = -3 gives -1.
        EXPECT_EQ((r > 0) - (r < 0), c.signo) << c.a << " / " << c.b;
        // The swapped call must give exactly -r, not merely the opposite sign.
        EXPECT_EQ(sql::CompareText(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), -r) << c.a << " / " << c.b;
    }
}

// Every text compares as on the server, whatever the operand: a column, a
// function's result, a concatenation, a literal, a CASE; in comparisons, IN,
// BETWEEN, CASE ... WHEN, ORDER BY, GROUP BY and DISTINCT. Numbers and dates
// compare as before, and result columns keep their names.
TEST(TextoComoServidor, EveryTextComparesAsTheServer) {
    // The cases rely on rows already present before the inserts below, such as code 1001 in
    // VT_PROVEEDORES and the rows of V_MV_STOCK.
    kvtest::ProgramFolder pf(true);
    pf.connect();
    ClsConexion& cn = objConexion();
    // The four new codes all sort above '2'. 'beta' and 'BETA  ' differ only in case and trailing
    // blanks, so under the server's rules they are one value; the ORDER BY, DISTINCT and GROUP BY
    // cases rely on that.
    cn.Ejecutar(
        QStringLiteral("INSERT INTO VT_PROVEEDORES (CODIGO, RAZON_SOCIAL) VALUES ('2001', 'beta'), "
                       "('2002', 'Gamma '), ('2003', 'ALFA'), ('2004', 'BETA  ')"));
    // Same as the fixture's one(), over the local connection.
    auto uno = [&](const QString& sql) {
        RecordsetPtr rs;
        cn.AbrirRecordset(sql, rs);
        return rs->BOF() ? QStringLiteral("<none>") : ValorTexto(rs->Field(0));
    };
    const QString codigo = QStringLiteral("SELECT CODIGO FROM VT_PROVEEDORES WHERE ");
    const QString cuantos = QStringLiteral("SELECT COUNT(*) FROM VT_PROVEEDORES WHERE ");
    // Restricts a query to the four rows inserted here, whose codes are the only ones above '2'.
    const QString nuevos = QStringLiteral(" FROM VT_PROVEEDORES WHERE CODIGO > '2'");
    // Worked example: ORDER BY LTRIM(RAZON_SOCIAL), CODIGO gives ALFA (2003), then the beta/BETA
    // tie broken by code (2001, 2004), then Gamma (2002). DESC reverses the names but keeps codes
    // ascending within the tie: 2002, 2001, 2004, 2003. DISTINCT RTRIM and GROUP BY LOWER each
    // give 3 because beta and BETA merge.
    struct Caso {
        QString sql, resultado;
    } casos[] = {
        {codigo + "CODIGO = '1001 '", "1001"},
        {codigo + "LTRIM(RTRIM(CODIGO)) = '1001 '", "1001"},
        {codigo + "UPPER(RAZON_SOCIAL) = 'aceros del plata s.r.l.'", "1001"},
        {codigo + "'ACEROS DEL PLATA S.R.L.  ' = LOWER(RAZON_SOCIAL)", "1001"},
        {codigo + "CODIGO || '-' || LOCALIDAD = '1001-AVELLANEDA'", "1001"},
        {codigo + "'1001-avellaneda' = CODIGO || '-' || LOCALIDAD", "1001"},
        {codigo + "SUBSTR(RAZON_SOCIAL, 1, 6) = 'ACEROS'", "1001"},
        {codigo + "UPPER(LOCALIDAD) IN ('avellaneda', 'nada')", "1001"},
        {codigo + "CODIGO = '1001' AND UPPER(LOCALIDAD) NOT IN ('avellaneda ', 'nada')", "<none>"},
        {codigo + "UPPER(RAZON_SOCIAL) BETWEEN 'aceros' AND 'aceros z'", "1001"},
        {codigo + "RTRIM(LOCALIDAD) = UPPER(LOCALIDAD) AND CODIGO = '1001'", "1001"},
        {"SELECT CASE UPPER(LOCALIDAD) WHEN 'avellaneda' THEN 'sí' ELSE 'no' END FROM VT_PROVEEDORES WHERE CODIGO = "
         "'1001'",
         "sí"},
        {"SELECT CASE WHEN LTRIM(LOCALIDAD) = 'AVELLANEDA' THEN 'sí' ELSE 'no' END = 'SÍ ' FROM VT_PROVEEDORES "
         "WHERE CODIGO = '1001'",
         "1"},
        {cuantos + "UPPER(RAZON_SOCIAL) < 'b' AND CODIGO < '2'", "1"},
        {cuantos + "RTRIM(CODIGO) <> '1001 ' AND CODIGO < '2'", "9"},
        {cuantos + "LOWER(RAZON_SOCIAL) > 'ALFA' AND LOWER(RAZON_SOCIAL) <= 'BETA' AND CODIGO > '2'", "2"},
        {"SELECT GROUP_CONCAT(CODIGO, ',') FROM (SELECT CODIGO" + nuevos + " ORDER BY LTRIM(RAZON_SOCIAL), CODIGO)",
         "2003,2001,2004,2002"},
        {"SELECT GROUP_CONCAT(CODIGO, ',') FROM (SELECT CODIGO" + nuevos + " ORDER BY '' || RAZON_SOCIAL DESC, CODIGO)",
         "2002,2001,2004,2003"},
        {"SELECT COUNT(*) FROM (SELECT DISTINCT RTRIM(RAZON_SOCIAL)" + nuevos + ")", "3"},
        {"SELECT COUNT(*) FROM (SELECT LOWER(RAZON_SOCIAL), COUNT(*)" + nuevos + " GROUP BY LOWER(RAZON_SOCIAL))", "3"},
        // Numbers stay numbers.
        {cuantos + "CAST(CODIGO AS INTEGER) > '999' AND CODIGO < '2'", "10"},
        {cuantos + "Dada_De_Baja = '0' AND CODIGO < '2'", "10"},
        {"SELECT GROUP_CONCAT(X, ',') FROM (SELECT X FROM (SELECT 10 AS X UNION ALL SELECT 9 UNION ALL SELECT 100) "
         "ORDER BY IFNULL(X, 0))",
         "9,10,100"},
    };
    // The cases on numbers must keep numeric meaning. ORDER BY IFNULL(X, 0) gives 9,10,100, while
    // text order would give 10,100,9.
    for (const Caso& c : casos) EXPECT_EQ(uno(c.sql), c.resultado) << c.sql.toStdString();

    // Dates and numbers give what SQLite gives on its own.
    QSqlDatabase db = cn.Db();
    // Each query runs twice: adapted through uno and raw through QSqlQuery on the same database.
    // The two results must be equal, so the adapter leaves dates and numbers as SQLite reads them.
    const QString fechas[] = {
        "SELECT COUNT(*) FROM V_MV_STOCK WHERE FECHA >= '2026-03-01' AND FECHA < '2026-04-01'",
        "SELECT COUNT(*) FROM V_MV_STOCK WHERE fn_solo_fecha(FECHA) BETWEEN '2026-03-01' AND '2026-03-31'",
        "SELECT COUNT(*) FROM V_MV_STOCK WHERE SUBSTR(FECHA, 1, 7) = '2026-03'",
        "SELECT GROUP_CONCAT(CANTIDAD, ',') FROM (SELECT CANTIDAD FROM V_MV_STOCK ORDER BY IFNULL(CANTIDAD, 0), ROWID)",
        "SELECT COUNT(*) FROM V_MV_STOCK WHERE CANTIDAD * 1 > '5'",
    };
    for (const QString& sql : fechas) {
        QSqlQuery q(db);
        // If the raw query fails, the comparison below would mean nothing, so the loop stops here.
        ASSERT_TRUE(q.exec(sql) && q.next()) << sql.toStdString();
        EXPECT_EQ(uno(sql), ValorTexto(q.value(0))) << sql.toStdString();
    }
    // An index on a date column still serves a range of dates.
    QSqlQuery plan = cn.Consulta(QStringLiteral(
        "EXPLAIN QUERY PLAN SELECT * FROM V_MV_STOCK WHERE FECHA >= '2026-03-01' AND FECHA < '2026-04-01'"));
    // In SQLite's EXPLAIN QUERY PLAN output, column 3 is the detail text that names the index
    // used. The adapted range on FECHA must still let SQLite choose IX_STOCK_FECHA.
    ASSERT_TRUE(plan.next());
    EXPECT_TRUE(plan.value(3).toString().contains(QStringLiteral("IX_STOCK_FECHA")))
        << plan.value(3).toString().toStdString();

    // Result columns keep their names.
    RecordsetPtr rs;
    // Unnamed result columns whose text is adapted get an alias equal to their text as written.
    // The explicit alias C stays as given.
    cn.AbrirRecordset(QStringLiteral("SELECT UPPER(RAZON_SOCIAL), 'x', CODIGO || '-', LOWER(CODIGO) AS C, "
                                     "CASE WHEN CODIGO = '1' THEN 'a' END FROM VT_PROVEEDORES"),
                      rs);
    const QStringList nombres = {"UPPER(RAZON_SOCIAL)", "'x'", "CODIGO || '-'", "C",
                                 "CASE WHEN CODIGO = '1' THEN 'a' END"};
    // Field count and names are both checked, so an extra alias column or a renamed one fails.
    ASSERT_EQ(rs->FieldCount(), nombres.size());
    for (int i = 0; i < rs->FieldCount(); ++i) EXPECT_EQ(rs->FieldName(i), nombres[i]);
}

// Case is ignored for letters beyond ASCII, such as Ñ and É, but accents still count. "_" matches
// exactly one character. An ESCAPE character makes the next "%" or "_" literal, even when the
// escape is "%" itself, and an escape at the end of a pattern matches nothing. Any NULL operand,
// ESCAPE included, gives NULL, which one() reads as an empty text.
TEST_F(ConexionTest, LikeIgnoresCaseForEveryLetterWithSqlitesEscapeRules) {
    struct Caso {
        const char* expresion;
        const char* resultado;
    } casos[] = {
        {"'Cementos Ñandú S.A.' LIKE '%ñandú%'", "1"},
        {"'Eléctrica Sur S.A.' LIKE 'eléctrica%'", "1"},
        {"'ÁRBOL' LIKE 'árbol'", "1"},
        {"'Eléctrica' LIKE 'electrica%'", "0"},  // accents count, as on the server
        {"'abc' LIKE 'a_c'", "1"},
        {"'ac' LIKE 'a_c'", "0"},
        {"'a%c' LIKE 'a!%c' ESCAPE '!'", "1"},
        {"'abc' LIKE 'a!%c' ESCAPE '!'", "0"},
        {"'a_c' LIKE 'a!_c' ESCAPE '!'", "1"},
        {"'axc' LIKE 'a!_c' ESCAPE '!'", "0"},
        {"'50%' LIKE '50%%' ESCAPE '%'", "1"},  // an escape "%" is no wildcard
        {"'500' LIKE '50%%' ESCAPE '%'", "0"},
        {"'ab' LIKE 'ab!' ESCAPE '!'", "0"},  // an escape at the end matches nothing
        {"'Ñ!x' LIKE 'ñ!!X' ESCAPE '!'", "1"},
        {"'abcabd' LIKE '%ab_'", "1"},
        {"'' LIKE '%'", "1"},
        {"NULL LIKE '%'", ""},
        {"'a' LIKE NULL", ""},
        {"'a' LIKE 'a' ESCAPE NULL", ""},
    };
    // Each expression is run as a bare SELECT through the adapting connection.
    for (const Caso& c : casos)
        EXPECT_EQ(one(QStringLiteral("SELECT %1").arg(QString::fromUtf8(c.expresion))), QString::fromUtf8(c.resultado))
            << c.expresion;
    // SQLite's own errors.
    QSqlQuery q(cn().Db());
    // A raw QSqlQuery bypasses the adapter, so the error for a two-character ESCAPE must be
    // SQLite's own message.
    EXPECT_FALSE(q.exec(QStringLiteral("SELECT 'a' LIKE 'a' ESCAPE 'ab'")));
    EXPECT_TRUE(q.lastError().text().contains(QStringLiteral("ESCAPE expression must be a single character")))
        << q.lastError().text().toStdString();
    // Through a column with the server's collation, in a WHERE.
    cn().Ejecutar(QStringLiteral("INSERT INTO T (A) VALUES ('Cañería ÑANDÚ'), ('otra')"));
    // Through A's KV collation in a WHERE, '%ñandú' matches the stored 'Cañería ÑANDÚ' at its end,
    // whatever the case.
    EXPECT_EQ(one(QStringLiteral("SELECT A FROM T WHERE A LIKE '%ñandú'")), QStringLiteral("Cañería ÑANDÚ"));
}

// The script's first line inserts Id 2. The second reuses Id 1, already present, so the script
// must throw.
TEST_F(ConexionTest, TransactionScriptRollsBackOnFirstFailure) {
    cn().Ejecutar(QStringLiteral("INSERT INTO T (Id, A) VALUES (1, 'x')"));
    QString script = QStringLiteral(
        "BEGIN TRANSACTION \r\r\rINSERT INTO T (Id, A) VALUES (2, 'nuevo')\rINSERT INTO T (Id, A) VALUES (1, 'dup')\r");
    EXPECT_THROW(cn().Ejecutar(script), VbError);
    // Errors() holds exactly one entry, the duplicate key, whose native number this test expects
    // to be 2627.
    ASSERT_EQ(cn().Errors().size(), 1);
    EXPECT_EQ(cn().Errors()[0].NativeError, 2627);
    // ROLLBACK must still be accepted after the failure. Afterwards only the row inserted before
    // the script remains, so the Id 2 from the script is not kept.
    cn().Ejecutar(QStringLiteral("ROLLBACK TRANSACTION"));
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM T")), QStringLiteral("1"));

    // A new script after the rollback runs and commits normally, bringing the count to 2.
    cn().Ejecutar(QStringLiteral("BEGIN TRANSACTION \r\rINSERT INTO T (Id, A) VALUES (2, 'b')\r"));
    cn().Ejecutar(QStringLiteral("COMMIT TRANSACTION"));
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM T")), QStringLiteral("2"));
}

TEST_F(ConexionTest, ReferenceViolationIs547) {
    // 'NOEXISTE' names no provider, so the schema's reference from CUENTAPROVEEDOR refuses the
    // row. The first error must carry 547.
    EXPECT_THROW(cn().Ejecutar(QStringLiteral(
                     "INSERT INTO V_MA_ARTICULOS (IDARTICULO, CUENTAPROVEEDOR) VALUES ('A1', 'NOEXISTE')")),
                 VbError);
    ASSERT_FALSE(cn().Errors().isEmpty());
    EXPECT_EQ(cn().Errors()[0].NativeError, 547);
}

namespace {
// An extension's I/O error, met while the system's last error is the limit
// on the size of files.
void fallaPropia(sqlite3_context* ctx, int, sqlite3_value**) {
    // errno is set before the error is returned, so the system's last error reads as the file-size
    // limit although no write took place.
    errno = EFBIG;
    // sqlite3_result_error sets the message but leaves the code as SQLITE_ERROR. The next call
    // changes it to SQLITE_IOERR, so this order is needed.
    sqlite3_result_error(ctx, "disk I/O error", -1);
    sqlite3_result_error_code(ctx, SQLITE_IOERR);
}
}  // namespace

// An I/O error is told by the system's error of its own call: a write past
// the limit on the size of files by that limit, before the engine's words;
// an extension's I/O error afterwards, while the engine still keeps that
// number, in the engine's words alone.
TEST_F(ConexionTest, AnIoErrorIsToldByTheSystemErrorOfItsOwnCall) {
    {
        // The limit holds only inside this block. The insert must fail on its write, and the limit
        // is gone before the later checks.
        const kvtest::LimiteArchivos limite(1);
        EXPECT_THROW(cn().Ejecutar(QStringLiteral("INSERT INTO T (A) VALUES ('x')")), VbError);
    }
    ASSERT_EQ(cn().Errors().size(), 1);
    // For a write past the limit, the system's reason comes first, followed by the engine's own
    // words.
    EXPECT_EQ(cn().Errors()[0].Description,
              QStringLiteral("el archivo supera el tamaño máximo que el sistema permite escribir: disk I/O error"));
    EXPECT_EQ(cn().Errors()[0].Number, kErrNoEspecificadoSql);
    // The failed insert left no row.
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM T")), QStringLiteral("0"));

    // For the QSQLITE driver, handle() wraps a sqlite3*. The function is therefore registered on
    // the very connection the manager uses.
    sqlite3* db = *static_cast<sqlite3* const*>(cn().Db().driver()->handle().data());
    ASSERT_EQ(sqlite3_create_function(db, "falla_propia", 0, SQLITE_UTF8, nullptr, fallaPropia, nullptr, nullptr),
              SQLITE_OK);
    // The extension fails inside a statement. Only the engine's words may be shown, although the
    // engine still reports EFBIG as its system error, checked two lines below.
    EXPECT_THROW(cn().Ejecutar(QStringLiteral("SELECT falla_propia()")), VbError);
    ASSERT_EQ(cn().Errors().size(), 1);
    EXPECT_EQ(cn().Errors()[0].Description, QStringLiteral("disk I/O error"));
    EXPECT_EQ(sqlite3_system_errno(db), EFBIG);
}

TEST_F(ConexionTest, RecordsetsReadAddAndUpdate) {
    RecordsetPtr rs;
    cn().AbrirRecordset(QStringLiteral("SELECT * FROM T WHERE 1 = 0"), rs);
    // An empty result is both BOF and Eof.
    EXPECT_TRUE(rs->BOF());
    EXPECT_TRUE(rs->Eof());

    // A TOP and with(nolock) query can still be opened for update; AddNew adds to its table.
    cn().AbrirRecordset(QStringLiteral("select top 1 * from T with(nolock)"), rs, adOpenDynamic, adLockOptimistic);
    rs->AddNew();
    // Field names are matched regardless of case: "a" sets A, and "n" reads N below.
    rs->SetField(QStringLiteral("a"), QStringLiteral("O'Brien"));
    rs->SetField(QStringLiteral("N"), QVariant());
    rs->Update();
    cn().AbrirRecordset(QStringLiteral("SELECT * FROM T"), rs, adOpenDynamic, adLockOptimistic);
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Text(QStringLiteral("A")), QStringLiteral("O'Brien"));
    EXPECT_TRUE(rs->Field(QStringLiteral("n")).isNull());
    rs->SetField(QStringLiteral("A"), QStringLiteral("cambiado"));
    rs->Update();
    EXPECT_EQ(one(QStringLiteral("SELECT A FROM T")), QStringLiteral("cambiado"));
    // Asking for a field the recordset lacks throws VbError rather than returning an empty value.
    EXPECT_THROW(rs->Field(QStringLiteral("NOHAY")), VbError);

    cn().AbrirRecordset(QStringLiteral("SELECT Id, A FROM T"), rs);
    // GetRows is column-first. Two columns give rows.size() 2, and rows[1][0] is column A of the
    // single row.
    auto rows = rs->GetRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1][0].toString(), QStringLiteral("cambiado"));
    EXPECT_TRUE(rs->Eof());
    // Setting a field on a recordset opened with the default arguments, after GetRows, throws.
    EXPECT_THROW(rs->SetField(QStringLiteral("A"), 1), VbError);
}

TEST_F(ConexionTest, LiteralsAreSafe) {
    // With "'" the text is wrapped in quotes and each inner quote doubled.
    EXPECT_EQ(cn().FormatoSQL(QStringLiteral("O'Brien"), QStringLiteral("'")), QStringLiteral("'O''Brien'"));
    // With "@" the input is read day first: 05/03/2024 becomes '2024-03-05'.
    EXPECT_EQ(cn().FormatoSQL(QStringLiteral("05/03/2024"), QStringLiteral("@")), QStringLiteral("'2024-03-05'"));
    // A text that is no date gives the unquoted word NULL, not a quoted text.
    EXPECT_EQ(cn().FormatoSQL(QStringLiteral("no es fecha"), QStringLiteral("@")), QStringLiteral("NULL"));
    cn().Ejecutar(QStringLiteral("INSERT INTO T (A) VALUES (") +
                  cn().FormatoSQL(QStringLiteral("x'); DROP TABLE T; --"), QStringLiteral("'")) + QStringLiteral(")"));
    // The quote, semicolon and comment mark are stored exactly as given, and T still exists to
    // answer the SELECT.
    EXPECT_EQ(one(QStringLiteral("SELECT A FROM T")), QStringLiteral("x'); DROP TABLE T; --"));
}

TEST_F(ConexionTest, ClosedConnectionAndMissingFileAreClearErrors) {
    cn().Cerrar();
    RecordsetPtr rs;
    // Once closed, opening a recordset throws instead of running.
    EXPECT_THROW(cn().AbrirRecordset(QStringLiteral("SELECT 1"), rs), VbError);
    cn().BaseDeDatos = QStringLiteral("NOEXISTE");
    // A missing database file leaves the connection closed and shows one message that names the
    // database.
    cn().Conectar(false, 3, QString(), true, true);
    EXPECT_FALSE(cn().Conectado());
    ASSERT_EQ(ui::testing::Shown().size(), 1u);
    EXPECT_TRUE(ui::testing::Shown()[0].prompt.contains(QStringLiteral("NOEXISTE")));
}

TEST_F(ConexionTest, LoginsAreChecked) {
    // The stored hash is the SHA-256 hex of "s:demo", the salt and password joined by ":"; this
    // row's salt is 's'.
    QString hash = QString::fromLatin1(QCryptographicHash::hash("s:demo", QCryptographicHash::Sha256).toHex());
    cn().Ejecutar(QStringLiteral("INSERT INTO KV_LOGINS VALUES ('demo', 's', '%1')").arg(hash));
    cn().Cerrar();
    cn().Password = QStringLiteral("mal");
    // A wrong password must leave the connection closed.
    cn().Conectar(false, 3, QString(), true, false);
    EXPECT_FALSE(cn().Conectado());
    cn().Password = QStringLiteral("demo");
    cn().Conectar(false, 3, QString(), true, false);
    EXPECT_TRUE(cn().Conectado());
}

// Both stored forms open with the right password only; the old one, and a
// cheaper slow one, are rewritten in the current slow form at the login. The
// cost is the row's own.
TEST_F(ConexionTest, StoredPasswordsOfBothFormsAndTheirUpgrade) {
    // The old form: a plain SHA-256 hex of "s:clave1".
    const QString viejo = QString::fromLatin1(QCryptographicHash::hash("s:clave1", QCryptographicHash::Sha256).toHex());
    // A slow form with 1000 iterations, fewer than kIteracionesClave, so a good login must rewrite
    // it.
    const QString barato = claves::Hash(QStringLiteral("clave2"), QStringLiteral("sal2"), 1000);
    ASSERT_TRUE(barato.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
    QString otraCuenta = barato;
    // The row claims 999 iterations for a hash computed with 1000. Since the row's own count is
    // used, even the right password fails and the row stays as it was.
    otraCuenta.replace(QStringLiteral("$1000$"), QStringLiteral("$999$"));
    cn().Ejecutar(QStringLiteral("INSERT INTO KV_LOGINS VALUES ('viejo', 's', '%1'), ('lento', 'sal2', '%2'), "
                                 "('otro', 'sal2', '%3')")
                      .arg(viejo, barato, otraCuenta));
    auto fila = [&](const char* usuario) {
        // Reads the stored row on a separate handle, with the project's extensions registered, so
        // it shows what the login wrote to the file.
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(pf.dbFile()).constData(), &db);
        sql::RegisterExtensions(db);
        sqlite3_stmt* st = nullptr;
        // The row comes back as "salt hash" in one text, which the checks below split at the
        // blank.
        sqlite3_prepare_v2(db, "SELECT SAL || ' ' || CLAVE_HASH FROM KV_LOGINS WHERE USUARIO = ?", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, usuario, -1, SQLITE_TRANSIENT);
        QString r;
        if (sqlite3_step(st) == SQLITE_ROW)
            r = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return r;
    };
    struct Caso {
        const char *usuario, *clave;
        bool entra;
        // Empty means the row must afterwards hold the current slow form with a new salt.
        const char* guardado;  // how the row starts afterwards
    } casos[] = {
        {"viejo", "mal", false, "s "},
        {"viejo", "clave1 ", false, "s "},
        {"viejo", "clave1", true, ""},
        {"viejo", "mal", false, ""},
        {"viejo", "clave1", true, ""},
        {"lento", "mal", false, "sal2 pbkdf2-sha256$1000$"},
        {"lento", "clave2", true, ""},
        {"lento", "clave2", true, ""},
        {"otro", "clave2", false, "sal2 pbkdf2-sha256$999$"},
    };
    for (const Caso& c : casos) {
        // Each login starts from a closed connection.
        cn().Cerrar();
        cn().Usuario = QString::fromUtf8(c.usuario);
        cn().Password = QString::fromUtf8(c.clave);
        cn().Conectar(false, 3, QString(), true, false);
        EXPECT_EQ(cn().Conectado(), c.entra) << c.usuario << " / " << c.clave;
        const QString f = fila(c.usuario);
        // A non-empty prefix means the row must still start with its old salt and form.
        if (*c.guardado) {
            EXPECT_TRUE(f.startsWith(QString::fromUtf8(c.guardado))) << f.toStdString();
        } else {
            // The current slow form with a salt of its own (the logins that
            // follow tell that it is the password's).
            const QStringList partes = f.split(QLatin1Char(' '));
            ASSERT_EQ(partes.size(), 2) << f.toStdString();
            EXPECT_NE(partes[0], QStringLiteral("s"));
            EXPECT_NE(partes[0], QStringLiteral("sal2"));
            EXPECT_TRUE(partes[1].startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(claves::kIteracionesClave)))
                << f.toStdString();
            // Recomputing the hash with the stored salt and default iterations shows it was made
            // from this password.
            if (c.entra) { EXPECT_EQ(partes[1], claves::Hash(QString::fromUtf8(c.clave), partes[0])); }
        }
    }
}

TEST_F(ConexionTest, RecordByKeyAndThePickList) {
    cn().Ejecutar(QStringLiteral("INSERT INTO T (Id, A, N) VALUES (1, 'O''Brien', 10), (2, 'dos', 20)"));
    RecordsetPtr rs;
    // The key is found despite case, the trailing blank and the quote in 'O''Brien'; the returned
    // recordset holds that row.
    EXPECT_TRUE(cn().BuscarRegistro(QStringLiteral("T"), QStringLiteral("o'brien "), QStringLiteral("A"), rs));
    EXPECT_EQ(rs->Text(QStringLiteral("N")), QStringLiteral("10"));
    // The extra condition N > 50 excludes 'dos' (N 20), so the search fails.
    EXPECT_FALSE(cn().BuscarRegistro(QStringLiteral("T"), QStringLiteral("dos"), QStringLiteral("A"), rs, 8,
                                     QStringLiteral("N > 50")));
    EXPECT_EQ(cn().ObtenerValorCampo(QStringLiteral("T"), 2, QStringLiteral("A"), QStringLiteral("Id"), 3).toString(),
              QStringLiteral("dos"));
    // No Id 9 exists, and the result turns into an empty QString.
    EXPECT_EQ(cn().ObtenerValorCampo(QStringLiteral("T"), 9, QStringLiteral("A"), QStringLiteral("Id"), 3).toString(),
              QString());

    // The handler stands in for the user: with exactly two rows in the "lista" table it picks the
    // second and accepts.
    ui::testing::SetDialogHandler([](QDialog& d) {
        auto* lista = d.findChild<QTableWidget*>(QStringLiteral("lista"));
        if (!lista || lista->rowCount() != 2) return int(QDialog::Rejected);
        lista->selectRow(1);
        return int(QDialog::Accepted);
    });
    int status = 0;
    QString valor;
    cn().Consultar(QStringLiteral("T"), status, valor, QStringLiteral("Id"), QString(), QStringLiteral("A"));
    // Status 1 and valor "2" show the picked row's Id column was returned.
    EXPECT_EQ(status, 1);
    EXPECT_EQ(valor, QStringLiteral("2"));
    ui::testing::SetDialogHandler([](QDialog&) { return int(QDialog::Rejected); });
    // A rejected dialog gives status 0 and must leave valor unchanged.
    valor = QStringLiteral("sin cambio");
    cn().Consultar(QStringLiteral("T"), status, valor, QStringLiteral("Id"), QString(), QStringLiteral("A"));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(valor, QStringLiteral("sin cambio"));
}

TEST_F(ConexionTest, SqlServerUnreachableIsToldWithoutThePassword) {
    ClsConexion otra(QStringLiteral("servidor"));
    // Port 1 on the local host, where nothing listens, so the connection fails.
    otra.Servidor = QStringLiteral("127.0.0.1,1");  // nothing listens there
    otra.BaseDeDatos = QStringLiteral("GESTION");
    otra.Usuario = QStringLiteral("sa");
    otra.Password = QStringLiteral("s3creto-muy-largo");
    // Shortens the wait for the failing connection.
    otra.SetCommandTimeout(2);
    otra.Conectar(false, 3, QString(), true, true);
    EXPECT_FALSE(otra.Conectado());
    // A connection to this server is run as the SqlServer engine even though it fails.
    EXPECT_EQ(otra.motor(), ClsConexion::Motor::SqlServer);
    ASSERT_EQ(ui::testing::Shown().size(), 1u);
    // The one message shown must not contain the password.
    EXPECT_FALSE(ui::testing::Shown()[0].prompt.contains(QStringLiteral("s3creto")));
}

namespace {
// Another program on the same SQLite file that takes it whole
// (BEGIN EXCLUSIVE): nobody else can read or write until it lets go.
class OtroProgramaExclusivo {
public:
    // The exclusive lock is taken at construction and held for the object's lifetime.
    explicit OtroProgramaExclusivo(const QString& archivo) {
        sqlite3_open(QFile::encodeName(archivo).constData(), &db_);
        sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    }
    ~OtroProgramaExclusivo() {
        // Rolling back ends the exclusive transaction, so the file is free again once the object
        // goes out of scope.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }

private:
    sqlite3* db_ = nullptr;
};

// A real ODBC connection (the SQLite ODBC driver) to a file of its own: the
// manager's road for servers other than the embedded engine.
struct ConOdbc : ::testing::Test {
    // Each test gets a fresh temporary folder for odbc.db.
    QTemporaryDir dir;
    ClsConexion odbc{QStringLiteral("odbc")};
    void SetUp() override {
        // The connection string names the SQLite3 ODBC driver and a file inside the temporary
        // folder.
        odbc.Conectar(false, 3, QStringLiteral("Driver=SQLite3;Database=%1/odbc.db;").arg(dir.path()), true, false);
        ASSERT_TRUE(odbc.Conectado()) << odbc.Errors().value(0).Description.toStdString();
        // An ODBC connection is run as the SqlServer engine, so the texts sent to it take the
        // server's road.
        ASSERT_EQ(odbc.motor(), ClsConexion::Motor::SqlServer);
    }
    // Same as the fixture's one(), over the ODBC connection.
    QString Uno(const QString& sql) {
        RecordsetPtr rs;
        odbc.AbrirRecordset(sql, rs);
        return rs->BOF() ? QStringLiteral("<none>") : ValorTexto(rs->Field(0));
    }
};
}  // namespace

// Only a database without KV_LOGINS takes any login; a check that cannot be
// made refuses it with its reason.
TEST_F(ConexionTest, LoginCheckThatCannotBeMadeRefuses) {
    cn().Cerrar();
    // A one-second wait keeps the refusal under the lock short.
    cn().SetCommandTimeout(1);
    {
        // While the other program holds the file, the login check cannot read KV_LOGINS. The login
        // is refused, and the message chains both reasons with the engine's text.
        OtroProgramaExclusivo otro(pf.dbFile());
        cn().Conectar(false, 3, QString(), true, false);
        EXPECT_FALSE(cn().Conectado());
        ASSERT_EQ(cn().Errors().size(), 1);
        EXPECT_EQ(cn().Errors()[0].Description,
                  QStringLiteral("No se pudo comprobar el usuario: Otro programa tiene bloqueada la base de datos: "
                                 "database is locked"));
    }
    // Once the lock is gone, the same login succeeds.
    cn().Conectar(false, 3, QString(), true, false);
    ASSERT_TRUE(cn().Conectado());
    // The replacement KV_LOGINS has no SAL column, so the check fails and the error names SAL.
    cn().Ejecutar(QStringLiteral("DROP TABLE KV_LOGINS"));
    cn().Ejecutar(QStringLiteral("CREATE TABLE KV_LOGINS (USUARIO VARCHAR(50))"));
    cn().Cerrar();
    cn().Conectar(false, 3, QString(), true, false);
    EXPECT_FALSE(cn().Conectado());
    EXPECT_TRUE(cn().Errors().value(0).Description.contains(QStringLiteral("SAL")))
        << cn().Errors().value(0).Description.toStdString();

    // Without the table there is nothing to check.
    {
        // A raw handle is used because the failed login left the manager without a usable
        // connection.
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(pf.dbFile()).constData(), &db);
        sqlite3_exec(db, "DROP TABLE KV_LOGINS", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    cn().Conectar(false, 3, QString(), true, false);
    // With no KV_LOGINS at all, any login is taken.
    EXPECT_TRUE(cn().Conectado()) << cn().Errors().value(0).Description.toStdString();
}

// The command time-out reaches the engine: a statement waits that long for a
// database another program holds, and no longer.
TEST_F(ConexionTest, CommandTimeOutIsTheEnginesWait) {
    cn().SetCommandTimeout(2);
    // The timeout is given in seconds and becomes SQLite's busy_timeout in milliseconds: 2 gives
    // 2000.
    EXPECT_EQ(one(QStringLiteral("PRAGMA busy_timeout")), QStringLiteral("2000"));
    cn().SetCommandTimeout(1);
    OtroProgramaExclusivo otro(pf.dbFile());
    QElapsedTimer reloj;
    reloj.start();
    EXPECT_THROW(one(QStringLiteral("SELECT COUNT(*) FROM T")), VbError);
    // About one second of waiting is expected, with slack: at least 900 ms and under 15000 ms.
    EXPECT_GE(reloj.elapsed(), 900);
    EXPECT_LT(reloj.elapsed(), 15000);
    EXPECT_TRUE(cn().Errors().value(0).Description.contains(QStringLiteral("locked")));
}

// "@Admin_" is resolved before any engine sees the text, outside literals,
// quoted names and comments; by default it stands for no prefix.
TEST(AdminPrefix, ResolvedOutsideLiteralsAndComments) {
    // ResolverAdmin works on text alone; this connection is never opened.
    ClsConexion c(QStringLiteral("sin_abrir"));
    const QString texto = QStringLiteral(
        "SELECT a.X, '@Admin_lit' FROM @Admin_v_ta_familias a JOIN @ADMIN_T b ON 1 = 1 -- @Admin_nota\n"
        "WHERE [@Admin_q] = 'it''s @Admin_y' /* @Admin_z */ AND @admin_");
    // "@Admin_" is matched regardless of case: @ADMIN_T becomes T. Occurrences inside quotes,
    // brackets and comments stay, and so does the bare @admin_ at the end with no name after it.
    EXPECT_EQ(c.ResolverAdmin(texto),
              QStringLiteral("SELECT a.X, '@Admin_lit' FROM v_ta_familias a JOIN T b ON 1 = 1 -- @Admin_nota\n"
                             "WHERE [@Admin_q] = 'it''s @Admin_y' /* @Admin_z */ AND @admin_"));
    // A comment ended by a bare CR leaves the next line to be read.
    EXPECT_EQ(c.ResolverAdmin(QStringLiteral("SELECT 1 -- it's\rFROM @Admin_T")),
              QStringLiteral("SELECT 1 -- it's\rFROM T"));
    // A non-empty prefix takes the place of "@Admin_" as written.
    c.PrefijoAdmin = QStringLiteral("ADMIN.dbo.");
    EXPECT_TRUE(c.ResolverAdmin(texto).contains(QStringLiteral("FROM ADMIN.dbo.v_ta_familias a JOIN ADMIN.dbo.T b")));
}

TEST_F(ConexionTest, AdminPrefixSettingOnTheEmbeddedEngine) {
    const QString otra = pf.path() + QStringLiteral("ADMIN.db");
    // The path goes through FormatoSQL so that it becomes a quoted literal.
    cn().Ejecutar(QStringLiteral("ATTACH DATABASE ") + cn().FormatoSQL(otra, QStringLiteral("'")) +
                  QStringLiteral(" AS adm"));
    cn().Ejecutar(QStringLiteral("CREATE TABLE adm.T (A VARCHAR(20))"));
    // With "adm." set, @Admin_T names the attached table instead of main.T.
    cn().PrefijoAdmin = QStringLiteral("adm.");
    cn().Ejecutar(QStringLiteral("INSERT INTO @Admin_T (A) VALUES ('en admin')"));
    EXPECT_EQ(one(QStringLiteral("SELECT A FROM @Admin_T with(nolock)")), QStringLiteral("en admin"));
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM main.T")), QStringLiteral("0"));
    // Leaves the shared connection without a prefix for the tests that follow.
    cn().PrefijoAdmin.clear();
}

TEST_F(ConOdbc, AdminPrefixNeverReachesTheServer) {
    odbc.Ejecutar(
        QStringLiteral("CREATE TABLE v_ta_familias (IDFAMILIA VARCHAR(10) PRIMARY KEY, DESCRIPCION VARCHAR(50))"));
    // The name is resolved before the text reaches the driver. The literal '@Admin_ queda' arrives
    // unchanged, as the SELECT below shows.
    odbc.Ejecutar(
        QStringLiteral("INSERT INTO @Admin_v_ta_familias (IDFAMILIA, DESCRIPCION) VALUES ('01', '@Admin_ queda')"));
    EXPECT_EQ(Uno(QStringLiteral("SELECT DESCRIPCION FROM @Admin_v_ta_familias WHERE IDFAMILIA = '01'")),
              QStringLiteral("@Admin_ queda"));
    // The upper-case @ADMIN_ form is resolved too; the table name is matched regardless of case.
    odbc.Ejecutar(QStringLiteral("UPDATE @ADMIN_V_TA_FAMILIAS SET DESCRIPCION = 'otra' WHERE IDFAMILIA = '01'"));
    EXPECT_EQ(Uno(QStringLiteral("SELECT DESCRIPCION FROM v_ta_familias")), QStringLiteral("otra"));
}

// An update finds its row by a real key; without one it is refused, never
// silently lost.
TEST_F(ConOdbc, UpdateByPrimaryKeyOrRefused) {
    odbc.Ejecutar(QStringLiteral("CREATE TABLE CON_CLAVE (ID INTEGER PRIMARY KEY, A VARCHAR(20), B VARCHAR(20))"));
    odbc.Ejecutar(QStringLiteral("CREATE TABLE SIN_CLAVE (A VARCHAR(20), B VARCHAR(20))"));
    odbc.Ejecutar(QStringLiteral("INSERT INTO CON_CLAVE (ID, A, B) VALUES (1, 'uno', NULL), (2, 'dos', NULL)"));
    odbc.Ejecutar(QStringLiteral("INSERT INTO SIN_CLAVE (A, B) VALUES ('uno', NULL)"));

    RecordsetPtr rs;
    // The row is found again by its primary key ID, so only ID 2 changes.
    odbc.AbrirRecordset(QStringLiteral("SELECT * FROM CON_CLAVE WHERE ID = 2"), rs, adOpenDynamic, adLockOptimistic);
    rs->SetField(QStringLiteral("A"), QStringLiteral("cambiado"));
    rs->Update();
    EXPECT_EQ(Uno(QStringLiteral("SELECT A FROM CON_CLAVE WHERE ID = 2")), QStringLiteral("cambiado"));
    EXPECT_EQ(Uno(QStringLiteral("SELECT A FROM CON_CLAVE WHERE ID = 1")), QStringLiteral("uno"));

    odbc.AbrirRecordset(QStringLiteral("SELECT * FROM SIN_CLAVE"), rs, adOpenDynamic, adLockOptimistic);
    rs->SetField(QStringLiteral("A"), QStringLiteral("cambiado"));
    try {
        // SIN_CLAVE has no primary key, so the update must throw error 3251 and leave the row as
        // it was.
        rs->Update();
        ADD_FAILURE() << "an update without a key reported success";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), 3251);
        EXPECT_TRUE(e.description().contains(QStringLiteral("no tiene clave primaria")))
            << e.description().toStdString();
    }
    EXPECT_EQ(Uno(QStringLiteral("SELECT A FROM SIN_CLAVE")), QStringLiteral("uno"));

    // A row that another user deleted meanwhile is an error, not a success.
    odbc.AbrirRecordset(QStringLiteral("SELECT ID, A FROM CON_CLAVE WHERE ID = 1"), rs, adOpenDynamic,
                        adLockOptimistic);
    // The row is deleted behind the open recordset, so its update finds nothing and must throw.
    odbc.Ejecutar(QStringLiteral("DELETE FROM CON_CLAVE WHERE ID = 1"));
    rs->SetField(QStringLiteral("A"), QStringLiteral("tarde"));
    EXPECT_THROW(rs->Update(), VbError);
    // A query that leaves the key out cannot update either.
    odbc.AbrirRecordset(QStringLiteral("SELECT A FROM CON_CLAVE"), rs, adOpenDynamic, adLockOptimistic);
    rs->SetField(QStringLiteral("A"), QStringLiteral("x"));
    EXPECT_THROW(rs->Update(), VbError);
    EXPECT_EQ(Uno(QStringLiteral("SELECT A FROM CON_CLAVE WHERE ID = 2")), QStringLiteral("cambiado"));
}
