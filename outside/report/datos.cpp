/*
 * Turns a report definition and a caller's request into one SELECT statement, then reads its rows.
 * planear must run first: it sets formulas_ and splits the selection at its ANDs. It sends what
 * CondicionSql can translate to WHERE and keeps the rest in residuo_, decides whether SQL does the
 * grouping and summaries (agrupado_), and fills col_ and colResumen_ with the select position of
 * each field and summary. abrir then runs sql_, and siguiente walks the rows, skipping empty
 * aggregate rows and rows the caller's acepta rejects. CondicionSql and ExpresionSql translate
 * formula trees through a TraduccionSql whose columna and literal come from traduccion.
 */
#include "datos.h"

#include "outside/db/conexion.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <new>

namespace kv::rep {

namespace {

// Source name attached to every VbError raised in this file.
const QString kOrigen = QStringLiteral("ClsReporte");

// Names as the family's tables spell them: blanks ("NUMERO ASIENTO") and
// hyphens ("DEBE-HABER") inside; never a bracket or a quote.
bool nombreValido(const QString& s) {
    // columnaSql puts names inside brackets as they are, so only these characters reach it; a name
    // such as "A]B", or an empty one, makes columnaSql raise a formula error.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_@#$][A-Za-z0-9_@#$ \\-]*$"));
    return re.match(s).hasMatch();
}

// Text that looks like a stored date ("yyyy-MM-dd" with or without a time).
Valor convertir(const QVariant& q) {
    // Only string values are inspected. The accepted lengths fit "yyyy-MM-dd", "yyyy-MM-dd hh:mm",
    // "yyyy-MM-dd hh:mm:ss" and "yyyy-MM-dd hh:mm:ss.zzz"; the checks at positions 0, 4, 7 and 9
    // are a cheap filter before parsing.
    if (q.typeId() == QMetaType::QString) {
        const QString s = q.toString();
        if ((s.size() == 10 || s.size() == 19 || s.size() == 16 || s.size() == 23) && s[4] == QLatin1Char('-') &&
            s[7] == QLatin1Char('-') && s[0].isDigit() && s[9].isDigit()) {
            // Only the first ten characters are parsed, so a time part is dropped and the value
            // becomes a day; a string of the right shape that is no real day, such as month 13,
            // goes on as text through deVariant.
            QDate d = QDate::fromString(s.left(10), Qt::ISODate);
            if (d.isValid()) return Valor::deFecha(d);
        }
    }
    return Valor::deVariant(q);
}

}  // namespace

// ------------------------------------------------------------------ formulas as SQL

void Conjunciones(const NodoPtr& n, std::vector<NodoPtr>& partes) {
    // Flattens nested ANDs left to right: (A AND B) AND C gives A, B, C, while A OR B stays one
    // part. A null node adds nothing, so an absent selection contributes no parts.
    if (!n) return;
    if (n->clase == Nodo::Binario && n->nombre == QLatin1String("AND")) {
        Conjunciones(n->hijos[0], partes);
        Conjunciones(n->hijos[1], partes);
        return;
    }
    partes.push_back(n);
}

namespace {
// Nulls and logical literals fail this test, which makes CondicionSql return nullopt and leaves
// that comparison to the engine.
bool esLiteral(const Nodo& n) { return n.clase == Nodo::Literal && !n.valor.esNulo() && n.valor.tipo != Valor::Logico; }

// The day after a date; none (an invalid date) after the calendar's last
// day, 31/12/9999: a later one has no literal that sorts after it, as
// '10000-01-01' sorts before every four-digit year.
QDate DiaSiguiente(const QDate& d) {
    const QDate s = d.addDays(1);
    return s.isValid() && s.year() <= 9999 ? s : QDate();
}

// Mirrors a comparison when its sides are swapped, so 5 < {A.X} becomes {A.X} > 5; = and <> read
// the same both ways and pass through unchanged.
QString invertir(const QString& op) {
    if (op == QLatin1String("<")) return QStringLiteral(">");
    if (op == QLatin1String(">")) return QStringLiteral("<");
    if (op == QLatin1String("<=")) return QStringLiteral(">=");
    if (op == QLatin1String(">=")) return QStringLiteral("<=");
    return op;
}
}  // namespace

// Builds the WHERE text bottom-up. Any part that cannot be translated makes the whole node
// nullopt, so planear keeps the condition for the engine instead of applying part of it in SQL.
std::optional<QString> CondicionSql(const Nodo& n, const TraduccionSql& t) {
    NivelFormula nivel(NivelFormula::Traduccion, n.pos);
    if (n.clase == Nodo::Literal && n.valor.tipo == Valor::Logico)
        return n.valor.b ? QStringLiteral("1=1") : QStringLiteral("1=0");
    if (n.clase == Nodo::Unario && n.nombre == QLatin1String("NOT")) {
        auto c = CondicionSql(*n.hijos[0], t);
        if (!c) return std::nullopt;
        return QStringLiteral("NOT (%1)").arg(*c);
    }
    if (n.clase != Nodo::Binario) return std::nullopt;
    const QString& op = n.nombre;
    // Both sides must translate: dropping one side of an OR would narrow the result, and dropping
    // one side of an AND would widen it.
    if (op == QLatin1String("AND") || op == QLatin1String("OR")) {
        auto a = CondicionSql(*n.hijos[0], t), b = CondicionSql(*n.hijos[1], t);
        if (!a || !b) return std::nullopt;
        return QStringLiteral("(%1) %2 (%3)").arg(*a, op, *b);
    }
    static const QStringList cmp = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("<"),
                                    QStringLiteral("<="), QStringLiteral(">"),  QStringLiteral(">=")};
    if (!cmp.contains(op)) return std::nullopt;
    const Nodo* izq = n.hijos[0].get();
    const Nodo* der = n.hijos[1].get();
    QString o = op;
    // A field that stands only on the right moves to the left, with the operator mirrored. After
    // this a comparison is field against field or field against literal; two literals, a formula
    // reference or an arithmetic side give nullopt.
    if (izq->clase != Nodo::Campo && der->clase == Nodo::Campo) {
        std::swap(izq, der);
        o = invertir(o);
    }
    if (izq->clase != Nodo::Campo) return std::nullopt;
    // columnaSql raises rather than answering nullopt for a field outside the report's data, so
    // such a condition stops the plan with an error instead of falling back to the engine.
    auto col = t.columna(*izq);
    if (!col) return std::nullopt;
    if (der->clase == Nodo::Campo) {
        auto col2 = t.columna(*der);
        if (!col2) return std::nullopt;
        return QStringLiteral("%1 %2 %3").arg(*col, o, *col2);
    }
    if (!esLiteral(*der)) return std::nullopt;
    const Valor& v = der->valor;
    if (v.tipo == Valor::Fecha) {
        // A date compares by its day: the stored value may carry a time, so
        // the day is from its first moment (d0) up to the next day's (d1).
        // The calendar's last day has no next day: every stored date is on
        // or before it.
        const QString d0 = t.literal(v);
        const QDate siguiente = DiaSiguiente(v.fecha);
        // On the calendar's last day: = and >= keep everything from its start, < and <> keep
        // earlier values, <= keeps every non-null value, and > keeps nothing.
        if (!siguiente.isValid()) {
            if (o == QLatin1String("=")) return QStringLiteral("%1 >= %2").arg(*col, d0);
            if (o == QLatin1String("<>") || o == QLatin1String("<")) return QStringLiteral("%1 < %2").arg(*col, d0);
            if (o == QLatin1String("<=")) return QStringLiteral("%1 IS NOT NULL").arg(*col);
            if (o == QLatin1String(">")) return QStringLiteral("1=0");
            return QStringLiteral("%1 >= %2").arg(*col, d0);
        }
        const QString d1 = t.literal(Valor::deFecha(siguiente));
        // For {A.F} = D the text is ([A].[F] >= D AND [A].[F] < D+1), which also matches stored
        // values with a time on day D; <= D becomes < D+1, > D becomes >= D+1, and < D and >= D
        // use D itself.
        if (o == QLatin1String("=")) return QStringLiteral("(%1 >= %2 AND %1 < %3)").arg(*col, d0, d1);
        if (o == QLatin1String("<>")) return QStringLiteral("(%1 < %2 OR %1 >= %3)").arg(*col, d0, d1);
        if (o == QLatin1String("<")) return QStringLiteral("%1 < %2").arg(*col, d0);
        if (o == QLatin1String("<=")) return QStringLiteral("%1 < %2").arg(*col, d1);
        if (o == QLatin1String(">")) return QStringLiteral("%1 >= %2").arg(*col, d1);
        return QStringLiteral("%1 >= %2").arg(*col, d0);
    }
    // Text comparisons get the collation suffix from traduccion, e.g. [A].[N] = 'x' COLLATE KV on
    // SQLite; other engines get an empty suffix.
    if (v.tipo == Valor::Texto) return QStringLiteral("%1 %2 %3%4").arg(*col, o, t.literal(v), t.cotejo);
    return QStringLiteral("%1 %2 %3").arg(*col, o, t.literal(v));
}

