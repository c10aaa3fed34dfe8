// Section of the print-buffer fill: the other-concepts rows ("OC") of the voucher.
// Not printed yet: the fill runs this section and it writes nothing.
#include "secciones.h"

namespace kv::vouchers {

void SeccionOtrosConceptos(Seccion&) {}

}  // namespace kv::vouchers
