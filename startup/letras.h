// Amounts in Spanish words, as vouchers and receipts print their totals.
#pragma once

#include <QString>

namespace kv {

// The largest whole number written in words.
inline constexpr double kMaximoEnLetras = 999999999999.0;

// "mil doscientos treinta y cuatro Pesos con 56/100": the words of the whole
// part, the currency word, and the cents over one hundred (" con 00/100"
// when the text has no decimal separator); ancho > 0 fits the line to that
// many characters. An amount beyond kMaximoEnLetras raises the overflow
// error (6). The cents word is accepted and not used.
QString ImporteEnLetras(const QString& importe, int ancho = 0, const QString& moneda = QString(),
                        const QString& centavos = QString());

// The words of the whole number in the text ("cero" below one, "menos "
// before a negative number). Beyond kMaximoEnLetras: the overflow error (6).
QString NumeroEnLetras(const QString& numero);

}  // namespace kv
