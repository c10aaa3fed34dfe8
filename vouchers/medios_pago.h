// The payment means of the receipt applied to an invoice: how much of it
// was paid in cash and by card, and under which account descriptions, for
// the footer of the invoice's print.
#pragma once

#include "outside/vb/vb.h"

#include <QString>

namespace kv::vouchers {

// Finds the first receipt applied to the voucher (a "CBFP" receipt for a
// pro-forma "FP", else a "CBCT" receipt) and adds up the cash ("EF") and
// card ("TJ") lines of its accounting entry: debits less credits. A
// description is the last line's account, or "EFECTIVO" / "TARJETA" when
// it differs from the first line's. Without a receipt the totals are 0 and
// the descriptions empty. Errors are raised to the caller.
void ObtieneMediosPagoAplicacion(const QString& TC, const QString& IdComprobante, Moneda& efectivo, Moneda& tarjeta,
                                 QString& descripcionEfectivo, QString& descripcionTarjeta);

}  // namespace kv::vouchers
