/*
 * Turns formula text into a tree of Nodo and evaluates that tree for a report, getting fields,
 * other formulas and the repeated-header state from a Contexto. Lexer cuts the text into tokens.
 * Parser builds the tree by recursive descent, lowest precedence first: If, Or, And, Not, one
 * comparison, then + - &, then * /, then signs, then values. While parsing it checks function
 * arity and turns Date of three literal numbers into a date literal. Evaluar walks the tree using
 * the Valor conversions (aNumero, aTexto, Comparar, EsVerdadero) and Moneda arithmetic rounded
 * half to even. Nesting is capped by kAnidamientoMaximo in three places: while parsing (Nivel,
 * medido), while walking (NivelFormula) and across formulas that use each other (RevarFormulas).
 * The last section reads and writes "name = value" assignments.
 */
#include "formula.h"

#include "outside/db/sql_adapter.h"

#include <QHash>
#include <QRegularExpression>
#include <limits>

namespace kv::rep {

namespace {

// Builds "Error en <lugar>[, posición p]: <que>[ (fórmula: <texto>)]" and throws it. Token
// positions are 1-based, so pos 0 means "no position" and is left out.
[[noreturn]] void fallo(const QString& lugar, int pos, const QString& que, const QString& texto = QString()) {
    QString d = QStringLiteral("Error en %1").arg(lugar);
    if (pos > 0) d += QStringLiteral(", posición %1").arg(pos);
    d += QStringLiteral(": ") + que;
    if (!texto.isEmpty()) d += QStringLiteral(" (fórmula: %1)").arg(texto);
    throw VbError(kErrFormulaReporte, d, QStringLiteral("ClsReporte"));
}

// The evaluation counterpart of fallo. Comparar calls it with pos 0, and Evaluar later throws it
// again with the node's position.
[[noreturn]] void falloEval(int pos, const QString& que) {
    throw VbError(kErrFormulaReporte,
                  pos > 0 ? QStringLiteral("Error al evaluar una fórmula, posición %1: %2").arg(pos).arg(que)
                          : QStringLiteral("Error al evaluar una fórmula: %1").arg(que),
                  QStringLiteral("ClsReporte"));
}

// Divides in 128 bits and rounds ties to even. Examples: 5/2 gives q=2, r=1, a tie with q even, so
// 2 stays. 7/2 gives q=3, a tie with q odd, so 4. -7/2 truncates to q=-3, r=-1; the signs differ,
// so the result is -4. A quotient that does not fit int64 goes to ErrorDesbordamiento.
int64_t divRedondeo(__int128 n, __int128 d) {
    // Half to even.
    __int128 q = n / d, r = n % d;
    if (r != 0) {
        // Comparing twice the remainder's size with |d| finds "more than half" or "exactly half"
        // without fractions.
        __int128 dos = 2 * (r < 0 ? -r : r), ad = d < 0 ? -d : d;
        bool neg = (n < 0) != (d < 0);
        // Truncating division moved q toward zero, so rounding up in size steps away from zero: -1
        // when the signs differ.
        if (dos > ad || (dos == ad && (q % 2 != 0))) q += neg ? -1 : 1;
    }
    if (q < std::numeric_limits<int64_t>::min() || q > std::numeric_limits<int64_t>::max()) ErrorDesbordamiento();
    return int64_t(q);
}

// Both raw values carry the scale S, so their product carries S twice; one rounded division by
// kScale brings it back to S. The 128-bit product cannot overflow before that division.
Moneda mult(Moneda a, Moneda b) { return Moneda::fromRaw(divRedondeo(__int128(a.raw()) * b.raw(), Moneda::kScale)); }
Moneda divi(Moneda a, Moneda b, int pos) {
    if (b.raw() == 0)
        throw VbError(kErrDivByZero, QStringLiteral("División por cero (posición %1)").arg(pos),
                      QStringLiteral("ClsReporte"));
    // Multiplying the numerator by kScale first keeps the quotient at scale S. A zero divisor
    // raises kErrDivByZero, naming the formula position.
    return Moneda::fromRaw(divRedondeo(__int128(a.raw()) * Moneda::kScale, b.raw()));
}

QString textoMuyAnidada() { return QStringLiteral("fórmula anidada a más de %1 niveles").arg(kAnidamientoMaximo); }

// ------------------------------------------------------------------ tokens

struct Tok {
    // Campo is {VIEW.FIELD} and Form is {@name}, both without braces. Id holds an upper-cased
    // word. pos is 1-based, and the Fin token gets the position just past the text.
    enum Clase { Fin, Num, Txt, Campo, Form, Id, Op } clase = Fin;
    QString s;
    int pos = 0;
};

class Lexer {
public:
    Lexer(const QString& t, const QString& lugar) : t_(t), lugar_(lugar) {}
    // The list always ends with one Fin token. The parser can therefore read act() at the end of
    // the formula without a bounds check.
    std::vector<Tok> todos() {
        std::vector<Tok> v;
        for (;;) {
            Tok k = sig();
            v.push_back(k);
            if (k.clase == Tok::Fin) break;
        }
        return v;
    }

private:
    Tok sig() {
        while (i_ < t_.size() && t_[i_].isSpace()) ++i_;
        Tok k;
        // 1-based so that fallo can use 0 for "unknown".
        k.pos = i_ + 1;
        if (i_ >= t_.size()) return k;
        QChar c = t_[i_];
        // A brace reference runs to the first '}' with no nesting. Spaces are trimmed, and a
        // leading '@' makes it a formula reference.
        if (c == QLatin1Char('{')) {
            int fin = t_.indexOf(QLatin1Char('}'), i_);
            if (fin < 0) fallo(lugar_, k.pos, QStringLiteral("falta la llave de cierre '}'"), t_);
            QString dentro = t_.mid(i_ + 1, fin - i_ - 1).trimmed();
            i_ = fin + 1;
            if (dentro.startsWith(QLatin1Char('@'))) {
                k.clase = Tok::Form;
                k.s = dentro.mid(1).trimmed();
            } else {
                k.clase = Tok::Campo;
                k.s = dentro;
            }
            if (k.s.isEmpty()) fallo(lugar_, k.pos, QStringLiteral("referencia vacía entre llaves"), t_);
            return k;
        }
        // Text runs between matching quotes of either kind, and a doubled quote stands for one
        // quote. A lone quote ends the text only when cierra says so; otherwise it is kept. In
        // 'O'Brien' the middle quote is followed by the word BRIEN, not AND or OR, so the text is
        // O'Brien.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString s;
            int j = i_ + 1;
            for (;;) {
                if (j >= t_.size()) fallo(lugar_, k.pos, QStringLiteral("texto sin comilla de cierre"), t_);
                if (t_[j] == c) {
                    if (j + 1 < t_.size() && t_[j + 1] == c) {
                        s += c;
                        j += 2;
                        continue;
                    }
                    if (cierra(j, c)) break;
                }
                s += t_[j++];
            }
            i_ = j + 1;
            k.clase = Tok::Txt;
            k.s = s;
            return k;
        }
        // Takes a run of digits and dots, and allows a leading dot before a digit. Malformed runs
        // such as "1.2.3" are accepted here and refused in primario by parseInvariant.
        if (c.isDigit() || (c == QLatin1Char('.') && i_ + 1 < t_.size() && t_[i_ + 1].isDigit())) {
            int j = i_;
            while (j < t_.size() && (t_[j].isDigit() || t_[j] == QLatin1Char('.'))) ++j;
            k.clase = Tok::Num;
            k.s = t_.mid(i_, j - i_);
            i_ = j;
            return k;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i_;
            while (j < t_.size() && (t_[j].isLetterOrNumber() || t_[j] == QLatin1Char('_'))) ++j;
            k.clase = Tok::Id;
            // Words are upper-cased, so keywords and function names match in any case ("if", "If",
            // "IF").
            k.s = t_.mid(i_, j - i_).toUpper();
            i_ = j;
            return k;
        }
        // The two-character operators are tried first, so "<=" is not read as "<" followed by "=".
        static const QStringList dobles = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
        for (const QString& d : dobles)
            if (t_.mid(i_, 2) == d) {
                k.clase = Tok::Op;
                k.s = d;
                i_ += 2;
                return k;
            }
        if (QStringLiteral("=<>+-*/&(),").contains(c)) {
            k.clase = Tok::Op;
            k.s = c;
            ++i_;
            return k;
        }
        fallo(lugar_, k.pos, QStringLiteral("carácter inesperado '%1'").arg(c), t_);
    }
    // Whether the quote at j ends its text: it is followed by the end, by an
    // operator, a parenthesis, a comma or a word of the language; or no other
    // quote comes after it.
    bool cierra(int j, QChar c) const {
        int k = j + 1;
        while (k < t_.size() && t_[k].isSpace()) ++k;
        // If no later quote of the same kind exists, nothing else could close the text, so this
        // quote does.
        if (k >= t_.size() || t_.indexOf(c, k) < 0) return true;
        const QChar x = t_[k];
        if (QStringLiteral("=<>+-*/&),}").contains(x)) return true;
        if (!x.isLetter()) return false;
        int f = k;
        while (f < t_.size() && (t_[f].isLetterOrNumber() || t_[f] == QLatin1Char('_'))) ++f;
        const QString w = t_.mid(k, f - k).toUpper();
        // When blanks separate the quote from the word, any of AND, OR, THEN or ELSE ends the
        // text.
        if (k > j + 1)
            return w == QLatin1String("AND") || w == QLatin1String("OR") || w == QLatin1String("THEN") ||
                   w == QLatin1String("ELSE");
        // Right after the quote ("'A'AND ..."): only AND or OR followed by a blank.
        return (w == QLatin1String("AND") || w == QLatin1String("OR")) && f < t_.size() && t_[f].isSpace();
    }

