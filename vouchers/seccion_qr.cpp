// Section of the print-buffer fill: the tax-agency QR picture, its logo and the company logo of the voucher
// (Aux_MV_CpteQR). Not printed yet: the fill runs this section and it writes nothing.
#include "secciones.h"

namespace kv::vouchers {

void SeccionQR(Seccion&) {}

}  // namespace kv::vouchers
