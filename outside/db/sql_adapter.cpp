#include "sql_adapter.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cstring>
#include <initializer_list>
#include <map>
#include <sqlite3.h>
#include <vector>

namespace kv::sql {

namespace {

enum class T { Word, Number, String, Quoted, Space, Punct };

struct Tok {
    T type;
    QString text;
};

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#') ||
           c == QLatin1Char('$');
}

std::vector<Tok> lex(const QString& s) {
    std::vector<Tok> out;
    int i = 0, n = s.size();
    while (i < n) {
        QChar c = s[i];
        if (c == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < n) {
                if (s[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && s[j + 1] == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            out.push_back({T::String, s.mid(i, j - i)});
            i = j;
        } else if (c == QLatin1Char('[')) {
            int j = s.indexOf(QLatin1Char(']'), i + 1);
            if (j < 0) j = n - 1;
            QString name = s.mid(i + 1, j - i - 1);
            name.replace(QLatin1Char('"'), QLatin1String("\"\""));
            out.push_back({T::Quoted, QLatin1Char('"') + name + QLatin1Char('"')});
            i = j + 1;
        } else if (c == QLatin1Char('"')) {
            int j = s.indexOf(QLatin1Char('"'), i + 1);
            if (j < 0) j = n - 1;
            out.push_back({T::Quoted, s.mid(i, j - i + 1)});
            i = j + 1;
        } else if (c.isSpace()) {
            int j = i;
            while (j < n && s[j].isSpace()) ++j;
            out.push_back({T::Space, s.mid(i, j - i)});
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            // A comment to the end of its line (CR or LF).
            int j = i + 2;
            while (j < n && s[j] != QLatin1Char('\n') && s[j] != QLatin1Char('\r')) ++j;
            out.push_back({T::Space, QStringLiteral(" ")});
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            int j = s.indexOf(QLatin1String("*/"), i + 2);
            out.push_back({T::Space, QStringLiteral(" ")});
            i = j < 0 ? n : j + 2;
        } else if (c.isDigit()) {
            int j = i;
            while (j < n && (s[j].isDigit() || s[j] == QLatin1Char('.'))) ++j;
            out.push_back({T::Number, s.mid(i, j - i)});
            i = j;
        } else if (isWordChar(c)) {
            int j = i;
            while (j < n && isWordChar(s[j])) ++j;
            out.push_back({T::Word, s.mid(i, j - i)});
            i = j;
        } else {
            out.push_back({T::Punct, QString(c)});
            ++i;
        }
    }
    return out;
}

bool is(const Tok& t, const char* word) {
    return t.type == T::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}
bool isP(const Tok& t, char c) { return t.type == T::Punct && t.text.size() == 1 && t.text[0] == QLatin1Char(c); }

// Index of the next token that is not blank, or -1.
int nextSolid(const std::vector<Tok>& v, int i) {
    for (++i; i < int(v.size()); ++i)
        if (v[i].type != T::Space) return i;
    return -1;
}

bool isAnyWord(const Tok& t, std::initializer_list<const char*> words) {
    if (t.type != T::Word) return false;
    for (const char* w : words)
        if (is(t, w)) return true;
    return false;
}

bool isAnyP(const Tok& t, const char* chars) {
    if (t.type != T::Punct || t.text.size() != 1) return false;
    const char16_t c = t.text[0].unicode();
    return c > 0 && c < 0x80 && std::strchr(chars, char(c)) != nullptr;
}

// The text of the tokens from..to with TOP n made LIMIT n (pass 2). With a
// limit, a text that would be longer than that (trailing blanks aside) is
// not made: *whole is false.
QString withLimits(const std::vector<Tok>& w, int from, int to, qsizetype limit = -1, bool* whole = nullptr);

// ---- Text compared as the server compares it
//
// SQLite compares two texts with the collation of an operand that names one
// (COLLATE), else with that of an operand that is a column, else byte for
// byte. Our columns carry the server's collation; the results of text
// functions, concatenations and CASE, and the literals, carry none. So that
// every text compares as on the server, those operands are given it here:
// after a literal that is compared with anything but a column (a column
// keeps its own: an index on a number or date column stays usable), after a
// text function's call, after the right-hand side of "||", after a CASE's
// END and after a parenthesised left operand of IN. Numbers still compare as
// numbers: COLLATE changes no value's type. Definitions of tables and
// indexes are left alone. A result column whose text changes keeps its old
// name, when that name is at most kMaxKeptName characters long (a longer one
// is no name anybody reads, and naming each of many nested subqueries by its
// whole text would make the text grow with the square of its length).

// Words after which an operand starts.
bool startsOperand(const Tok& t) {
    if (t.type == T::Punct) return isAnyP(t, "=<>!(,+-*/%|&~");
    return isAnyWord(t, {"select", "distinct", "all", "where", "and", "or", "not", "on", "having", "when", "then",
                         "else", "case", "by", "is", "like", "glob", "between"});
}

bool isTextFunction(const Tok& t) {
    return isAnyWord(t,
                     {"upper", "lower", "ltrim", "rtrim", "trim", "substr", "substring", "replace", "left", "right"});
}

bool isNameToken(const Tok& t) {
    if (t.type == T::Quoted) return true;
    return t.type == T::Word &&
           !isAnyWord(t, {"end", "null", "true", "false", "current_date", "current_time", "current_timestamp"});
}

class TextCollation {
public:
    explicit TextCollation(const std::vector<Tok>& v)
        : v_(v),
          n_(int(v.size())),
          match_(n_, -1),
          after_(n_, 0),
          nextSolid_(n_),
          prevSolid_(n_),
          group_(n_, 0),
          itemEnd_(n_, -1),
          marks_(n_ + 1, 0) {
        // Every step below looks at a token's neighbours, over any run of
        // blanks and comments, in one step: the whole pass stays linear.
        for (int i = n_ - 1, j = -1; i >= 0; --i) {
            nextSolid_[i] = j;
            if (v_[i].type != T::Space) j = i;
        }
        for (int i = 0, j = -1; i < n_; ++i) {
            prevSolid_[i] = j;
            if (v_[i].type != T::Space) j = i;
        }
        std::vector<int> open;
        for (int i = 0; i < n_; ++i) {
            if (isP(v_[i], '(')) {
                open.push_back(i);
            } else if (isP(v_[i], ')') && !open.empty()) {
                match_[open.back()] = i;
                match_[i] = open.back();
                open.pop_back();
            }
        }
    }

    // The tokens with the collation given; false (out untouched) when no
    // operand needed it.
    bool run(std::vector<Tok>& out) {
        int s = 0, depth = 0;
        for (int i = 0; i <= n_; ++i) {
            if (i < n_ && isP(v_[i], '(')) ++depth;
            if (i < n_ && isP(v_[i], ')')) --depth;
            if (i == n_ || (depth <= 0 && isP(v_[i], ';'))) {
                statement(s, i);
                s = i + 1;
            }
        }
        if (!changed_) return false;
        out.clear();
        out.reserve(v_.size() + 8);
        for (int i = 0; i < n_; ++i) {
            out.push_back(v_[i]);
            if (after_[i]) {
                out.push_back({T::Space, QStringLiteral(" ")});
                out.push_back({T::Word, QStringLiteral("COLLATE")});
                out.push_back({T::Space, QStringLiteral(" ")});
                out.push_back({T::Word, QLatin1String(kCollation)});
            }
            if (auto it = alias_.find(i); it != alias_.end()) {
                out.push_back({T::Space, QStringLiteral(" ")});
                out.push_back({T::Word, QStringLiteral("AS")});
                out.push_back({T::Space, QStringLiteral(" ")});
                out.push_back({T::Quoted, it->second});
            }
        }
        return true;
    }

private:
    // The solid token next to i in the statement, -1 when none.
    int next(int i) const {
        const int j = after(i);
        return j >= 0 && j < end_ ? j : -1;
    }
    int prev(int i) const {
        const int j = before(i);
        return j >= begin_ ? j : -1;
    }
    // The first solid token after i (from -1) or before i (up to n_), in the
    // whole text; -1 when none.
    int after(int i) const {
        if (i + 1 >= n_) return -1;
        return v_[i + 1].type != T::Space ? i + 1 : nextSolid_[i + 1];
    }
    int before(int i) const {
        if (i <= 0) return -1;
        return v_[i - 1].type != T::Space ? i - 1 : prevSolid_[i - 1];
    }
    bool followedByCollate(int i) const {
        const int j = next(i);
        return j >= 0 && is(v_[j], "collate");
    }
    void mark(int i) {
        if (i < 0 || followedByCollate(i)) return;
        after_[i] = 1;
        changed_ = true;
    }

    // The first token of the column name ("A", "T.A", "[T].[A]") that ends
    // at e and stands alone as an operand; -1 when there is none.
    int bareColumnEndingAt(int e) const {
        if (e < 0 || !isNameToken(v_[e])) return -1;
        int k = e;
        for (;;) {
            const int dot = prev(k);
            if (dot < 0 || !isP(v_[dot], '.')) break;
            const int name = prev(dot);
            if (name < 0 || !isNameToken(v_[name])) return -1;
            k = name;
        }
        const int b = prev(k);
        if (b < 0) return k;
        if (v_[b].type == T::Punct) return isAnyP(v_[b], "|+-*/%&~.") ? -1 : k;
        return v_[b].type == T::Word ? k : -1;  // WHERE, AND, NOT, ...; not after a literal or a name
    }

    // The last token of the column name that starts at s and stands alone as
    // an operand; -1 when there is none.
    int bareColumnStartingAt(int s) const {
        if (s < 0 || !isNameToken(v_[s])) return -1;
        int k = s;
        for (;;) {
            const int dot = next(k);
            if (dot < 0) return k;
            if (isP(v_[dot], '.')) {
                const int name = next(dot);
                if (name < 0 || !isNameToken(v_[name])) return -1;
                k = name;
                continue;
            }
            if (isAnyP(v_[dot], "(|+-*/%&") || is(v_[dot], "collate")) return -1;
            return k;
        }
    }

    // True when the literal at i is compared with a column standing alone.
    bool comparedWithColumn(int i) const {
        const int p = prev(i);
        const int q = next(i);
        if (p >= 0 && isAnyP(v_[p], "=<>") && !(q >= 0 && isAnyP(v_[q], "|+-*/%&"))) {
            int op = p;
            while (op - 1 >= begin_ && isAnyP(v_[op - 1], "<>!=")) --op;
            if (bareColumnEndingAt(prev(op)) >= 0) return true;
        }
        if (q >= 0 && isAnyP(v_[q], "=<>!") && !(p >= 0 && isAnyP(v_[p], "|+-*/%&~"))) {
            int op = q;
            while (op + 1 < end_ && isAnyP(v_[op + 1], "<>=")) ++op;
            if (bareColumnStartingAt(next(op)) >= 0) return true;
        }
        // x [NOT] BETWEEN 'a' AND 'b'
        int b = -1;
        if (p >= 0 && is(v_[p], "between")) b = p;
        else if (p >= 0 && is(v_[p], "and")) {
            const int lo = prev(p);
            const int bw = lo >= 0 && v_[lo].type == T::String ? prev(lo) : -1;
            if (bw >= 0 && is(v_[bw], "between")) b = bw;
        }
        if (b >= 0) {
            int x = prev(b);
            if (x >= 0 && is(v_[x], "not")) x = prev(x);
            return bareColumnEndingAt(x) >= 0;
        }
        return false;
    }

    // What the parenthesis that opens at open holds: the items of IN (...),
    // a row of VALUES (...), (...), ... (a row that follows another row), or
    // anything else. Each parenthesis is looked at once: a long VALUES list
    // does not go back over its rows for every literal.
    enum class Group : char { Other = 1, In, Values };
    Group groupOf(int open) {
        std::vector<int> rows;  // rows after the one that decides
        Group g = Group::Other;
        for (int o = open;;) {
            if (o >= begin_ && group_[o]) {
                g = Group(group_[o]);
                break;
            }
            const int p = prev(o);
            if (p >= 0 && is(v_[p], "in")) g = Group::In;
            else if (p >= 0 && is(v_[p], "values")) g = Group::Values;
            else if (p >= 0 && isP(v_[p], ',')) {
                const int c = prev(p);
                if (c >= 0 && isP(v_[c], ')') && match_[c] >= 0) {
                    rows.push_back(o);
                    o = match_[c];
                    continue;
                }
            }
            if (o >= begin_) group_[o] = char(g);
            break;
        }
        const Group fila = g == Group::Values ? Group::Values : Group::Other;
        for (int o : rows) group_[o] = char(fila);
        return rows.empty() ? g : fila;
    }

    void literal(int i, const std::vector<int>& open) {
        const int p = prev(i);
        if (p < 0 || !startsOperand(v_[p])) return;      // a name ('alias', a table) or DEFAULT 'x'
        if (isAnyWord(v_[p], {"like", "glob"})) return;  // a pattern: no collation applies
        if ((isP(v_[p], '(') || isP(v_[p], ',')) && !open.empty() && groupOf(open.back()) != Group::Other)
            return;  // an item of IN (...), whose left operand decides, or of VALUES
        if (comparedWithColumn(i)) return;
        mark(i);
    }

    void statement(int s, int e) {
        begin_ = s;
        end_ = e;
        int first = s < e && v_[s].type == T::Space ? next(s) : (s < e ? s : -1);
        if (first < 0) return;
        if (isAnyWord(v_[first], {"pragma", "alter", "drop", "attach", "detach", "vacuum", "reindex", "analyze"}))
            return;
        if (is(v_[first], "create")) {
            int k = next(first);
            while (k >= 0 && isAnyWord(v_[k], {"unique", "temp", "temporary", "virtual"})) k = next(k);
            if (k >= 0 && isAnyWord(v_[k], {"table", "index"})) return;
        }
        std::vector<int> open, cases, selects;
        for (int i = s; i < e; ++i) {
            const Tok& t = v_[i];
            if (t.type == T::Space) continue;
            if (isP(t, '(')) {
                open.push_back(i);
            } else if (isP(t, ')')) {
                if (!open.empty()) open.pop_back();
            } else if (t.type == T::String) {
                literal(i, open);
            } else if (isP(t, '|') && i + 1 < e && isP(v_[i + 1], '|')) {
                ++i;
                concatenated(i);
            } else if (t.type == T::Word) {
                if (is(t, "case")) {
                    cases.push_back(i);
                } else if (is(t, "end") && !cases.empty()) {
                    cases.pop_back();
                    mark(i);
                } else if (is(t, "select")) {
                    selects.push_back(i);
                } else if (is(t, "in")) {
                    const int o = next(i);
                    int x = prev(i);
                    if (x >= 0 && is(v_[x], "not")) x = prev(x);
                    if (o >= 0 && isP(v_[o], '(') && x >= 0 && isP(v_[x], ')') && !rowValue(x)) mark(x);
                } else if (isTextFunction(t)) {
                    const int o = next(i);
                    const int d = prev(i);
                    if (o >= 0 && isP(v_[o], '(') && match_[o] >= 0 && !(d >= 0 && isP(v_[d], '.'))) mark(match_[o]);
                }
            }
        }
        // Marks counted from the statement's start: whether an item holds
        // one is a subtraction.
        for (int i = s; i < e; ++i) marks_[i + 1] = marks_[i] + after_[i];
        // From the last SELECT back: one nested in another's result column
        // walks the rest of that column and the columns after it first, and
        // the outer one stops where it meets that walk.
        for (auto it = selects.rbegin(); it != selects.rend(); ++it) keepNames(*it);
    }

    // True when the parenthesis that closes at c holds a row value, (a, b).
    bool rowValue(int c) const {
        for (int k = match_[c] + 1; k > 0 && k < c; ++k) {
            if (isP(v_[k], ',')) return true;
            if (isP(v_[k], '(') && match_[k] > k) k = match_[k];
        }
        return false;
    }

    // The right-hand operand of "||" (the second bar at i).
    void concatenated(int i) {
        const int r = next(i);
        if (r < 0) return;
        if (isP(v_[r], '(')) {
            mark(match_[r]);
        } else if (v_[r].type == T::Word && next(r) >= 0 && isP(v_[next(r)], '(')) {
            mark(match_[next(r)]);
        } else if (isNameToken(v_[r])) {
            int k = r;
            while (next(k) >= 0 && isP(v_[next(k)], '.') && next(next(k)) >= 0) k = next(next(k));
            mark(k);
        }
    }

    // Result columns of the SELECT at sel whose text changed and that have no
    // name of their own are named by their old text, as SQLite named them.
    void keepNames(int sel) {
        int i = next(sel);
        while (i >= 0 && isAnyWord(v_[i], {"distinct", "all"})) i = next(i);
        if (i >= 0 && is(v_[i], "top")) {
            int a = next(i);
            if (a >= 0 && isP(v_[a], '(') && match_[a] >= 0) a = match_[a];
            i = a >= 0 ? next(a) : -1;
            if (i >= 0 && is(v_[i], "percent")) i = next(i);
        }
        int a = i;
        // The places of the current column walked so far; each learns where
        // its column ends.
        std::vector<int> walked;
        auto ends = [&](int b) {
            for (int w : walked) itemEnd_[w] = b;
            walked.clear();
            item(a, b);
        };
        for (int j = i; j >= 0 && j < end_;) {
            if (itemEnd_[j] >= 0) {
                // A SELECT nested here walked on from this place: the rest of
                // this column ends where that walk found, and the columns
                // after it are the ones that walk has named already.
                ends(itemEnd_[j]);
                return;
            }
            walked.push_back(j);
            const Tok& t = v_[j];
            const bool last = isP(t, ')') || isP(t, ';') ||
                              isAnyWord(t, {"from", "where", "group", "having", "order", "limit", "union", "intersect",
                                            "except", "window", "into"});
            if (last || isP(t, ',')) {
                ends(j);
                if (last) return;
                a = next(j);
                j = a;
                continue;
            }
            if (isP(t, '(') && match_[j] >= 0) j = match_[j];
            const int k = next(j);
            if (k < 0) {
                ends(end_);
                return;
            }
            j = k;
        }
    }

    // Names the result column from a to b (exclusive) by its old text when
    // its text changed and it has no name of its own. A column named already
    // keeps its name: the SELECTs are walked from the last back, and the
    // innermost SELECT whose column ends there names it, as when they were
    // walked from the first on and each named it again.
    void item(int a, int b) {
        if (a < 0 || a >= b) return;
        if (marks_[b] == marks_[a]) return;
        const int l = before(b);
        if (l < a || alias_.count(l)) return;
        const int p = before(l);
        const Tok& L = v_[l];
        const bool nameAtEnd = (L.type == T::Quoted || L.type == T::String || (L.type == T::Word && !is(L, "end"))) &&
                               p >= a &&
                               (is(v_[p], "as") || isP(v_[p], ')') || v_[p].type == T::Quoted ||
                                v_[p].type == T::String || v_[p].type == T::Number ||
                                (v_[p].type == T::Word && !startsOperand(v_[p]) &&
                                 !isAnyWord(v_[p], {"collate", "escape", "in", "null"})));
        if (nameAtEnd) return;
        bool whole = true;
        QString text = withLimits(v_, a, l + 1, kMaxKeptName, &whole).trimmed();
        if (!whole || text.size() > kMaxKeptName) return;
        text.replace(QLatin1Char('"'), QLatin1String("\"\""));
        alias_[l] = QLatin1Char('"') + text + QLatin1Char('"');
    }

    const std::vector<Tok>& v_;
    const int n_;
    std::vector<int> match_;
    std::vector<char> after_;
    std::vector<int> nextSolid_, prevSolid_;  // the solid neighbours of each token (-1: none)
    std::vector<char> group_;                 // groupOf of each "(" (0: not known yet)
    std::vector<int> itemEnd_;                // where the result column walked through each token ends
    std::vector<int> marks_;                  // marks before each token of the statement
    std::map<int, QString> alias_;
    int begin_ = 0, end_ = 0;
    bool changed_ = false;
};

}  // namespace

QString ToSqlite(const QString& text) {
    std::vector<Tok> v = lex(text);

    // Pass 1: prefixes, hints, identity, DELETE without FROM.
    std::vector<Tok> w;
    w.reserve(v.size());
    for (int i = 0; i < int(v.size()); ++i) {
        Tok t = v[i];
        if (t.type == T::Word) {
            if (t.text.startsWith(QLatin1String("@admin_"), Qt::CaseInsensitive)) t.text = t.text.mid(7);
            if (t.text.compare(QLatin1String("@@IDENTITY"), Qt::CaseInsensitive) == 0) {
                w.push_back({T::Word, QStringLiteral("last_insert_rowid()")});
                continue;
            }
            // dbo.<name>
            if (is(t, "dbo") && i + 1 < int(v.size()) && isP(v[i + 1], '.')) {
                ++i;
                continue;
            }
            // with ( nolock ) - any case and spacing
            if (is(t, "with")) {
                int a = nextSolid(v, i);
                if (a > 0 && isP(v[a], '(')) {
                    int b = nextSolid(v, a);
                    if (b > 0 && is(v[b], "nolock")) {
                        int c = nextSolid(v, b);
                        if (c > 0 && isP(v[c], ')')) {
                            w.push_back({T::Space, QStringLiteral(" ")});
                            i = c;
                            continue;
                        }
                    }
                }
            }
            // ISNULL is an operator word of SQLite: the function is IFNULL.
            if (is(t, "isnull")) {
                int a = nextSolid(v, i);
                if (a > 0 && isP(v[a], '(')) t.text = QStringLiteral("ifnull");
            }
            if (is(t, "delete")) {
                w.push_back(t);
                int a = nextSolid(v, i);
                if (a > 0 && v[a].type != T::Punct && !is(v[a], "from")) {
                    w.push_back({T::Space, QStringLiteral(" ")});
                    w.push_back({T::Word, QStringLiteral("FROM")});
                }
                continue;
            }
        }
        w.push_back(t);
    }

    // Texts compare as on the server.
    if (std::vector<Tok> x; TextCollation(w).run(x)) w.swap(x);
    return withLimits(w, 0, int(w.size()));
}

namespace {
// Pass 2: TOP n after SELECT [DISTINCT|ALL] becomes LIMIT n at the end of
// its own scope (the closing parenthesis of a subquery, or the end).
QString withLimits(const std::vector<Tok>& w, int from, int to, qsizetype limit, bool* whole) {
    struct Pending {
        int depth;
        QString limit;
    };
    // Pending limits, by depth from the bottom up: one is kept at the depth
    // of its SELECT, and leaving a depth gives its limits out, so those of
    // the current depth are the top of the list.
    std::vector<Pending> pending;
    QString out;
    // out up to its last character that is no blank: what follows it may be
    // cut, what comes before it stays.
    qsizetype solidEnd = 0;
    bool tooLong = false;
    auto add = [&](const QString& text) {
        qsizetype solid = text.size();
        while (solid > 0 && text[solid - 1].isSpace()) --solid;
        if (solid > 0 && limit >= 0 && out.size() + solid > limit) tooLong = true;
        if (tooLong) return;
        out += text;
        if (solid > 0) solidEnd = out.size() - text.size() + solid;
    };
    int depth = 0;
    auto flushAtDepth = [&](int d) {
        // Keep a trailing ";" after the LIMIT.
        size_t k = pending.size();
        while (k > 0 && pending[k - 1].depth == d) --k;
        for (size_t j = k; j < pending.size(); ++j) add(QStringLiteral(" LIMIT ") + pending[j].limit);
        pending.resize(k);
    };
    for (int i = from; i < to && !tooLong; ++i) {
        const Tok& t = w[i];
        if (isP(t, '(')) {
            ++depth;
            add(t.text);
            continue;
        }
        if (isP(t, ')')) {
            flushAtDepth(depth);
            --depth;
            add(t.text);
            continue;
        }
        if (isP(t, ';')) {
            // LIMIT goes before the statement's end.
            while (out.endsWith(QLatin1Char(' '))) out.chop(1);
            flushAtDepth(depth);
            add(t.text);
            continue;
        }
        if (is(t, "top")) {
            // Only directly after SELECT, SELECT DISTINCT or SELECT ALL.
            const qsizetype fin = solidEnd;
            qsizetype k = fin;
            while (k > 0 && out[k - 1].isLetter()) --k;
            const QStringView lastWord = QStringView(out).mid(k, fin - k);
            if (lastWord.compare(QLatin1String("select"), Qt::CaseInsensitive) == 0 ||
                lastWord.compare(QLatin1String("distinct"), Qt::CaseInsensitive) == 0 ||
                lastWord.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
                int a = nextSolid(w, i);
                bool paren = a > 0 && isP(w[a], '(');
                int num = paren ? nextSolid(w, a) : a;
                if (num > 0 && (w[num].type == T::Number || w[num].type == T::Word)) {
                    int end = num;
                    if (paren) {
                        int c = nextSolid(w, num);
                        if (c > 0 && isP(w[c], ')')) end = c;
                    }
                    int pct = nextSolid(w, end);
                    if (pct > 0 && is(w[pct], "percent")) {
                        i = pct;  // TOP n PERCENT: the whole set
                    } else {
                        pending.push_back({depth, w[num].text});
                        i = end;
                    }
                    continue;
                }
            }
        }
        if (t.type == T::Space) out += t.text;
        else add(t.text);
    }
    if (!pending.empty()) {
        while (out.endsWith(QLatin1Char(' ')) || out.endsWith(QLatin1Char('\r')) || out.endsWith(QLatin1Char('\n')))
            out.chop(1);
        // The end closes the outermost depth only (a parenthesis left open
        // keeps its limits).
        for (const Pending& p : pending)
            if (p.depth == 0) add(QStringLiteral(" LIMIT ") + p.limit);
    }
    if (whole) *whole = !tooLong;
    return out;
}
}  // namespace

int SkipQuoted(const QString& s, int i) {
    const int n = int(s.size());
    if (i < 0 || i >= n) return i;
    const QChar c = s[i];
    const QChar sig = i + 1 < n ? s[i + 1] : QChar();
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
        const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
        for (int j = i + 1; j < n; ++j) {
            if (s[j] != close) continue;
            if (j + 1 < n && s[j + 1] == close) {  // doubled: it stays inside
                ++j;
                continue;
            }
            return j + 1;
        }
        return n;
    }
    if (c == QLatin1Char('-') && sig == QLatin1Char('-')) {
        int j = i + 2;
        while (j < n && s[j] != QLatin1Char('\n') && s[j] != QLatin1Char('\r')) ++j;
        return j;
    }
    if (c == QLatin1Char('/') && sig == QLatin1Char('*')) {
        const int j = int(s.indexOf(QLatin1String("*/"), i + 2));
        return j < 0 ? n : j + 2;
    }
    return i;
}

namespace {
const char* const kStatementWords[] = {
    "INSERT", "UPDATE", "DELETE", "SELECT",   "CREATE", "DROP",    "ALTER", "EXEC",     "EXECUTE", "SET",    "DECLARE",
    "IF",     "BEGIN",  "COMMIT", "ROLLBACK", "WITH",   "REPLACE", "MERGE", "TRUNCATE", "PRAGMA",  "VACUUM",
};

QString firstWord(const QString& s) {
    QString t = s.trimmed();
    int i = 0;
    while (i < t.size() && (t[i].isLetter() || t[i] == QLatin1Char('_'))) ++i;
    return t.left(i).toUpper();
}

// The word that ends a text ("" when it ends with something else).
QString lastWord(const QString& s) {
    int fin = int(s.size());
    while (fin > 0 && s[fin - 1].isSpace()) --fin;
    int k = fin;
    while (k > 0 && (s[k - 1].isLetter() || s[k - 1] == QLatin1Char('_'))) --k;
    return s.mid(k, fin - k).toUpper();
}

// A trigger's body holds statements ended by ";": the trigger ends with END.
bool isTrigger(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^\\s*CREATE\\s+(TEMP\\s+|TEMPORARY\\s+)?TRIGGER\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(s).hasMatch();
}

struct Piece {
    QString text;
    bool hardEnd;  // ended by ";"
};

// Cuts a text where the server would: at ";" outside literals, quoted
// names, comments and parentheses (and, with atLineEnds, also at CR and LF
// outside them). Literals and quoted names are copied whole, comments are
// left out: an apostrophe in a comment starts no literal.
std::vector<Piece> cut(const QString& s, bool atLineEnds) {
    std::vector<Piece> out;
    QString cur;
    int depth = 0;
    const int n = int(s.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (const int fin = SkipQuoted(s, i); fin > i) {
            if (c == QLatin1Char('/')) cur += QLatin1Char(' ');  // a comment is left out
            else if (c != QLatin1Char('-')) cur += QStringView(s).mid(i, fin - i);
            i = fin - 1;
            continue;
        }
        if (c == QLatin1Char('(')) ++depth;
        if (c == QLatin1Char(')')) --depth;
        if (depth <= 0 && c == QLatin1Char(';') && !(isTrigger(cur) && lastWord(cur) != QLatin1String("END"))) {
            out.push_back({cur, true});
            cur.clear();
            continue;
        }
        if (atLineEnds && depth <= 0 && (c == QLatin1Char('\r') || c == QLatin1Char('\n'))) {
            out.push_back({cur, false});
            cur.clear();
            continue;
        }
        cur += c;
    }
    out.push_back({cur, false});
    return out;
}
}  // namespace

QStringList SplitStatements(const QString& text) {
    QStringList out;
    for (const Piece& p : cut(text, false)) {
        QString t = p.text.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

QStringList SplitScript(const QString& script) {
    QStringList out;
    bool hardEnd = true;
    for (const Piece& piece : cut(script, true)) {
        if (!piece.text.trimmed().isEmpty()) {
            QString fw = firstWord(piece.text);
            bool starts = false;
            for (const char* k : kStatementWords)
                if (fw == QLatin1String(k)) starts = true;
            // INSERT ... SELECT across lines stays one statement.
            if (starts && (fw == QLatin1String("SELECT") || fw == QLatin1String("WITH")) && !out.isEmpty() &&
                !hardEnd && firstWord(out.last()) == QLatin1String("INSERT") &&
                !out.last().contains(QLatin1String("VALUES"), Qt::CaseInsensitive))
                starts = false;
            if (starts || out.isEmpty() || hardEnd) out << piece.text;
            else out.last() += QLatin1Char(' ') + piece.text;
            hardEnd = false;
        }
        if (piece.hardEnd) hardEnd = true;
    }
    return out;
}

bool IsTransactionScript(const QString& text, QString* body) {
    QString t = text;
    int i = 0;
    while (i < t.size() && t[i].isSpace()) ++i;
    static const QString kBegin = QStringLiteral("BEGIN TRANSACTION");
    if (t.mid(i, kBegin.size()).compare(kBegin, Qt::CaseInsensitive) != 0) return false;
    int after = i + kBegin.size();
    if (after < t.size() && !t[after].isSpace() && t[after] != QLatin1Char(';')) return false;
    if (body) *body = t.mid(after);
    return true;
}

// ------------------------------------------------------------ SQLite side

namespace {

// Compares as the family's server: case ignored, trailing blanks ignored.
int collate(void*, int la, const void* a, int lb, const void* b) {
    const unsigned char* pa = static_cast<const unsigned char*>(a);
    const unsigned char* pb = static_cast<const unsigned char*>(b);
    while (la > 0 && pa[la - 1] == ' ') --la;
    while (lb > 0 && pb[lb - 1] == ' ') --lb;
    int n = la < lb ? la : lb;
    int i = 0;
    for (; i < n; ++i) {
        unsigned char ca = pa[i], cb = pb[i];
        if (ca == cb) continue;               // the same byte: the same letter so far
        if (ca >= 0x80 || cb >= 0x80) break;  // non-ASCII: full comparison below
        if (ca >= 'A' && ca <= 'Z') ca += 32;
        if (cb >= 'A' && cb <= 'Z') cb += 32;
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (i == n) return la == lb ? 0 : (la < lb ? -1 : 1);
    // The full comparison starts where the letter that differs starts (the
    // bytes before it are the same on both sides).
    while (i > 0 && (pa[i] & 0xC0) == 0x80) --i;
    QString sa = QString::fromUtf8(reinterpret_cast<const char*>(pa + i), la - i);
    QString sb = QString::fromUtf8(reinterpret_cast<const char*>(pb + i), lb - i);
    int c = sa.compare(sb, Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// LIKE as the family's server compares: "%" any run of characters, "_" one
// character, the ESCAPE character (when given) taking the next one as it
// stands, as SQLite reads them; letters match without regard to case, every
// letter and not only ASCII ones as SQLite's own LIKE does.
bool coincideLike(const QList<uint>& s, const QList<uint>& p, bool conEscape, uint escape) {
    const bool hayTodo = !conEscape || escape != '%';  // an escape "%" or "_" is no wildcard
    const bool hayUno = !conEscape || escape != '_';
    qsizetype si = 0, pi = 0, estrellaP = -1, estrellaS = 0;
    while (si < s.size()) {
        if (pi < p.size()) {
            const uint c = p[pi];
            if (hayTodo && c == '%') {
                estrellaP = pi++;
                estrellaS = si;
                continue;
            }
            if (conEscape && c == escape) {
                if (pi + 1 >= p.size()) return false;  // an escape at the end matches nothing
                if (p[pi + 1] == s[si]) {
                    pi += 2;
                    ++si;
                    continue;
                }
            } else if ((hayUno && c == '_') || c == s[si]) {
                ++pi;
                ++si;
                continue;
            }
        }
        if (estrellaP < 0) return false;
        pi = estrellaP + 1;
        si = ++estrellaS;
    }
    while (pi < p.size() && hayTodo && p[pi] == '%') ++pi;
    return pi == p.size();
}

QList<uint> plegado(sqlite3_value* v) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
    QList<uint> r = QString::fromUtf8(t, sqlite3_value_bytes(v)).toUcs4();
    for (uint& c : r) c = QChar::toCaseFolded(char32_t(c));
    return r;
}

// like(pattern, text [, escape]), what "text LIKE pattern [ESCAPE e]" calls.
void fnLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return;  // NULL
    const int limite = sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
    if (sqlite3_value_bytes(argv[0]) > limite) {
        sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    uint escape = 0;
    if (argc == 3) {
        const QList<uint> e = plegado(argv[2]);
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e[0];
    }
    sqlite3_result_int(ctx, coincideLike(plegado(argv[1]), plegado(argv[0]), argc == 3, escape) ? 1 : 0);
}

void fnGetDate(sqlite3_context* ctx, int, sqlite3_value**) {
    QByteArray s = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    sqlite3_result_text(ctx, s.constData(), s.size(), SQLITE_TRANSIENT);
}

void fnLen(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QString s = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
    int n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' ')) --n;  // LEN ignores trailing blanks
    sqlite3_result_int(ctx, n);
}

void fnIsNull(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

void fnSoloFecha(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QString s = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
    QByteArray d = s.left(10).toUtf8();
    sqlite3_result_text(ctx, d.constData(), d.size(), SQLITE_TRANSIENT);
}

}  // namespace

int CompareText(const QString& a, const QString& b) {
    QByteArray x = a.toUtf8(), y = b.toUtf8();
    return collate(nullptr, x.size(), x.constData(), y.size(), y.constData());
}

bool RegisterExtensions(sqlite3* db) {
    if (!db) return false;
    int rc = sqlite3_create_collation(db, kCollation, SQLITE_UTF8, nullptr, collate);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    rc |= sqlite3_create_function(db, "getdate", 0, SQLITE_UTF8, nullptr, fnGetDate, nullptr, nullptr);
    rc |= sqlite3_create_function(db, "len", 1, flags, nullptr, fnLen, nullptr, nullptr);
    rc |= sqlite3_create_function(db, "isnull", 2, flags, nullptr, fnIsNull, nullptr, nullptr);
    rc |= sqlite3_create_function(db, "fn_solo_fecha", 1, flags, nullptr, fnSoloFecha, nullptr, nullptr);
    rc |= sqlite3_create_function(db, "like", 2, flags, nullptr, fnLike, nullptr, nullptr);
    rc |= sqlite3_create_function(db, "like", 3, flags, nullptr, fnLike, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    return rc == SQLITE_OK;
}

}  // namespace kv::sql