    // A reference to the caller's text. The Lexer is only used as a temporary inside the Parser
    // constructor, so the text outlives it there.
    const QString& t_;
    QString lugar_;
    int i_ = 0;
};

// ------------------------------------------------------------------ parser

class Parser {
public:
    // The whole formula is tokenized up front; k_ indexes toks_, and toks_ always ends with Fin.
    Parser(const QString& t, const QString& lugar) : texto_(t), lugar_(lugar) { toks_ = Lexer(t, lugar).todos(); }

    // Any token left after a complete expression is an error; for example "1 2" reports "sobra
    // '2'".
    NodoPtr todo() {
        NodoPtr n = expr();
        if (act().clase != Tok::Fin)
            error(QStringLiteral("sobra '%1'").arg(act().s.isEmpty() ? QStringLiteral("?") : act().s));
        return n;
    }

private:
    const Tok& act() const { return toks_[k_]; }
    bool esOp(const char* s) const { return act().clase == Tok::Op && act().s == QLatin1String(s); }
    bool esId(const char* s) const { return act().clase == Tok::Id && act().s == QLatin1String(s); }
    // At the end of the text, the message notes that the formula ended too soon. "sobra" messages
    // are left alone, since they cannot occur at the end.
    [[noreturn]] void error(const QString& que) {
        QString q = que;
        if (act().clase == Tok::Fin && !que.startsWith(QLatin1String("sobra")))
            q += QStringLiteral(" (la fórmula termina antes)");
        fallo(lugar_, act().pos, q, texto_);
    }
    void esperarOp(const char* s) {
        if (!esOp(s)) error(QStringLiteral("se esperaba '%1'").arg(QLatin1String(s)));
        ++k_;
    }
    [[noreturn]] void muyAnidada(int pos) { fallo(lugar_, pos, textoMuyAnidada()); }
    // One level deeper in the parser (the text nests: parentheses, calls,
    // signs, NOT, If), refused past the limit before the stack grows.
    struct Nivel {
        Parser& p;
        explicit Nivel(Parser& x) : p(x) {
            // The counter is undone by hand before the throw, because a constructor that throws
            // never runs its destructor.
            if (++p.nivel_ > kAnidamientoMaximo) {
                --p.nivel_;
                p.muyAnidada(p.act().pos);
            }
        }
        ~Nivel() { --p.nivel_; }
    };
    // A node with children: its height, refused past the limit before the
    // tree grows further (a chain of operators nests without parentheses).
    NodoPtr medido(std::shared_ptr<Nodo> n) {
        // The height is one more than the tallest child. Null children, such as a missing Else,
        // are skipped.
        for (const NodoPtr& h : n->hijos)
            if (h) n->altura = std::max(n->altura, h->altura + 1);
        if (n->altura > kAnidamientoMaximo) muyAnidada(n->pos);
        return n;
    }
    NodoPtr binario(const QString& op, NodoPtr a, NodoPtr b, int pos) {
        auto n = std::make_shared<Nodo>();
        n->clase = Nodo::Binario;
        n->nombre = op;
        n->pos = pos;
        n->hijos = {std::move(a), std::move(b)};
        return medido(n);
    }

