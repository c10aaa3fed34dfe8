// The family writes SQL Server text. On the embedded SQLite engine that text
// is adapted here, once, at execution time; the program's own texts are
// never changed.
#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

namespace kv::sql {

// SQL Server text to SQLite text: table hints with(nolock), TOP n (as LIMIT,
// also inside subqueries), TOP 100 PERCENT, DELETE without FROM, @@IDENTITY,
// the dbo. and @Admin_ prefixes and [bracket] names. String literals are
// passed over untouched, and so are comments ("--" to the end of its line,
// CR or LF; "/* */").
//
// A result column without a name of its own whose text changes here (a
// literal, a text function, a CASE given the collation below) is named by
// its text as written, as SQLite names it, when that text is at most
// kMaxKeptName characters long; a longer one keeps the name SQLite gives the
// adapted text. The time taken grows with the text's length, whatever the
// text.
QString ToSqlite(const QString& text);
inline constexpr int kMaxKeptName = 1000;

// The end (exclusive) of the literal ('...'), quoted name ("..." or [...],
// a doubled closing mark staying inside) or comment ("--" to the end of its
// line, CR or LF; "/* */") that starts at i, as the server reads them; i
// when none starts there.
int SkipQuoted(const QString& text, int i);

// Splits a text into its statements at ";" outside literals, quoted names,
// comments, parentheses and trigger bodies: a statement stays one whatever
// its line breaks. Comments are left out; pieces are trimmed, empty ones
// dropped.
QStringList SplitStatements(const QString& text);

// Splits the body of a transaction script, a list of statements one per
// line: at ";" and at line ends (CR, LF) outside literals, comments and
// parentheses; a line that continues a statement (it does not start with a
// statement keyword) stays with it. Empty pieces are dropped.
QStringList SplitScript(const QString& script);

// True when the text is a transaction script ("BEGIN TRANSACTION ..."); the
// statements after that opening are returned in body.
bool IsTransactionScript(const QString& text, QString* body = nullptr);

// Name of the collation that compares text as the family's server does:
// without regard to case, trailing blanks ignored.
inline constexpr const char* kCollation = "KV";

// Registers the collation (also as the default NOCASE replacement for
// comparisons that name it), the server functions getdate, len, isnull,
// fn_solo_fecha, and a LIKE that ignores case for every letter ("ñandú"
// finds "Ñandú"; SQLite's own folds ASCII letters only), with SQLite's
// wildcards and ESCAPE clause, on a SQLite connection.
bool RegisterExtensions(sqlite3* db);

// The collation's comparison, for tests and for code that sorts like the server.
int CompareText(const QString& a, const QString& b);

}  // namespace kv::sql
