// Section of the print-buffer fill: the pending materials of the order a delivery note was made from.
// Not printed yet: the fill runs this section and it writes nothing.
#include "secciones.h"

namespace kv::vouchers {

void SeccionInsumosOrigen(Seccion&) {}

}  // namespace kv::vouchers