// Translates a summary's expression: numeric literals, fields, formula references inlined in
// parentheses, unary minus, and + - *. Text, dates, any other operator or a function give nullopt,
// and planear then reads the details instead of grouping in SQL.
std::optional<QString> ExpresionSql(const Nodo& n, const TraduccionSql& t,
                                    const std::function<NodoPtr(const QString&)>& formula) {
    NivelFormula nivel(NivelFormula::Traduccion, n.pos);
    switch (n.clase) {
    case Nodo::Literal:
        if (n.valor.tipo == Valor::Numero) return t.literal(n.valor);
        return std::nullopt;
    case Nodo::Campo: return t.columna(n);
    case Nodo::RefFormula: {
        // formula looks the name up, and an unknown name gives null and so nullopt. Each reference
        // is inlined again, so a formula used twice appears twice in the text.
        NodoPtr f = formula(n.nombre);
        if (!f) return std::nullopt;
        auto s = ExpresionSql(*f, t, formula);
        if (!s) return std::nullopt;
        return QStringLiteral("(%1)").arg(*s);
    }
    case Nodo::Unario:
        if (n.nombre == QLatin1String("-")) {
            auto s = ExpresionSql(*n.hijos[0], t, formula);
            if (!s) return std::nullopt;
            return QStringLiteral("(-%1)").arg(*s);
        }
        return std::nullopt;
    case Nodo::Binario: {
        const QString& op = n.nombre;
        if (op != QLatin1String("+") && op != QLatin1String("-") && op != QLatin1String("*")) return std::nullopt;
        auto a = ExpresionSql(*n.hijos[0], t, formula), b = ExpresionSql(*n.hijos[1], t, formula);
        if (!a || !b) return std::nullopt;
        return QStringLiteral("(%1 %2 %3)").arg(*a, op, *b);
    }
    default: return std::nullopt;
    }
}
// ------------------------------------------------------------------ the plan

