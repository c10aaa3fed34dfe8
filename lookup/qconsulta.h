// A lookup over a table of the family's schema known only by its name: a
// table of naming rules gives its description, code and third columns.
#pragma once

#include <QString>

namespace kv {

// The naming rules alone: fills the three columns (and renames the table in
// one case). Columns that no rule sets keep their values.
void ColumnasPorNombre(QString& tabla, QString& descripcion, QString& codigo, QString& tercera);

// The lookup: the rules, then (with the query-definition file, or when
// advanced) the lookup dispatcher; the code column receives the choice.
void QConsulta(QString& tabla, QString& descripcion, QString& codigo, QString& tercera, bool avanzada,
               const QString& filtro);

}  // namespace kv
