// The sections of the voucher print-buffer fill, in the order in which the
// fill runs them for each voucher (each in a file of its own).
#pragma once

#include "seccion.h"

namespace kv::vouchers {

void SeccionEncabezado(Seccion& s);       // 1. header observation row
void SeccionQR(Seccion& s);               // 2. tax-agency QR and logos
void SeccionTareas(Seccion& s);           // 3. task rows
void SeccionInsumos(Seccion& s);          // 4. material rows, batches and dispatches
void SeccionInsumosOrigen(Seccion& s);    // 5. materials of the originating order (delivery notes, retail only)
void SeccionOtrosConceptos(Seccion& s);   // 6. other-concepts rows
void SeccionPie(Seccion& s);              // 7. footer row
void SeccionImporteEnLetras(Seccion& s);  // 8. the total in words on all rows
void SeccionTextoEncabezado(Seccion& s);  // 9. the header observation on all rows

}  // namespace kv::vouchers
