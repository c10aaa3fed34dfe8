// Section of the print-buffer fill: the material rows ("IN") of the voucher with their dispatch ("XX") and batch ("ZZ")
// rows. Not printed yet: the fill runs this section and it writes nothing.
#include "secciones.h"

namespace kv::vouchers {

void SeccionInsumos(Seccion&) {}

}  // namespace kv::vouchers