bool CondicionEnDatos(const Definicion& d, const Nodo& n) {
    // A report built on Consulta always answers false here; only Origen and the joined views are
    // checked.
    if (!d.consulta.trimmed().isEmpty()) return false;
    QSet<QString> campos, formulas;
    Referencias(&n, campos, formulas);
    // A condition that names any formula, or that names no field at all, answers false.
    if (!formulas.isEmpty() || campos.isEmpty()) return false;
    for (const QString& c : campos) {
        // Field keys read "VIEW.FIELD"; the part before the first dot must be Origen or a joined
        // view, e.g. {B.N} needs B as Origen or in a Unir.
        const QString vista = c.section(QLatin1Char('.'), 0, 0);
        bool esta = vista == d.origen;
        for (const Union& u : d.uniones) esta = esta || u.vista == vista;
        if (!esta) return false;
    }
    return true;
}

QString NombreReporte(const Definicion& d) {
    // Text parsed without a file shows as "(definición)"; a subreport adds its name, e.g.
    // "ventas.rep (subreporte DET)".
    QString n = d.archivo.isEmpty() ? QStringLiteral("(definición)") : QFileInfo(d.archivo).fileName();
    return d.nombre.isEmpty() ? n : n + QStringLiteral(" (subreporte ") + d.nombre + QLatin1Char(')');
}

bool EsResumen(TipoElemento t) {
    return t == TipoElemento::Suma || t == TipoElemento::Cuenta || t == TipoElemento::Promedio ||
           t == TipoElemento::Minimo || t == TipoElemento::Maximo;
}

// d, p and cx are held by reference and must outlive this object; formulas_ stays null until
// planear sets it.
DatosReporte::DatosReporte(const Definicion& d, const Pedido& p, ClsConexion& cx, bool esSub)
    : d_(d), p_(p), cx_(cx), esSub_(esSub) {}

// True when evaluating the node needs no row: it names no field, and every formula it names is
// known and constant in turn. A missing formula or a chain deeper than 64 counts as not constant,
// which also ends formulas that name each other. Reads formulas_, so it is only usable during or
// after planear; a null node counts as constant.
bool DatosReporte::constante(const Nodo* n, int prof) const {
    if (!n) return true;
    if (prof > 64) return false;
    QSet<QString> c, f;
    Referencias(n, c, f);
    if (!c.isEmpty()) return false;
    for (const QString& k : f) {
        auto it = formulas_->constFind(k);
        if (it == formulas_->constEnd() || !constante(it->get(), prof + 1)) return false;
    }
    return true;
}

bool DatosReporte::enOrigen(const QString& vista) const {
    // With Consulta every view is accepted, since the fields are read by name from the query's
    // result.
    if (!d_.consulta.trimmed().isEmpty()) return true;
    if (vista == d_.origen) return true;
    for (const Union& u : d_.uniones)
        if (u.vista == vista) return true;
    return false;
}