    // If has the lowest precedence, so Then and Else each take a full expression, which may be
    // another If. Without Else the third child stays null, and Evaluar then yields null.
    NodoPtr expr() {
        Nivel nivel(*this);
        if (esId("IF")) {
            int pos = act().pos;
            ++k_;
            NodoPtr c = expr();
            if (!esId("THEN")) error(QStringLiteral("se esperaba 'Then'"));
            ++k_;
            NodoPtr a = expr();
            NodoPtr b;
            if (esId("ELSE")) {
                ++k_;
                b = expr();
            }
            auto n = std::make_shared<Nodo>();
            n->clase = Nodo::Si;
            n->pos = pos;
            n->hijos = {c, a, b};
            return medido(n);
        }
        return orExpr();
    }
    // The loop builds left-associative trees: "a OR b OR c" becomes OR(OR(a,b),c). A long chain
    // therefore grows the tree with no parentheses, and binario checks its height through medido.
    NodoPtr orExpr() {
        NodoPtr a = andExpr();
        while (esId("OR")) {
            int pos = act().pos;
            ++k_;
            a = binario(QStringLiteral("OR"), a, andExpr(), pos);
        }
        return a;
    }
    NodoPtr andExpr() {
        NodoPtr a = notExpr();
        while (esId("AND")) {
            int pos = act().pos;
            ++k_;
            a = binario(QStringLiteral("AND"), a, notExpr(), pos);
        }
        return a;
    }
    NodoPtr notExpr() {
        if (esId("NOT")) {
            Nivel nivel(*this);
            int pos = act().pos;
            ++k_;
            auto n = std::make_shared<Nodo>();
            n->clase = Nodo::Unario;
            n->nombre = QStringLiteral("NOT");
            n->pos = pos;
            n->hijos = {notExpr()};
            return medido(n);
        }
        return cmpExpr();
    }
    // At most one comparison per level: "a < b < c" is refused, while "(a < b) = c" is accepted.
    NodoPtr cmpExpr() {
        NodoPtr a = addExpr();
        static const QStringList ops = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("<"),
                                        QStringLiteral("<="), QStringLiteral(">"),  QStringLiteral(">=")};
        if (act().clase == Tok::Op && ops.contains(act().s)) {
            QString op = act().s;
            int pos = act().pos;
            ++k_;
            a = binario(op, a, addExpr(), pos);
            if (act().clase == Tok::Op && ops.contains(act().s)) error(QStringLiteral("dos comparaciones seguidas"));
        }
        return a;
    }
    // & has the same precedence as + and -, so "'N' & 1 + 2" groups as ('N' & 1) + 2.
    NodoPtr addExpr() {
        NodoPtr a = mulExpr();
        while (esOp("+") || esOp("-") || esOp("&")) {
            QString op = act().s;
            int pos = act().pos;
            ++k_;
            a = binario(op, a, mulExpr(), pos);
        }
        return a;
    }
    NodoPtr mulExpr() {
        NodoPtr a = unario();
        while (esOp("*") || esOp("/")) {
            QString op = act().s;
            int pos = act().pos;
            ++k_;
            a = binario(op, a, unario(), pos);
        }
        return a;
    }
    // Signs recurse, so "--1" is -(-1). A plus sign adds no node but still counts one parser
    // level.
    NodoPtr unario() {
        if (esOp("-")) {
            Nivel nivel(*this);
            int pos = act().pos;
            ++k_;
            auto n = std::make_shared<Nodo>();
            n->clase = Nodo::Unario;
            n->nombre = QStringLiteral("-");
            n->pos = pos;
            n->hijos = {unario()};
            return medido(n);
        }
        if (esOp("+")) {
            Nivel nivel(*this);
            ++k_;
            return unario();
        }
        return primario();
    }
    NodoPtr primario() {
        const Tok t = act();
        auto n = std::make_shared<Nodo>();
        n->pos = t.pos;
        switch (t.clase) {
        case Tok::Num: {
            Moneda m;
            bool valido = false;
            // parseInvariant may throw for numbers too large for Moneda; that becomes a parse
            // error at this position. It returns false for malformed forms.
            try {
                valido = Moneda::parseInvariant(t.s, m);
            } catch (const VbError& e) {
                error(QStringLiteral("número fuera de rango '%1' (%2)").arg(t.s, e.description()));
            }
            if (!valido) error(QStringLiteral("número no válido '%1'").arg(t.s));
            ++k_;
            n->valor = Valor::numero(m);
            return n;
        }
        case Tok::Txt:
            ++k_;
            n->valor = Valor::texto(t.s);
            return n;
        case Tok::Campo: {
            // The reference needs a dot with text on both sides and is split at the first dot:
            // {V.A.B} gives view V and field "A.B", both upper-cased.
            int punto = t.s.indexOf(QLatin1Char('.'));
            if (punto <= 0 || punto == t.s.size() - 1)
                error(QStringLiteral("la referencia {%1} no es de la forma {VISTA.CAMPO}").arg(t.s));
            ++k_;
            n->clase = Nodo::Campo;
            n->vista = t.s.left(punto).trimmed().toUpper();
            n->campo = t.s.mid(punto + 1).trimmed().toUpper();
            return n;
        }
        case Tok::Form:
            ++k_;
            n->clase = Nodo::RefFormula;
            n->nombre = t.s.toUpper();
            return n;
        case Tok::Id: {
            if (t.s == QLatin1String("TRUE") || t.s == QLatin1String("FALSE")) {
                ++k_;
                n->valor = Valor::logico(t.s == QLatin1String("TRUE"));
                return n;
            }
            // An If reached here, as in "1 + If ...", is parsed as a full expression, so its Else
            // branch takes the rest of the text.
            if (t.s == QLatin1String("IF")) return expr();
            static const QStringList reservadas = {QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"),
                                                   QStringLiteral("THEN"), QStringLiteral("ELSE")};
            // A keyword where a value should be means a missing operand, as in "1 AND AND 2".
            if (reservadas.contains(t.s)) error(QStringLiteral("falta un valor antes de '%1'").arg(t.s));
            ++k_;
            n->clase = Nodo::Funcion;
            n->nombre = t.s;
            if (t.s == QLatin1String("INREPEATEDGROUPHEADER") && !esOp("("))
                return n;  // a value, as written in Crystal
            esperarOp("(");
            if (!esOp(")")) {
                n->hijos.push_back(expr());
                while (esOp(",")) {
                    ++k_;
                    n->hijos.push_back(expr());
                }
            }
            esperarOp(")");
            // Arity is checked while parsing, so Evaluar indexes arguments without checking
            // counts. Unknown names are refused here too.
            comprobarFuncion(*n);
            medido(n);
            // Height is measured before folding; a folded Date becomes a plain literal.
            if (n->nombre == QLatin1String("DATE")) return fechaConstante(n);
            return n;
        }
        case Tok::Op:
            // Parentheses leave no node in the tree; they only cost a Nivel through expr.
            if (t.s == QLatin1String("(")) {
                ++k_;
                NodoPtr e = expr();
                esperarOp(")");
                return e;
            }
            error(QStringLiteral("se esperaba un valor y se encontró '%1'").arg(t.s));
        case Tok::Fin: error(QStringLiteral("se esperaba un valor"));
        }
        error(QStringLiteral("se esperaba un valor"));
    }
    void comprobarFuncion(const Nodo& n) {
        struct F {
            const char* nombre;
            int min, max;
        };
        static const F fs[] = {{"DATE", 1, 3},
                               {"TRIM", 1, 1},
                               {"UPPERCASE", 1, 1},
                               {"UCASE", 1, 1},
                               {"LOWERCASE", 1, 1},
                               {"LCASE", 1, 1},
                               {"TOTEXT", 1, 2},
                               {"CSTR", 1, 2},
                               {"ISNULL", 1, 1},
                               {"LEN", 1, 1},
                               {"LENGTH", 1, 1},
                               {"LEFT", 2, 2},
                               {"RIGHT", 2, 2},
                               {"MID", 2, 3},
                               {"ROUND", 1, 2},
                               {"ABS", 1, 1},
                               {"TONUMBER", 1, 1},
                               {"VAL", 1, 1},
                               {"INREPEATEDGROUPHEADER", 0, 0}};
        for (const F& f : fs)
            if (n.nombre == QLatin1String(f.nombre)) {
                int c = int(n.hijos.size());
                if (c < f.min || c > f.max)
                    fallo(lugar_, n.pos,
                          QStringLiteral("la función %1 lleva %2 argumentos")
                              .arg(n.nombre)
                              .arg(f.min == f.max ? QString::number(f.min)
                                                  : QStringLiteral("%1 a %2").arg(f.min).arg(f.max)),
                          texto_);
                // Two arguments fit the table's 1..3 range but match neither form, so they are
                // refused separately.
                if (n.nombre == QLatin1String("DATE") && c == 2)  // a text or a date, or year, month and day
                    fallo(lugar_, n.pos, QStringLiteral("la función DATE lleva 1 o 3 argumentos"), texto_);
                return;
            }
        fallo(lugar_, n.pos, QStringLiteral("función desconocida '%1'").arg(n.nombre), texto_);
    }
    // Date(y, m, d) of three literal numbers becomes a date literal.
    NodoPtr fechaConstante(const std::shared_ptr<Nodo>& n) {
        if (n->hijos.size() != 3) return n;
        int p[3];
        for (int i = 0; i < 3; ++i) {
            const Nodo& h = *n->hijos[i];
            if (h.clase != Nodo::Literal || h.valor.tipo != Valor::Numero) return n;
            // The integer part, truncated toward zero: 2024.7 gives 2024.
            p[i] = int(h.valor.num.raw() / Moneda::kScale);
        }
        QDate d(p[0], p[1], p[2]);
        // An impossible date, such as day 30 of month 2, is reported when the text is parsed, not
        // when it is printed.
        if (!d.isValid())
            fallo(lugar_, n->pos, QStringLiteral("fecha no válida Date(%1,%2,%3)").arg(p[0]).arg(p[1]).arg(p[2]),
                  texto_);
        auto l = std::make_shared<Nodo>();
        l->pos = n->pos;
        l->valor = Valor::deFecha(d);
        return l;
    }

