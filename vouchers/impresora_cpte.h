// Voucher printer settings: the printer, copies, lines and default
// destination of a voucher type and letter for a workstation (table
// TA_CONFIG_IMP_CPTE). A row of the workstation wins over the row without
// one (USUARIO Null), which serves every other workstation.
#pragma once

#include <QString>
#include <cstdint>

namespace kv::vouchers {

// Reads the settings of TC and Letra. Usuario: the workstation key
// (computer name "|" user name); when blank it is filled in from the
// workstation. With no row at all the printer is empty and the copies 0,
// while lineas and destinoDefault keep the caller's values. The counts are
// the leading number of their column rounded half to even (0 when none).
// Errors go to the error dialog ("ObtieneImpresoraComprobante"): Retry
// repeats the failing step, Ignore goes on, Abort leaves with what was set.
void ObtieneImpresoraComprobante(const QString& TC, const QString& Letra, QString& impresora, int16_t& copias,
                                 int16_t& lineas, QString& destinoDefault, QString& usuario);

}  // namespace kv::vouchers
