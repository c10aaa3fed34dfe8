// Money and time texts as the operators' documents show them, in the user's
// regional notation.
#pragma once

#include <QString>
#include <cstdint>

namespace kv {

// Decimal-count codes of FmtMoneda.
enum : int {
    kDecimalesSinFormato = -3,    // the text as given
    kDecimalesNinguno = -2,       // no decimals
    kDecimalesConfigurados = -1,  // gCantidadDecimales (the locale's when 0)
    kDecimalesRegionales = 0,     // the locale's count
};

// An amount text with the decimals of the code (or that many when > 0),
// rounded half to even, with or without thousands separators. An error
// (not a number, a bad code) goes to the error dialog; leaving gives "".
QString FmtMoneda(const QString& importe, int decimales = kDecimalesConfigurados, bool miles = false);
// The number of decimals that FmtMoneda writes for a code other than
// kDecimalesSinFormato (a bad code raises error 5), so that an amount can be
// rounded exactly as it is shown.
int DecimalesFmtMoneda(int decimales = kDecimalesConfigurados);

// Minutes as hours: "hh" separator "mm" (separator "SeparadorHora", ":" when
// blank or forced), writing the hours and the remaining minutes; with the
// separator "." the decimal hours (".75") and the out values untouched.
QString FormatoHora(double minutos, int32_t& horas, int32_t& restoMinutos, bool forzarDosPuntos = false);

// "," or ".": the decimal separator of the user's locale.
QString SeparadorDecimal();

}  // namespace kv