    QString texto_, lugar_;
    std::vector<Tok> toks_;
    size_t k_ = 0;
    int nivel_ = 0;
};

// The default mask is "0" for whole numbers and "#,##0.00" when there is a fractional part.
QString mascaraPorDefecto(Moneda m) {
    return m.raw() % Moneda::kScale == 0 ? QStringLiteral("0") : QStringLiteral("#,##0.00");
}

// Null and numbers pass through unchanged, and blank text becomes null. Other text must parse with
// a point as the decimal separator. Booleans become 1 or 0, and anything else, including dates,
// raises.
Valor aNumero(const Valor& v, int pos) {
    if (v.tipo == Valor::Numero || v.tipo == Valor::Nulo) return v;
    if (v.tipo == Valor::Texto) {
        Moneda m;
        QString t = v.txt.trimmed();
        if (t.isEmpty()) return Valor();
        if (Moneda::parseInvariant(t, m)) return Valor::numero(m);
    }
    if (v.tipo == Valor::Logico) return Valor::numero(Moneda::fromInt(v.b ? 1 : 0));
    falloEval(pos, QStringLiteral("se esperaba un número"));
}

// Numbers use the invariant form and booleans "True"/"False"; mostrar uses different words for
// booleans.
QString aTexto(const Valor& v) {
    switch (v.tipo) {
    case Valor::Nulo: return QString();
    case Valor::Texto: return v.txt;
    case Valor::Numero: return v.num.toInvariant();
    case Valor::Fecha: return ShortDate(v.fecha);
    case Valor::Logico: return v.b ? QStringLiteral("True") : QStringLiteral("False");
    }
    return QString();
}

}  // namespace