// Checks before writing: an invalid name raises, and a view outside the data raises an error
// listing the report's views. The output is [VIEW].[FIELD], or [Q].[FIELD] over a Consulta,
// matching the alias that desde gives the query.
QString DatosReporte::columnaSql(const Nodo& ref) const {
    if (!nombreValido(ref.vista) || !nombreValido(ref.campo))
        throw VbError(kErrFormulaReporte, QStringLiteral("Nombre de campo no válido {%1}").arg(ref.clave()), kOrigen);
    if (!enOrigen(ref.vista)) {
        QStringList vistas{d_.origen};
        for (const Union& u : d_.uniones) vistas << u.vista;
        throw VbError(kErrFormulaReporte,
                      QStringLiteral("El campo {%1} no pertenece a los datos del reporte %2 (vistas: %3)")
                          .arg(ref.clave(), NombreReporte(d_), vistas.join(QStringLiteral(", "))),
                      kOrigen);
    }
    if (!d_.consulta.trimmed().isEmpty()) return QStringLiteral("[Q].[%1]").arg(ref.campo);
    return QStringLiteral("[%1].[%2]").arg(ref.vista, ref.campo);
}

// Each call builds closures that capture this object, so the result must not outlive it. Literals
// are written by the connection's FormatoSQL with one kind marker per type; logical values become
// 1 or 0, and a null becomes NULL.
TraduccionSql DatosReporte::traduccion() const {
    TraduccionSql t;
    t.columna = [this](const Nodo& n) -> std::optional<QString> { return columnaSql(n); };
    t.literal = [this](const Valor& v) -> QString {
        switch (v.tipo) {
        case Valor::Texto: return cx_.FormatoSQL(v.txt, QStringLiteral("'"));
        case Valor::Numero: return cx_.FormatoSQL(v.num.toInvariant(), QStringLiteral("#"));
        case Valor::Fecha: return cx_.FormatoSQL(v.fecha, QStringLiteral("@"));
        case Valor::Logico: return v.b ? QStringLiteral("1") : QStringLiteral("0");
        case Valor::Nulo: return QStringLiteral("NULL");
        }
        return QStringLiteral("NULL");
    };
    // Only SQLite gets the collation suffix that CondicionSql appends to text comparisons.
    if (cx_.motor() == ClsConexion::Motor::SQLite) t.cotejo = QStringLiteral(" COLLATE KV");
    return t;
}

// Fields used by a node, following the formulas it names.
void DatosReporte::camposDe(const Nodo* n, QSet<QString>& campos, int prof) {
    // Adds each field key once and keeps the first node seen for it in camposNodo_, which later
    // gives columnaSql and leidoTrasAgrupar the view and field. visitadas_ holds only the formulas
    // on the current path: a formula naming itself is not followed again, but one reached from two
    // branches is walked both times. prof grows only through formula references, and past 64 the
    // walk stops.
    if (!n || prof > 64) return;
    if (n->clase == Nodo::Campo) {
        if (!campos.contains(n->clave())) {
            campos.insert(n->clave());
            camposNodo_[n->clave()] = n;
        }
    }
    if (n->clase == Nodo::RefFormula) {
        auto it = formulas_->constFind(n->nombre);
        if (it != formulas_->constEnd() && !visitadas_.contains(n->nombre)) {
            visitadas_.insert(n->nombre);
            camposDe(it->get(), campos, prof + 1);
            visitadas_.remove(n->nombre);
        }
    }
    // Children are walked for every node kind, a formula reference's own children included.
    for (const auto& h : n->hijos) camposDe(h.get(), campos, prof);
}

// Builds FROM. A Consulta becomes a derived table named Q; otherwise it is Origen followed by each
// join in definition order, skipping joins whose index is true in omitir. Indices past the end of
// omitir are kept, so the default empty vector keeps every join.
QString DatosReporte::desde(const std::vector<bool>& omitir) const {
    if (!d_.consulta.trimmed().isEmpty()) return QStringLiteral("(%1) Q").arg(d_.consulta);
    QString s = QStringLiteral("[%1]").arg(d_.origen);
    TraduccionSql t = traduccion();
    for (size_t j = 0; j < d_.uniones.size(); ++j) {
        if (j < omitir.size() && omitir[j]) continue;
        const Union& u = d_.uniones[j];
        auto c = CondicionSql(*u.condicion, t);
        // A join condition that CondicionSql cannot translate, e.g. one naming a formula or
        // comparing with NULL, is a definition error that points at its Unir line.
        if (!c)
            throw VbError(
                kErrDefinicionReporte,
                QStringLiteral("Error en el reporte %1, línea %2: la condición de la unión con %3 debe comparar campos")
                    .arg(NombreReporte(d_))
                    .arg(u.linea)
                    .arg(u.vista),
                kOrigen);
        // E.g. "Unir = B ON {A.K} = {B.K}" gives " INNER JOIN [B] ON [A].[K] = [B].[K]", and
        // UnirIzquierda gives LEFT.
        s += QStringLiteral(" %1 JOIN [%2] ON %3")
                 .arg(u.izquierda ? QStringLiteral("LEFT") : QStringLiteral("INNER"), u.vista, *c);
    }
    return s;
}

