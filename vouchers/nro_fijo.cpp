/*
 * Builds fixed-width digit runs with implied decimals; the integer and decimal parts are formed
 * separately and then joined.
 */
#include "nro_fijo.h"

#include "outside/vb/vb.h"
#include "startup/formato.h"

#include <cmath>

namespace kv::vouchers {

QString FormateaNroFijo(const QString& numero, int16_t enteros, int16_t decimales) {
    const QString patron(std::max<int>(enteros, 1), QLatin1Char('0'));
    const int n = std::max<int>(decimales, 0);
    const int p = numero.indexOf(SeparadorDecimal());
    const QString textoEntero = p >= 0 ? numero.left(p) : numero;
    const double valor = Val(textoEntero);
    QString parteDecimal;
    if (p >= 0) {
        parteDecimal = Trim(numero.mid(p + 1));
        // Decimals are padded with zeros on the right or cut. For example, "12,345" with 4 and 2
        // gives "0012" and "34", so "001234".
        parteDecimal = parteDecimal.size() < n ? parteDecimal.leftJustified(n, QLatin1Char('0')) : parteDecimal.left(n);
    } else {
        parteDecimal = QString(n, QLatin1Char('0'));
    }
    QString parteEntera = FormatNumber(std::fabs(valor), patron);
    // The sign of the number, also when its integer part is zero ("-0,5").
    const bool negativo = valor < 0 || (Trim(textoEntero).startsWith(QLatin1Char('-')) && Val(parteDecimal) != 0);
    if (negativo) parteEntera.prepend(QLatin1Char('-'));
    return parteEntera + parteDecimal;
}

int16_t FuncionSinUso3(const QString&, const QString&, bool) { return 0; }
int16_t FuncionSinUso1(const QString&) { return 0; }

}  // namespace kv::vouchers