// ------------------------------------------------------------------ values

QDate FechaDeTexto(const QString& t0) {
    // Tries ISO on the first 10 characters (which allows a trailing time), then yyyyMMdd when the
    // first 8 characters read as a positive integer, then the short date up to the first blank. It
    // returns an invalid QDate when none fits.
    QString t = t0.trimmed();
    if (t.isEmpty()) return QDate();
    QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    if (d.isValid()) return d;
    if (t.size() >= 8 && t.left(8).toInt() > 0) {
        d = QDate::fromString(t.left(8), QStringLiteral("yyyyMMdd"));
        if (d.isValid()) return d;
    }
    int sp = t.indexOf(QLatin1Char(' '));
    return ParseShortDate(sp > 0 ? t.left(sp) : t);
}

Valor Valor::deVariant(const QVariant& q) {
    // An invalid or SQL-null variant becomes Nulo. Integer types convert exactly, floats go
    // through fromDouble, and a date-time keeps only its date. Every other type becomes text.
    if (!q.isValid() || q.isNull()) return Valor();
    switch (q.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Long: return numero(Moneda::fromInt(q.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float: return numero(Moneda::fromDouble(q.toDouble()));
    case QMetaType::QDate: return deFecha(q.toDate());
    case QMetaType::QDateTime: return deFecha(q.toDateTime().date());
    case QMetaType::Bool: return logico(q.toBool());
    default: break;
    }
    return texto(q.toString());
}

QString Valor::mascaraUsada(const QString& mascara) const {
    // Only numbers get a default mask, and only when the given mask is empty.
    return mascara.isEmpty() && tipo == Numero ? mascaraPorDefecto(num) : mascara;
}

QString Valor::mostrar(const QString& mascara) const {
    switch (tipo) {
    case Nulo: return QString();
    case Texto: return txt;
    case Numero: return FormatNumber(num, mascaraUsada(mascara));
    // Dates without a mask use the short date; with a mask they are formatted as midnight of that
    // day.
    case Fecha: return mascara.isEmpty() ? ShortDate(fecha) : FormatDate(QDateTime(fecha, QTime(0, 0)), mascara);
    case Logico: return b ? QStringLiteral("Verdadero") : QStringLiteral("Falso");
    }
    return QString();
}

std::optional<int> Comparar(const Valor& a, const Valor& b) {
    // A null on either side gives no order, and Evaluar then makes every comparison false.
    if (a.esNulo() || b.esNulo()) return std::nullopt;
    auto signo = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    // A date on either side wins: the other side is read as a date, and it is an error if that
    // fails.
    if (a.tipo == Valor::Fecha || b.tipo == Valor::Fecha) {
        QDate x = a.tipo == Valor::Fecha ? a.fecha : FechaDeTexto(aTexto(a));
        QDate y = b.tipo == Valor::Fecha ? b.fecha : FechaDeTexto(aTexto(b));
        if (!x.isValid() || !y.isValid())
            falloEval(0, QStringLiteral("no se puede comparar una fecha con '%1'")
                             .arg(a.tipo == Valor::Fecha ? aTexto(b) : aTexto(a)));
        return signo(x, y);
    }
    // Failing that, a number wins: the other side is converted, blank text gives no order, and
    // non-numeric text raises from aNumero.
    if (a.tipo == Valor::Numero || b.tipo == Valor::Numero) {
        Valor x = aNumero(a, 0), y = aNumero(b, 0);
        if (x.esNulo() || y.esNulo()) return std::nullopt;
        return signo(x.num, y.num);
    }
    if (a.tipo == Valor::Logico && b.tipo == Valor::Logico) return signo(a.b, b.b);
    // Otherwise both sides are compared as text through sql::CompareText, and the result is
    // reduced to -1, 0 or 1.
    int c = sql::CompareText(aTexto(a), aTexto(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Truth: a nonzero number, text that is not blank, or any date. Null is false.
bool EsVerdadero(const Valor& v) {
    switch (v.tipo) {
    case Valor::Logico: return v.b;
    case Valor::Numero: return v.num.raw() != 0;
    case Valor::Texto: return !v.txt.trimmed().isEmpty();
    case Valor::Fecha: return true;
    case Valor::Nulo: return false;
    }
    return false;
}

NodoPtr Analizar(const QString& texto, const QString& lugar) {
    // Blank text gives nullptr, so callers must accept a missing tree.
    if (texto.trimmed().isEmpty()) return nullptr;
    return Parser(texto, lugar).todo();
}

// ------------------------------------------------------------------ evaluation

namespace {
// The levels of each walk under way on this thread.
thread_local int tNiveles[2] = {0, 0};
}  // namespace

NivelFormula::NivelFormula(Recorrido r, int pos) : cuenta_(tNiveles[r]) {
    // As in Nivel, the counter is undone before throwing, because the destructor will not run. The
    // message depends on which walk hit the limit.
    if (++cuenta_ <= kAnidamientoMaximo) return;
    --cuenta_;
    if (r == Evaluacion) falloEval(pos, textoMuyAnidada());
    throw VbError(
        kErrFormulaReporte,
        QStringLiteral("Error al traducir una fórmula a SQL, posición %1: %2").arg(pos).arg(textoMuyAnidada()),
        QStringLiteral("ClsReporte"));
}

NivelFormula::~NivelFormula() { --cuenta_; }

Valor Evaluar(const Nodo& n, const Contexto& ctx) {
    // Each recursive call counts one level, so deep trees stop with a formula error instead of
    // exhausting the stack.
    NivelFormula nivel(NivelFormula::Evaluacion, n.pos);
    switch (n.clase) {
    case Nodo::Literal: return n.valor;
    case Nodo::Campo: return ctx.campo(n);
    case Nodo::RefFormula: return ctx.formula(n.nombre, n.pos);
    case Nodo::Si: {
        // Only the chosen branch is evaluated.
        if (EsVerdadero(Evaluar(*n.hijos[0], ctx))) return Evaluar(*n.hijos[1], ctx);
        return n.hijos[2] ? Evaluar(*n.hijos[2], ctx) : Valor();
    }
    case Nodo::Unario: {
        Valor v = Evaluar(*n.hijos[0], ctx);
        // NOT of null is True, since null is not true. Minus keeps null and raises on text that is
        // not numeric.
        if (n.nombre == QLatin1String("NOT")) return Valor::logico(!EsVerdadero(v));
        v = aNumero(v, n.pos);
        return v.esNulo() ? v : Valor::numero(-v.num);
    }
    case Nodo::Binario: {
        const QString& op = n.nombre;
        // And and Or stop early and always return a boolean; a null operand counts as false.
        if (op == QLatin1String("AND")) {
            if (!EsVerdadero(Evaluar(*n.hijos[0], ctx))) return Valor::logico(false);
            return Valor::logico(EsVerdadero(Evaluar(*n.hijos[1], ctx)));
        }
        if (op == QLatin1String("OR")) {
            if (EsVerdadero(Evaluar(*n.hijos[0], ctx))) return Valor::logico(true);
            return Valor::logico(EsVerdadero(Evaluar(*n.hijos[1], ctx)));
        }
        // Both sides are evaluated before the operator is chosen, so the operands' errors surface
        // even if the operator would not need them.
        Valor a = Evaluar(*n.hijos[0], ctx), b = Evaluar(*n.hijos[1], ctx);
        if (op == QLatin1String("&")) return Valor::texto(aTexto(a) + aTexto(b));
        // The comparison operators are the only ones starting with '=', '<' or '>'. A Comparar
        // error is thrown again with this node's position, keeping the text after its last ": ".
        if (op.size() <= 2 && (op[0] == QLatin1Char('=') || op[0] == QLatin1Char('<') || op[0] == QLatin1Char('>'))) {
            std::optional<int> c;
            try {
                c = Comparar(a, b);
            } catch (const VbError& e) { falloEval(n.pos, e.description().section(QStringLiteral(": "), -1)); }
            // A null operand makes every comparison false, "<>" included.
            if (!c) return Valor::logico(false);
            int r = *c;
            if (op == QLatin1String("=")) return Valor::logico(r == 0);
            if (op == QLatin1String("<>")) return Valor::logico(r != 0);
            if (op == QLatin1String("<")) return Valor::logico(r < 0);
            if (op == QLatin1String("<=")) return Valor::logico(r <= 0);
            if (op == QLatin1String(">")) return Valor::logico(r > 0);
            return Valor::logico(r >= 0);
        }
        // + joins text unless the left side is numeric text and the right side a number. So '5' +
        // 3 gives 8, 3 + '5' gives "35", '5' + '3' gives "53" and 'a' + 3 gives "a3".
        if (op == QLatin1String("+") && (a.tipo == Valor::Texto || b.tipo == Valor::Texto) &&
            !(a.tipo == Valor::Texto && aNumero(a, n.pos).tipo == Valor::Numero && b.tipo == Valor::Numero))
            return Valor::texto(aTexto(a) + aTexto(b));
        if (a.tipo == Valor::Fecha && b.tipo != Valor::Fecha &&
            (op == QLatin1String("+") || op == QLatin1String("-"))) {
            Valor d = aNumero(b, n.pos);
            if (d.esNulo()) return Valor();
            // Whole days only, truncated: a date + 2.9 adds 2 days.
            int64_t dias = d.num.raw() / Moneda::kScale;
            return Valor::deFecha(a.fecha.addDays(op == QLatin1String("+") ? dias : -dias));
        }
        if (a.tipo == Valor::Fecha && b.tipo == Valor::Fecha && op == QLatin1String("-"))
            return Valor::numero(Moneda::fromInt(b.fecha.daysTo(a.fecha)));
        // The remaining arithmetic is numeric, and a null operand gives null.
        Valor x = aNumero(a, n.pos), y = aNumero(b, n.pos);
        if (x.esNulo() || y.esNulo()) return Valor();
        if (op == QLatin1String("+")) return Valor::numero(x.num + y.num);
        if (op == QLatin1String("-")) return Valor::numero(x.num - y.num);
        if (op == QLatin1String("*")) return Valor::numero(mult(x.num, y.num));
        // The parser produces no other operator, so what remains is "/".
        return Valor::numero(divi(x.num, y.num, n.pos));
    }
    case Nodo::Funcion: {
        std::vector<Valor> a;
        // Every argument is evaluated before the function runs; there is no short-circuit here.
        for (const auto& h : n.hijos) a.push_back(Evaluar(*h, ctx));
        const QString& f = n.nombre;
        // ISNULL and INREPEATEDGROUPHEADER are handled before the null rule below; Date handles a
        // null argument itself.
        if (f == QLatin1String("ISNULL")) return Valor::logico(a[0].esNulo());
        if (f == QLatin1String("INREPEATEDGROUPHEADER")) return Valor::logico(ctx.enEncabezadoRepetido());
        if (f == QLatin1String("DATE")) {
            // With one argument, a date is returned as it is, and any other value is read as a
            // date through FechaDeTexto.
            if (a.size() == 1) return a[0].tipo == Valor::Fecha ? a[0] : Valor::deFecha(FechaDeTexto(aTexto(a[0])));
            int p[3];
            for (int i = 0; i < 3; ++i) {
                Valor v = aNumero(a[i], n.pos);
                if (v.esNulo()) return Valor();
                p[i] = int(v.num.raw() / Moneda::kScale);
            }
            QDate d(p[0], p[1], p[2]);
            if (!d.isValid()) falloEval(n.pos, QStringLiteral("fecha no válida"));
            return Valor::deFecha(d);
        }
        // A null first argument makes every remaining function return null, except ToText and
        // CStr, which show null as empty text.
        if (a[0].esNulo() && f != QLatin1String("TOTEXT") && f != QLatin1String("CSTR")) return Valor();
        if (f == QLatin1String("TRIM")) return Valor::texto(aTexto(a[0]).trimmed());
        if (f == QLatin1String("UPPERCASE") || f == QLatin1String("UCASE")) return Valor::texto(aTexto(a[0]).toUpper());
        if (f == QLatin1String("LOWERCASE") || f == QLatin1String("LCASE")) return Valor::texto(aTexto(a[0]).toLower());
        if (f == QLatin1String("LEN") || f == QLatin1String("LENGTH"))
            return Valor::numero(Moneda::fromInt(aTexto(a[0]).size()));
        if (f == QLatin1String("LEFT")) {
            Valor k = aNumero(a[1], n.pos);
            // The count is truncated toward zero; a null count gives an empty text.
            return Valor::texto(aTexto(a[0]).left(k.esNulo() ? 0 : int(k.num.raw() / Moneda::kScale)));
        }
        if (f == QLatin1String("RIGHT")) {
            Valor k = aNumero(a[1], n.pos);
            return Valor::texto(aTexto(a[0]).right(k.esNulo() ? 0 : int(k.num.raw() / Moneda::kScale)));
        }
        if (f == QLatin1String("MID")) {
            // Mid(text, start from 1[, length])
            Valor d = aNumero(a[1], n.pos);
            // The start is 1-based and at least 1, and the length at least 0: Mid('abcdef', 3, 2)
            // gives "cd".
            const int desde = d.esNulo() ? 1 : std::max(1, int(d.num.raw() / Moneda::kScale));
            if (a.size() == 3) {
                Valor k = aNumero(a[2], n.pos);
                return Valor::texto(
                    aTexto(a[0]).mid(desde - 1, k.esNulo() ? 0 : std::max(0, int(k.num.raw() / Moneda::kScale))));
            }
            return Valor::texto(aTexto(a[0]).mid(desde - 1));
        }
        if (f == QLatin1String("TOTEXT") || f == QLatin1String("CSTR")) {
            // A number of decimals builds the mask: ToText(1234.5, 2) uses "#,##0.00", and 0 or
            // fewer uses "#,##0". In every other case the second argument is taken as a mask text.
            if (a.size() == 2 && a[1].tipo == Valor::Numero && a[0].tipo == Valor::Numero) {
                int dec = int(a[1].num.raw() / Moneda::kScale);
                QString mask =
                    dec > 0 ? QStringLiteral("#,##0.") + QString(dec, QLatin1Char('0')) : QStringLiteral("#,##0");
                return Valor::texto(a[0].mostrar(mask));
            }
            return Valor::texto(a[0].mostrar(a.size() == 2 ? aTexto(a[1]) : QString()));
        }
        if (f == QLatin1String("ROUND")) {
            Valor v = aNumero(a[0], n.pos);
            int dec = a.size() == 2 ? int(aNumero(a[1], n.pos).num.raw() / Moneda::kScale) : 0;
            // Decimals are clamped to 0..4 and default to 0, so Round(2.5) goes through
            // Moneda::rounded with 0 decimals.
            return Valor::numero(v.num.rounded(std::clamp(dec, 0, 4)));
        }
        if (f == QLatin1String("TONUMBER")) {
            // A number written in the user's regional notation (as the program writes amounts into texts).
            if (a[0].tipo == Valor::Numero) return a[0];
            const QString t = aTexto(a[0]).trimmed();
            Moneda m;
            if (t.isEmpty()) return Valor();
            // Unlike aNumero, the text is read with the regional separators; blank text gives
            // null.
            if (!Moneda::parseRegional(t, m)) falloEval(n.pos, QStringLiteral("se esperaba un número"));
            return Valor::numero(m);
        }
        if (f == QLatin1String("VAL")) {
            // The number a text begins with, the point its decimal separator whatever the regional settings.
            if (a[0].tipo == Valor::Numero) return a[0];
            static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+(\\.\\d+)?|\\.\\d+)"));
            const auto m = re.match(aTexto(a[0]).trimmed());
            Moneda v;
            // Val('12.5kg') gives 12.5. When the text does not start with a number, the result is
            // a default Moneda.
            if (m.hasMatch()) Moneda::parseInvariant(m.captured(0), v);
            return Valor::numero(v);
        }
        if (f == QLatin1String("ABS")) {
            Valor v = aNumero(a[0], n.pos);
            return Valor::numero(v.num.raw() < 0 ? -v.num : v.num);
        }
        // Every name accepted by comprobarFuncion is handled above, so only a tree not built by
        // Parser reaches this line.
        falloEval(n.pos, QStringLiteral("función desconocida %1").arg(f));
    }
    }
    return Valor();
}

// Collects field keys and formula names from the whole tree, both If branches included; a null
// tree adds nothing.
void Referencias(const Nodo* n, QSet<QString>& campos, QSet<QString>& formulas) {
    if (!n) return;
    if (n->clase == Nodo::Campo) campos.insert(n->clave());
    if (n->clase == Nodo::RefFormula) formulas.insert(n->nombre);
    for (const auto& h : n->hijos) Referencias(h.get(), campos, formulas);
}

namespace {
// Walks the formulas of a report: each formula once, its height with the
// formulas it uses kept; the walk never goes deeper than the limit.
class RevisionFormulas {
public:
    // buscar_ keeps a reference to the caller's function, which RevarFormulas keeps alive for the
    // whole check.
    explicit RevisionFormulas(const std::function<const Nodo*(const QString&)>& buscar) : buscar_(buscar) {}

    // raiz_ names the starting formula in depth errors. Heights stay in alturas_ across calls, so
    // a formula shared by several others is measured once.
    std::optional<FalloFormulas> revisar(const QString& nombre) {
        raiz_ = nombre;
        altura(nombre, 0);
        return fallo_;
    }

private:
    static QString ref(const QString& n) { return QStringLiteral("{@%1}").arg(n); }
    int fallar(const QString& nombre, const QString& que) {
        fallo_ = FalloFormulas{nombre, que};
        return -1;
    }
    // The height of a formula's tree with the formulas it uses, reached
    // prof levels down; -1 after a fault.
    int altura(const QString& nombre, int prof) {
        const Nodo* raiz = buscar_(nombre);
        // Returning height 0 lets the check go on past an unknown formula.
        if (!raiz) return 0;  // an unknown formula is told when evaluated
        // camino_ lists the formulas being measured, so meeting one again is a cycle. If A uses B
        // and B uses A, the message shows "{@A} → {@B} → {@A}".
        if (int i = camino_.indexOf(nombre); i >= 0) {
            QStringList ciclo;
            for (const QString& n : camino_.mid(i)) ciclo << ref(n);
            ciclo << ref(nombre);
            return fallar(nombre, QStringLiteral("la fórmula %1 se refiere a sí misma (%2)")
                                      .arg(ref(nombre), ciclo.join(QStringLiteral(" → "))));
        }
        // A stored height is reused, but prof + h is still checked, because the same formula can
        // be reached at different depths.
        auto hecha = alturas_.constFind(nombre);
        int h = hecha != alturas_.constEnd() ? *hecha : -1;
        if (h < 0) {
            camino_ << nombre;
            h = medir(*raiz, prof);
            camino_.removeLast();
            if (h < 0) return -1;
            alturas_[nombre] = h;
        }
        if (prof + h > kAnidamientoMaximo) return fallarProfundidad();
        return h;
    }
    int fallarProfundidad() {
        return fallar(raiz_, QStringLiteral("la fórmula %1, con las fórmulas que usa, está anidada a más de %2 niveles")
                                 .arg(ref(raiz_))
                                 .arg(kAnidamientoMaximo));
    }
    int medir(const Nodo& n, int prof) {
        // The depth is checked before descending, so the walk itself never goes past the limit.
        if (prof + 1 > kAnidamientoMaximo) return fallarProfundidad();
        int h = 0;
        // A reference node's height includes the whole tree of the formula it names, so chains of
        // formulas add up.
        if (n.clase == Nodo::RefFormula) h = altura(n.nombre, prof + 1);
        for (const NodoPtr& hijo : n.hijos)
            if (hijo && h >= 0) h = std::max(h, medir(*hijo, prof + 1));
        return h < 0 ? -1 : h + 1;
    }

    const std::function<const Nodo*(const QString&)>& buscar_;
    QHash<QString, int> alturas_;
    QStringList camino_;  // the formulas being walked, outermost first
    QString raiz_;
    std::optional<FalloFormulas> fallo_;
};
}  // namespace

// Checks the names in the given order and returns the first fault, so the order decides which
// fault is reported.
std::optional<FalloFormulas> RevisarFormulas(const QStringList& nombres,
                                             const std::function<const Nodo*(const QString&)>& buscar) {
    RevisionFormulas r(buscar);
    for (const QString& n : nombres)
        if (auto f = r.revisar(n)) return f;
    return std::nullopt;
}

// ------------------------------------------------------------------ assignments

Asignacion LeerAsignacion(const QString& s) {
    // Splits at the first '=': "@Titulo = 'Ventas'" gives the name Titulo and the formula text
    // 'Ventas'. With no name before '=', valida stays false.
    Asignacion a;
    int igual = s.indexOf(QLatin1Char('='));
    if (igual <= 0) return a;
    a.nombre = s.left(igual).trimmed();
    if (a.nombre.startsWith(QLatin1Char('@'))) a.nombre = a.nombre.mid(1).trimmed();
    if (a.nombre.isEmpty()) return a;
    QString v = s.mid(igual + 1).trimmed();
    // For a quoted value, the text between the first quote and the last quote of the same kind is
    // written again through LiteralFormula, always with single quotes. Without a closing quote,
    // the rest of the value is taken.
    if (v.startsWith(QLatin1Char('\'')) || v.startsWith(QLatin1Char('"'))) {
        QChar q = v[0];
        int ultima = v.lastIndexOf(q);
        QString dentro = ultima > 0 ? v.mid(1, ultima - 1) : v.mid(1);
        a.texto = LiteralFormula(Valor::texto(dentro));
    } else {
        // An unquoted value is kept as formula text, to be parsed later.
        a.texto = v;
    }
    a.valida = true;
    return a;
}

// Keeps one line per name, compared in upper case. A later line replaces the earlier one in its
// place: with "A=1", "B=2", "a=3" the result is "a=3", "B=2". Blank lines are dropped. Invalid
// lines are keyed by their whole text, so only exact repeats merge.
QStringList FormulasEnVigor(const QStringList& formulas) {
    QStringList r;
    QHash<QString, int> donde;
    for (const QString& f : formulas) {
        if (f.trimmed().isEmpty()) continue;
        Asignacion a = LeerAsignacion(f);
        const QString k = a.valida ? a.nombre.toUpper() : f;
        auto it = donde.constFind(k);
        if (it != donde.constEnd()) {
            r[*it] = f;
        } else {
            donde.insert(k, int(r.size()));
            r << f;
        }
    }
    return r;
}

// Writes a value as formula text that Parser reads back to the same value.
QString LiteralFormula(const Valor& v) {
    switch (v.tipo) {
    case Valor::Texto: {
        QString t = v.txt;
        // Doubling single quotes matches the Lexer's rule for a quote inside text: It's becomes
        // 'It''s'.
        t.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + t + QLatin1Char('\'');
    }
    case Valor::Numero: return v.num.toInvariant();
    case Valor::Fecha:
        // Date(y,mm,dd) of three literal numbers is turned back into a date literal by
        // fechaConstante when parsed.
        return QStringLiteral("Date(%1,%2,%3)")
            .arg(v.fecha.year())
            .arg(v.fecha.month(), 2, 10, QLatin1Char('0'))
            .arg(v.fecha.day(), 2, 10, QLatin1Char('0'));
    case Valor::Logico: return v.b ? QStringLiteral("True") : QStringLiteral("False");
    // Null is written as empty text, which reads back as Texto, not Nulo.
    case Valor::Nulo: return QStringLiteral("''");
    }
    return QString();
}

}  // namespace kv::rep