void DatosReporte::planear(const QHash<QString, NodoPtr>& formulas, const std::vector<const Elemento*>& resumenes,
                           const Contexto& ctx) {
    // Must be set first, because constante and camposDe read it. Only the pointer is kept, so the
    // caller's hash has to stay alive while planning.
    formulas_ = &formulas;
    // Selection: the definition's and the caller's, split at their ANDs.
    std::vector<NodoPtr> partes;
    Conjunciones(d_.seleccion, partes);
    // A subreport with no link text adds nothing. Otherwise the caller's text is parsed, and the
    // label names it in parse errors; Conjunciones ignores a null tree.
    if (!esSub_ || !p_.seleccion.trimmed().isEmpty())
        Conjunciones(Analizar(p_.seleccion, esSub_ ? QStringLiteral("el enlace del subreporte %1").arg(d_.nombre)
                                                   : QStringLiteral("la fórmula de selección")),
                     partes);
    // Conditions the caller passes already parsed are not split further.
    partes.insert(partes.end(), p_.condiciones.begin(), p_.condiciones.end());
    TraduccionSql t = traduccion();
    QStringList where;
    for (const NodoPtr& n : partes) {
        // Every field named must belong to the data (a clear error otherwise).
        QSet<QString> cs, fs;
        Referencias(n.get(), cs, fs);
        std::optional<QString> c;
        // Parts that name a formula are never translated, even when the formula could be; they go
        // to residuo_ with the untranslatable parts, for the engine to evaluate on each row.
        if (fs.isEmpty()) c = CondicionSql(*n, t);
        if (c) where << QStringLiteral("(%1)").arg(*c);
        else residuo_.push_back(n);
    }
    // The details are left out for this run: grouping and sums go to SQL.
    bool detalleSuprimido = true;
    // The details count as printed if any Detalle of positive height is not hidden by a constant
    // Suprimir that evaluates true; a Suprimir that depends on the row keeps them printed. A
    // report without a Detalle section counts as suppressed.
    for (const Seccion& s : d_.secciones)
        if (s.tipo == TipoSeccion::Detalle && s.alto > 0 &&
            !(s.suprimir && constante(s.suprimir.get()) && EsVerdadero(Evaluar(*s.suprimir, ctx))))
            detalleSuprimido = false;
    colResumen_.assign(resumenes.size(), ColumnasResumen());
    std::vector<QString> exprResumen(resumenes.size());
    // Residual conditions need each detail row, so any residue keeps SQL from grouping.
    agrupado_ = detalleSuprimido && residuo_.empty();
    auto buscarFormula = [this](const QString& n) -> NodoPtr { return formulas_->value(n); };
    if (agrupado_)
        for (size_t i = 0; i < resumenes.size() && agrupado_; ++i) {
            const Elemento& e = *resumenes[i];
            // A summary without an expression, such as a bare Cuenta, counts rows with COUNT(*).
            // Any expression that ExpresionSql rejects turns grouping off and ends the loop.
            if (!e.expr) {
                exprResumen[i] = QStringLiteral("*");
                continue;
            }
            auto s = ExpresionSql(*e.expr, t, buscarFormula);
            if (!s) agrupado_ = false;
            else exprResumen[i] = *s;
        }
    // Fields read.
    QSet<QString> campos;
    // Group fields are collected first and kept apart in deGrupo. They are the GROUP BY columns
    // and are selected as they are; every other field is read through MIN, so it has one value per
    // group.
    for (const Orden& g : d_.grupos) camposDe(g.campo.get(), campos);
    QSet<QString> deGrupo = campos;
    for (const Seccion& s : d_.secciones) {
        // In a grouped run the detail rows are not read, and summaries come from aggregates, so
        // their own fields are left out of the SELECT.
        if (agrupado_ && s.tipo == TipoSeccion::Detalle) continue;
        camposDe(s.suprimir.get(), campos);
        for (const Elemento& e : s.elementos) {
            camposDe(e.suprimir.get(), campos);
            if (!(agrupado_ && EsResumen(e.tipo))) camposDe(e.expr.get(), campos);
            for (const auto& l : e.enlaces) camposDe(l.second.get(), campos);
        }
    }
    // The caller evaluates residual conditions on the row, so their fields must be selected too.
    for (const NodoPtr& n : residuo_) camposDe(n.get(), campos);
    std::vector<Orden> orden;
    // Explicit ordering applies only to detail rows: first the caller's list, each entry a field
    // with an optional + or -, then Orden from the definition. A grouped run is ordered by the
    // group fields alone.
    if (!agrupado_) {
        for (const QString& o : p_.orden) {
            QString x = o.trimmed();
            if (x.isEmpty()) continue;
            Orden od;
            if (x.startsWith(QLatin1Char('-'))) {
                od.descendente = true;
                x = x.mid(1);
            } else if (x.startsWith(QLatin1Char('+'))) x = x.mid(1);
            // An entry that is not a single field reference, e.g. a formula, raises a formula
            // error.
            od.campo = Analizar(x, QStringLiteral("el campo de orden %1").arg(o));
            if (!od.campo || od.campo->clase != Nodo::Campo)
                throw VbError(kErrFormulaReporte,
                              QStringLiteral("El campo de orden no es de la forma {VISTA.CAMPO}: %1").arg(o), kOrigen);
            orden.push_back(od);
        }
        orden.insert(orden.end(), d_.orden.begin(), d_.orden.end());
    }
    // SELECT list.
    QStringList select, groupBy, orderBy;
    // Sorting the keys makes the column numbers in col_ independent of the set's iteration order.
    QStringList claves(campos.begin(), campos.end());
    claves.sort();
    // Group fields lead ORDER BY, so the rows of a group come together, and explicit orders only
    // sort within a group.
    for (const Orden& g : d_.grupos) {
        QString c = columnaSql(*g.campo);
        orderBy << c + (g.descendente ? QStringLiteral(" DESC") : QString());
        if (agrupado_) groupBy << c;
    }
    for (const Orden& o : orden)
        orderBy << columnaSql(*o.campo) + (o.descendente ? QStringLiteral(" DESC") : QString());
    for (const QString& k : claves) {
        QString c = columnaSql(*camposNodo_.value(k));
        col_[k] = int(select.size());
        // E.g. grouped by {A.G} with {B.N} also shown, the list starts "[A].[G], MIN([B].[N])", in
        // key order.
        select << (agrupado_ && !deGrupo.contains(k) ? QStringLiteral("MIN(%1)").arg(c) : c);
    }
    if (agrupado_) {
        auto agregar = [&](const QString& f) {  // the same aggregate is read once
            const int ya = int(select.indexOf(f));
            if (ya >= 0) return ya;
            select << f;
            return int(select.size()) - 1;
        };
        for (size_t i = 0; i < resumenes.size(); ++i) {
            ColumnasResumen& r = colResumen_[i];
            const QString& x = exprResumen[i];
            switch (resumenes[i]->tipo) {
            case TipoElemento::Suma: r.suma = agregar(QStringLiteral("SUM(%1)").arg(x)); break;
            case TipoElemento::Cuenta: r.cuenta = agregar(QStringLiteral("COUNT(%1)").arg(x)); break;
            // An average takes two columns, a SUM and a COUNT of the same expression; either may
            // be shared with a Suma or Cuenta of that expression.
            case TipoElemento::Promedio:
                r.suma = agregar(QStringLiteral("SUM(%1)").arg(x));
                r.cuenta = agregar(QStringLiteral("COUNT(%1)").arg(x));
                break;
            case TipoElemento::Minimo: r.min = agregar(QStringLiteral("MIN(%1)").arg(x)); break;
            case TipoElemento::Maximo: r.max = agregar(QStringLiteral("MAX(%1)").arg(x)); break;
            default: break;
            }
        }
        // The COUNT(*) of each group row, which siguiente uses to skip the single row an aggregate
        // returns over no records; a bare Cuenta shares this column.
        colFilas_ = agregar(QStringLiteral("COUNT(*)"));
    }
    // With no field to read, SELECT 1 still gives one row per matching record.
    if (select.isEmpty()) select << QStringLiteral("1");
    const QString textoWhere =
        where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    const QString textoGroupBy =
        groupBy.isEmpty() ? QString() : QStringLiteral(" GROUP BY ") + groupBy.join(QStringLiteral(", "));
    // The rewrite with late-read joins is tried first; an empty answer means the plain statement
    // below.
    sql_ = agrupado_ ? leidoTrasAgrupar(select, deGrupo, textoWhere, textoGroupBy) : QString();
    if (!sql_.isEmpty()) return;
    sql_ =
        QStringLiteral("SELECT %1 FROM %2").arg(select.join(QStringLiteral(", ")), desde()) + textoWhere + textoGroupBy;
    if (!orderBy.isEmpty()) sql_ += QStringLiteral(" ORDER BY ") + orderBy.join(QStringLiteral(", "));
}

