// What the material rows ("IN") of a voucher's own lines and of the pending
// lines of the order it was made from share.
#pragma once

#include "seccion.h"

namespace kv::vouchers {

// The columns that both take from a line of V_MV_CPTEINSUMOS alike: article
// (Columna1, trimmed), description (Columna2, trimmed, apostrophes kept),
// unit (Columna3), series without bars, cleaned (Columna9), discount
// (Columna10), taxes (Columna11), ControladoPor as a number (Columna12),
// units, base unit and its equivalence (Columna13 to Columna15).
void ColumnasDeInsumo(Seccion& s, Columnas& fila, const Recordset& linea);

}  // namespace kv::vouchers
