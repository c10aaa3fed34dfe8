// The SQL adapter on long texts: repeated and nested keywords, long lists
// and long result columns are adapted as short ones are, and the adapted
// text grows with the text's length, never with its square.
#include "outside/db/sql_adapter.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>

using namespace kv;

namespace {
// n times the piece.
QString veces(int n, const QString& pieza) {
    QString s;
    s.reserve(n * pieza.size());
    for (int i = 0; i < n; ++i) s += pieza;
    return s;
}

// k statements in one: repeated SELECT, subqueries left open, nested TOP,
// a long VALUES list, repeated TOP, runs of comments.
struct Caso {
    const char* nombre;
    std::function<QString(int k)> texto, adaptado;
};
const Caso kCasos[] = {
    {"SELECT SELECT ... 'x'", [](int k) { return veces(k, QStringLiteral("SELECT ")) + QStringLiteral("'x'"); },
     [](int k) { return veces(k, QStringLiteral("SELECT ")) + QStringLiteral("'x' COLLATE KV AS \"'x'\""); }},
    {"(SELECT (SELECT ... 'x'", [](int k) { return veces(k, QStringLiteral("(SELECT ")) + QStringLiteral("'x'"); },
     [](int k) { return veces(k, QStringLiteral("(SELECT ")) + QStringLiteral("'x' COLLATE KV AS \"'x'\""); }},
    {"SELECT TOP i (SELECT TOP i+1 (...))",
     [](int k) {
         QString s;
         for (int i = 1; i <= k; ++i) s += QStringLiteral("SELECT TOP %1 %2").arg(i).arg(i < k ? "(" : "A");
         return s + veces(k - 1, QStringLiteral(")"));
     },
     [](int k) {
         QString s = veces(k - 1, QStringLiteral("SELECT  (")) + QStringLiteral("SELECT  A");
         for (int i = k; i >= 1; --i) s += QStringLiteral(" LIMIT %1%2").arg(i).arg(i > 1 ? ")" : "");
         return s;
     }},
    {"SELECT TOP 1 TOP 1 ... A",
     [](int k) { return QStringLiteral("SELECT ") + veces(k, QStringLiteral("TOP 1 ")) + QStringLiteral("A"); },
     [](int k) {
         return QStringLiteral("SELECT") + veces(k + 1, QStringLiteral(" ")) + QStringLiteral("A") +
                veces(k, QStringLiteral(" LIMIT 1"));
     }},
    {"INSERT ... VALUES ('a', 1), ... ",
     [](int k) { return QStringLiteral("INSERT INTO T VALUES ('a', 1)") + veces(k, QStringLiteral(", ('b', 2)")); },
     [](int k) { return QStringLiteral("INSERT INTO T VALUES ('a', 1)") + veces(k, QStringLiteral(", ('b', 2)")); }},
    {"SELECT /**/ ... 'x' /**/ ..., 'y'",
     [](int k) {
         return QStringLiteral("SELECT ") + veces(k, QStringLiteral("/**/")) + QStringLiteral("'x'") +
                veces(k, QStringLiteral("/**/")) + QStringLiteral(", 'y' FROM T");
     },
     [](int k) {
         return QStringLiteral("SELECT ") + veces(k, QStringLiteral(" ")) +
                QStringLiteral("'x' COLLATE KV AS \"'x'\"") + veces(k, QStringLiteral(" ")) +
                QStringLiteral(", 'y' COLLATE KV AS \"'y'\" FROM T");
     }},
};
}  // namespace

TEST(AdapterLongText, RepeatedAndNestedKeywordsAreAdaptedAsFewAre) {
    for (const Caso& c : kCasos) {
        for (int k : {1, 3, 5000}) { EXPECT_EQ(sql::ToSqlite(c.texto(k)), c.adaptado(k)) << c.nombre << " k = " << k; }
    }
}

// A result column without a name whose text changes is named by its text
// as written up to kMaxKeptName characters; a longer one is left to SQLite.
TEST(AdapterLongText, ALongResultColumnIsNotNamedByItsText) {
    auto columna = [](int largo) {
        // "UPPER(A) || 'xx...x'", largo characters in all.
        return QStringLiteral("UPPER(A) || '%1'").arg(QString(largo - 14, QLatin1Char('x')));
    };
    const QString justa = columna(sql::kMaxKeptName), larga = columna(sql::kMaxKeptName + 1);
    ASSERT_EQ(justa.size(), sql::kMaxKeptName);
    const QString adaptada = [](QString s) {
        return s.replace(QStringLiteral("(A)"), QStringLiteral("(A) COLLATE KV")) + QStringLiteral(" COLLATE KV");
    }(justa);
    EXPECT_EQ(sql::ToSqlite(QStringLiteral("SELECT %1 FROM T").arg(justa)),
              QStringLiteral("SELECT %1 AS \"%2\" FROM T").arg(adaptada, justa));
    const QString adaptadaLarga = [](QString s) {
        return s.replace(QStringLiteral("(A)"), QStringLiteral("(A) COLLATE KV")) + QStringLiteral(" COLLATE KV");
    }(larga);
    EXPECT_EQ(sql::ToSqlite(QStringLiteral("SELECT %1 FROM T").arg(larga)),
              QStringLiteral("SELECT %1 FROM T").arg(adaptadaLarga));
}

// Nested subqueries whose texts change: each is named by its text only while
// that text is short, so that the adapted text stays within a few times the
// length of the text given (naming each by its whole text would make it
// grow with the square of the nesting).
TEST(AdapterLongText, NestedSubqueriesGrowTheTextLinearly) {
    for (int k : {10, 2000}) {
        const QString texto =
            veces(k, QStringLiteral("SELECT 'a' || (")) + QStringLiteral("'b'") + veces(k, QStringLiteral(")"));
        const QString adaptado = sql::ToSqlite(texto);
        EXPECT_LT(adaptado.size(), 8 * texto.size()) << k;
        // The innermost subqueries keep their names as before.
        EXPECT_TRUE(adaptado.contains(
            QStringLiteral("(SELECT 'a' COLLATE KV || ('b' COLLATE KV) COLLATE KV AS \"'a' || ('b')\") COLLATE KV "
                           "AS \"'a' || (SELECT 'a' || ('b'))\")")))
            << k;
    }
}