// A grouped run reads the descriptive fields of a joined table (the supplier's
// name, the article's description) once per group instead of once per row:
// when the table is joined by a unique key of its own equal to a group field
// under the same collation, every row of a group meets the same one row of it
// (or none), so the value read after grouping is the one every row carried,
// and the join neither repeats nor drops rows. A left join that nothing else
// needs leaves the grouping altogether. Empty: no such table; the plain
// statement applies.
QString DatosReporte::leidoTrasAgrupar(const QStringList& select, const QSet<QString>& deGrupo, const QString& where,
                                       const QString& groupBy) const {
    // The rewrite is only attempted on SQLite and for a report without Consulta.
    if (cx_.motor() != ClsConexion::Motor::SQLite || !d_.consulta.trimmed().isEmpty()) return {};
    QSet<QString> claveGrupo;
    for (const Orden& g : d_.grupos) claveGrupo.insert(g.campo->clave());
    struct Tardia {
        QString vista, clave, alias;
        int colGrupo = -1;
    };
    std::vector<Tardia> tardias(d_.uniones.size());
    std::vector<bool> fuera(d_.uniones.size(), false);
    QHash<int, int> columnaTardia;  // select column -> join
    bool alguna = false;
    for (size_t j = 0; j < d_.uniones.size(); ++j) {
        const Union& u = d_.uniones[j];
        const Nodo* c = u.condicion.get();
        // A join qualifies only when its condition is one = between two fields; after the swap, k
        // is in the joined view and y in another view. The joined view must not be Origen and must
        // be joined once, y must be an already selected group field, both columns must report the
        // same non-empty collation, and k must be unique. Any failed test leaves the join inside
        // the grouped statement.
        if (!c || c->clase != Nodo::Binario || c->nombre != QLatin1String("=") || c->hijos.size() != 2) continue;
        const Nodo* k = c->hijos[0].get();
        const Nodo* y = c->hijos[1].get();
        if (k->clase != Nodo::Campo || y->clase != Nodo::Campo) continue;
        if (k->vista != u.vista) std::swap(k, y);
        if (k->vista != u.vista || y->vista == u.vista || u.vista == d_.origen) continue;
        int repetida = 0;
        for (const Union& o : d_.uniones) repetida += o.vista == u.vista ? 1 : 0;
        if (repetida != 1 || !claveGrupo.contains(y->clave()) || !col_.contains(y->clave())) continue;
        const QString cotejo = cx_.CotejoColumna(u.vista, k->campo);
        if (cotejo.isEmpty() || cotejo.compare(cx_.CotejoColumna(y->vista, y->campo), Qt::CaseInsensitive) != 0 ||
            !cx_.ColumnaUnica(u.vista, k->campo))
            continue;
        Tardia& t = tardias[j];
        t.vista = u.vista;
        t.clave = k->campo;
        // Each late join gets an alias from its index, kv_t0, kv_t1, and so on, so the outer
        // statement names it apart from any use of the view inside the subquery.
        t.alias = QStringLiteral("kv_t%1").arg(j);
        t.colGrupo = col_.value(y->clave());
        // Every selected non-group field of the joined view leaves the grouped statement;
        // columnaTardia records its select position against the join's index.
        for (auto it = col_.cbegin(); it != col_.cend(); ++it) {
            const Nodo* n = camposNodo_.value(it.key());
            if (n && n->vista == u.vista && !deGrupo.contains(it.key())) {
                columnaTardia.insert(it.value(), int(j));
                alguna = true;
            }
        }
    }
    if (!alguna) return {};
    // The grouped statement without the fields read afterwards.
    QStringList interior;
    // Inner columns keep their original index in the alias, so [c0], [c2] may leave gaps where
    // late fields were; the outer list refers back by that index.
    for (int i = 0; i < select.size(); ++i)
        if (!columnaTardia.contains(i)) interior << QStringLiteral("%1 AS [c%2]").arg(select[i]).arg(i);
    // A left join that only gave fields now read afterwards is left out.
    const QString resto = interior.join(QStringLiteral(", ")) + where + groupBy;
    // Only left joins can be dropped; an inner join can remove unmatched rows even when none of
    // its fields is read inside.
    for (size_t j = 0; j < d_.uniones.size(); ++j) {
        if (tardias[j].alias.isEmpty() || !d_.uniones[j].izquierda) continue;
        const QString marca = QStringLiteral("[%1].").arg(d_.uniones[j].vista);
        // Looks for "[VIEW]." as columnaSql writes it, case-insensitively, in the inner select,
        // WHERE and GROUP BY text.
        bool usada = resto.contains(marca, Qt::CaseInsensitive);
        std::vector<bool> sinElla(d_.uniones.size(), false);
        sinElla[j] = true;
        // Named by another join's condition.
        const QString otras = desde(sinElla);
        usada = usada || otras.contains(marca, Qt::CaseInsensitive);
        fuera[j] = !usada;
    }
    QStringList exterior;
    // E.g. with select [A].[G], MIN([B].[N]), SUM([A].[X]) and B late: inner "[A].[G] AS [c0],
    // SUM([A].[X]) AS [c2]", outer "[g].[c0], [kv_t0].[N], [g].[c2]", so every column keeps the
    // position that col_ and colResumen_ give.
    for (int i = 0; i < select.size(); ++i) {
        auto it = columnaTardia.constFind(i);
        if (it == columnaTardia.constEnd()) exterior << QStringLiteral("[g].[c%1]").arg(i);
        else exterior << QStringLiteral("[%1].[%2]").arg(tardias[*it].alias, camposNodo_.value(col_.key(i))->campo);
    }
    // The grouped statement runs as subquery g, with the dropped left joins left out of its FROM.
    QString s = QStringLiteral("SELECT %1 FROM (SELECT %2 FROM %3%4%5) [g]")
                    .arg(exterior.join(QStringLiteral(", ")), interior.join(QStringLiteral(", ")), desde(fuera), where,
                         groupBy);
    QSet<int> unidas;
    for (int j : columnaTardia) unidas.insert(j);
    QList<int> orden(unidas.begin(), unidas.end());
    std::sort(orden.begin(), orden.end());
    // Late joins are added in definition order, each as a LEFT JOIN of its key to the group
    // column, so a group without a match keeps its row with nulls.
    for (int j : orden)
        s += QStringLiteral(" LEFT JOIN [%1] [%2] ON [%2].[%3] = [g].[c%4]")
                 .arg(tardias[j].vista, tardias[j].alias, tardias[j].clave)
                 .arg(tardias[j].colGrupo);
    QStringList orderBy;
    // Ordering uses only the group columns, named through the [g] alias; a grouped run has no
    // detail order.
    for (const Orden& g : d_.grupos)
        orderBy << QStringLiteral("[g].[c%1]").arg(col_.value(g.campo->clave())) +
                       (g.descendente ? QStringLiteral(" DESC") : QString());
    if (!orderBy.isEmpty()) s += QStringLiteral(" ORDER BY ") + orderBy.join(QStringLiteral(", "));
    return s;
}

