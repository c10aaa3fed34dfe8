// The report engine's formula language: values, the parser and the
// evaluator (their translation into SQL is on the data side, datos.h).
//
// The language, as the family's callers write it:
//   field references   {VIEW.FIELD}  (any case, blanks allowed inside the names)
//   formula references {@name}
//   literals           'text' or "text" (the quote doubled inside), 12, 12.5,
//                      Date(2021,1,31), Date(2021,01,31), True, False
//   operators          = <> < <= > >= + - * / & AND OR NOT, parentheses,
//                      If c Then a Else b
//   functions          Date, Trim, UpperCase/UCase, LowerCase/LCase, ToText,
//                      IsNull, Len, Left, Round, Abs; InRepeatedGroupHeader
//                      (no arguments, parentheses optional): true while a
//                      group header is printed again on a continuation page
// Text compares without regard to case and trailing blanks; a Null value
// makes any comparison false.
#pragma once

#include "outside/vb/vb.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kv::rep {

// Error numbers of the report engine.
enum : long {
    kErrArchivoReporte = 20507,     // report file missing or unreadable
    kErrDefinicionReporte = 20510,  // a definition with an error
    kErrFormulaReporte = 20515,     // a formula that cannot be read or evaluated
    kErrDatosReporte = 20520,       // the data source failed
    kErrImpresora = 20534,          // no printer
    kErrExportacion = 20545,        // an output file could not be written
};

struct Valor {
    enum Tipo { Nulo, Numero, Texto, Fecha, Logico };
    Tipo tipo = Nulo;
    Moneda num;
    QString txt;
    QDate fecha;
    bool b = false;

    static Valor numero(Moneda m) {
        Valor v;
        v.tipo = Numero;
        v.num = m;
        return v;
    }
    static Valor texto(const QString& t) {
        Valor v;
        v.tipo = Texto;
        v.txt = t;
        return v;
    }
    static Valor deFecha(const QDate& d) {
        Valor v;
        if (d.isValid()) {
            v.tipo = Fecha;
            v.fecha = d;
        }
        return v;
    }
    static Valor logico(bool x) {
        Valor v;
        v.tipo = Logico;
        v.b = x;
        return v;
    }
    // A database value (numbers, texts, dates; Null stays Null).
    static Valor deVariant(const QVariant& q);
    bool esNulo() const { return tipo == Nulo; }
    // Text for the page: numbers with the mask (default "#,##0.00" for
    // decimals, "0" for whole numbers), dates with the mask or the short date.
    QString mostrar(const QString& mascara = QString()) const;
    // The mask mostrar uses for a number (the default when none is given).
    QString mascaraUsada(const QString& mascara) const;
};

// A date read from a database text ("yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss",
// "yyyyMMdd") or from the user's short date.
QDate FechaDeTexto(const QString& t);

// The deepest a formula may nest (parentheses, calls, signs, NOT, If, a
// chain of operators, the formulas it uses): far above any real formula,
// well below what the stack holds. Deeper text is an error of its place.
inline constexpr int kAnidamientoMaximo = 200;

struct Nodo;
using NodoPtr = std::shared_ptr<const Nodo>;

struct Nodo {
    enum Clase { Literal, Campo, RefFormula, Binario, Unario, Funcion, Si };
    Clase clase = Literal;
    Valor valor;           // Literal
    QString vista, campo;  // Campo: upper-case names, trimmed
    QString nombre;        // RefFormula / Funcion (upper case); Binario/Unario: the operator
    std::vector<NodoPtr> hijos;
    int pos = 0;                                                        // 1-based position in the text
    int altura = 1;                                                     // levels of the tree from this node down
    QString clave() const { return vista + QLatin1Char('.') + campo; }  // Campo
};

// Parses a formula. lugar names it in errors ("la fórmula de selección",
// "Out_Quevandil.rpt, línea 12"). An empty text gives nullptr.
NodoPtr Analizar(const QString& texto, const QString& lugar);

// What the evaluator asks for.
struct Contexto {
    virtual ~Contexto() = default;
    virtual Valor campo(const Nodo& ref) const = 0;
    virtual Valor formula(const QString& nombreMayus, int pos) const = 0;
    virtual bool enEncabezadoRepetido() const { return false; }
};

Valor Evaluar(const Nodo& n, const Contexto& ctx);
bool EsVerdadero(const Valor& v);
// Compares two values: <0, 0, >0; std::nullopt when one is Null.
std::optional<int> Comparar(const Valor& a, const Valor& b);

// Every field reference (keys "VIEW.FIELD") and formula name used.
void Referencias(const Nodo* n, QSet<QString>& campos, QSet<QString>& formulas);

// The formulas of a report checked together, in the order of nombres
// (upper-case names; buscar gives a formula's tree, nullptr when unknown):
// a formula that uses itself, directly or through others, or that nests
// deeper than kAnidamientoMaximo with the formulas it uses. nullopt when
// sound; else the formula at fault and what is wrong.
struct FalloFormulas {
    QString nombre;
    QString que;
};
std::optional<FalloFormulas> RevisarFormulas(const QStringList& nombres,
                                             const std::function<const Nodo*(const QString&)>& buscar);

// One level of a walk that follows the formulas a formula uses (its
// evaluation, its translation into SQL), counted per thread: past
// kAnidamientoMaximo levels it raises the formula error instead of
// overflowing the stack.
class NivelFormula {
public:
    enum Recorrido { Evaluacion, Traduccion };
    NivelFormula(Recorrido r, int pos);
    ~NivelFormula();
    NivelFormula(const NivelFormula&) = delete;
    NivelFormula& operator=(const NivelFormula&) = delete;

private:
    int& cuenta_;
};

// Text literals: an apostrophe inside a text is written doubled ('D''Angelo');
// one that is not doubled but can't end the text (it is followed by a letter
// or a digit, or by words that are no operator, while another quote comes
// later) is taken as part of the text, so that a caller's formula built with
// a value such as D'Angelo S.A. between apostrophes still reads as meant.
//
// A formula assignment of the callers, "name = value": the name without
// blanks around; a value in quotes is the text up to the LAST quote (the
// callers don't escape quotes inside); else a number; else the formula text.
struct Asignacion {
    QString nombre;  // as written
    QString texto;   // the formula text to use (a literal for quoted values)
    bool valida = false;
};
Asignacion LeerAsignacion(const QString& s);

// The formulas of a print in force: blank ones dropped, a later formula
// replacing an earlier one of the same name (without regard to case) in its place.
QStringList FormulasEnVigor(const QStringList& formulas);

// The text of a value as a formula literal ('...' with quotes doubled,
// Date(y,m,d), numbers with ".").
QString LiteralFormula(const Valor& v);

}  // namespace kv::rep
