// The data side of the report engine: the plan of a run (the selection
// split at its ANDs; what SQL does: the conditions it can translate, and
// the grouping and the summaries when the details are not printed; the
// conditions left to the engine; the SELECT), the rows read, and the
// translation of formulas into SQL.
#pragma once

#include "motor.h"

#include <QHash>
#include <QSqlQuery>
#include <functional>
#include <optional>
#include <vector>

namespace kv {
class ClsConexion;
}

namespace kv::rep {

// SQL translation. The column text of a field reference comes from columna
// (nullopt: the field is not in the data source); literal makes a safe SQL
// literal of a value through the connection manager; textoConCotejo adds
// the collation to text comparisons when the engine needs it.
struct TraduccionSql {
    std::function<std::optional<QString>(const Nodo& campo)> columna;
    std::function<QString(const Valor& v)> literal;
    QString cotejo;  // e.g. " COLLATE KV" (empty for servers that compare so already)
};
// A condition as SQL, or nullopt when it cannot be translated whole.
std::optional<QString> CondicionSql(const Nodo& n, const TraduccionSql& t);
// A numeric expression (fields, numbers, + - * /) as SQL, or nullopt.
std::optional<QString> ExpresionSql(const Nodo& n, const TraduccionSql& t,
                                    const std::function<NodoPtr(const QString&)>& formula);
// Splits a condition at its top-level ANDs.
void Conjunciones(const NodoPtr& n, std::vector<NodoPtr>& partes);

// True when every field of the condition belongs to the views of the
// report's data (Origen and Unir) and it names no formula.
bool CondicionEnDatos(const Definicion& d, const Nodo& n);

// The report's name in messages: its file, and the subreport's name.
QString NombreReporte(const Definicion& d);

// Summaries: sums, counts, averages, minimums and maximums.
bool EsResumen(TipoElemento t);

// One row read: the database values and the engine's values, by column.
struct Fila {
    std::vector<QVariant> crudo;
    std::vector<Valor> v;
    bool vacia = true;
};

// The columns of a row grouped by SQL that hold a summary (-1: none).
struct ColumnasResumen {
    int suma = -1, cuenta = -1, min = -1, max = -1;
};

class DatosReporte {
public:
    DatosReporte(const Definicion& d, const Pedido& p, ClsConexion& cx, bool esSub);

    // Plans the run: formulas are the run's formulas by upper-case name,
    // resumenes the summary elements of the definition in order, ctx
    // evaluates the formulas that are constant. Raises on fields that don't
    // belong to the data and on formulas that cannot be read.
    void planear(const QHash<QString, NodoPtr>& formulas, const std::vector<const Elemento*>& resumenes,
                 const Contexto& ctx);
    // Runs the SELECT; an error names the report.
    void abrir();
    // Reads the next row that SQL kept and acepta takes (the conditions left
    // to the engine, evaluated on the row); false at the end.
    bool siguiente(Fila& f, const std::function<bool(const Fila&)>& acepta);

    const QString& sql() const { return sql_; }
    // Grouping and summaries done by SQL: the details are not read.
    bool agrupado() const { return agrupado_; }
    // The conditions of the selection that SQL does not apply.
    const std::vector<NodoPtr>& residuo() const { return residuo_; }
    // The columns of the fields read (keys "VIEW.FIELD").
    const QHash<QString, int>& columnas() const { return col_; }
    const ColumnasResumen& columnasResumen(size_t i) const { return colResumen_[i]; }

private:
    bool constante(const Nodo* n, int prof = 0) const;
    bool enOrigen(const QString& vista) const;
    QString columnaSql(const Nodo& ref) const;
    TraduccionSql traduccion() const;
    void camposDe(const Nodo* n, QSet<QString>& campos, int prof = 0);
    QString desde(const std::vector<bool>& omitir = {}) const;
    QString leidoTrasAgrupar(const QStringList& select, const QSet<QString>& deGrupo, const QString& where,
                             const QString& groupBy) const;
    void leerFila(Fila& f);

    const Definicion& d_;
    const Pedido& p_;
    ClsConexion& cx_;
    bool esSub_;
    const QHash<QString, NodoPtr>* formulas_ = nullptr;
    QSet<QString> visitadas_;
    QHash<QString, const Nodo*> camposNodo_;
    QHash<QString, int> col_;
    std::vector<ColumnasResumen> colResumen_;
    std::vector<NodoPtr> residuo_;
    bool agrupado_ = false;
    int colFilas_ = -1;
    QString sql_;
    QSqlQuery q_;
};

}  // namespace kv::rep