// A statement error keeps its number and gains the report's name, e.g. "Error al leer los datos
// del reporte ventas.rep: ...".
void DatosReporte::abrir() {
    try {
        q_ = cx_.Consulta(sql_);
    } catch (const VbError& e) {
        throw VbError(
            e.number(),
            QStringLiteral("Error al leer los datos del reporte %1: %2").arg(NombreReporte(d_), e.description()),
            kOrigen);
    }
}

// ------------------------------------------------------------------ the rows

void DatosReporte::leerFila(Fila& f) {
    // n bounds the row: one column per field, at most four per summary and one COUNT(*); shared
    // aggregates make the real count smaller. The vectors keep their size from row to row, and
    // entries past the record's columns keep what they held.
    const int n = int(col_.size()) + int(colResumen_.size()) * 4 + 1;
    f.crudo.resize(n);
    f.v.resize(n);
    int cols = q_.record().count();
    for (int i = 0; i < cols && i < n; ++i) {
        f.crudo[i] = q_.value(i);
        // Both the raw variant and the converted value are kept, indexed by select position.
        f.v[i] = convertir(f.crudo[i]);
    }
    f.vacia = false;
}

bool DatosReporte::siguiente(Fila& f, const std::function<bool(const Fila&)>& acepta) {
    for (;;) {
        // The end of the result is told apart from a failure: out of memory raises std::bad_alloc,
        // and any other driver error raises a VbError naming the report. Only a clean end returns
        // false.
        if (!q_.next()) {
            if (FaltaMemoria(q_)) throw std::bad_alloc();
            if (q_.lastError().isValid())
                throw VbError(kErrDatosReporte,
                              QStringLiteral("Error al leer los datos del reporte %1: %2")
                                  .arg(NombreReporte(d_), q_.lastError().text()),
                              kOrigen);
            return false;
        }
        leerFila(f);
        // An aggregate without GROUP BY returns one row even over no records; its COUNT(*) of 0
        // marks that row, which is skipped, so such a report with no data reads no rows.
        if (agrupado_ && f.v[colFilas_].num.raw() == 0) continue;  // aggregate of no rows
        // acepta runs only when conditions were left to the engine, which never happens in a
        // grouped run.
        if (!residuo_.empty() && !acepta(f)) continue;
        return true;
    }
}

}  // namespace kv::rep
