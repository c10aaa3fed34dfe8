// Section of the print-buffer fill: the task rows ("TA") of the voucher, or the work log of the task asked for.
// Not printed yet: the fill runs this section and it writes nothing.
#include "secciones.h"

namespace kv::vouchers {

void SeccionTareas(Seccion&) {}

}  // namespace kv::vouchers
