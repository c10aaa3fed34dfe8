// Numbers as fixed runs of digits with implied decimals, and the two values
// of the tax-agency QR data that the family leaves at 0.
#pragma once

#include <QString>
#include <cstdint>

namespace kv::vouchers {

// The number text (in the workstation's notation) as its integer part padded
// with zeros on the left to at least `enteros` digits, followed by exactly
// `decimales` digits, without a separator: "1234,5" with 13 and 2 gives
// "000000000123450". Decimals are cut, not rounded; without a decimal
// separator the number is rounded to a whole one. A minus sign comes first
// ("-12,5" gives "-000000000001250", "-0,5" gives "-000000000000050").
QString FormateaNroFijo(const QString& numero, int16_t enteros, int16_t decimales);

// Tax-agency voucher type and receiver document type of the QR data: always 0.
int16_t FuncionSinUso3(const QString& tc, const QString& letra, bool facturaCredito);
int16_t FuncionSinUso1(const QString& documentoTipo);

}  // namespace kv::vouchers
