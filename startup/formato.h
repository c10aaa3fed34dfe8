// Money and time texts as the operators' documents show them, in the user's
// regional notation.
#pragma once

#include "outside/vb/vb.h"

#include <QString>
#include <QVariant>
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
// FmtMoneda of an amount already read, for callers that show no dialog: a
// bad decimal code raises error 5 (kDecimalesSinFormato gives the amount in
// the user's notation with all its decimals).
QString FormatoMoneda(const Moneda& importe, int decimales = kDecimalesConfigurados, bool miles = false);
// The number of decimals that FmtMoneda writes for a code other than
// kDecimalesSinFormato (a bad code raises error 5), so that an amount can be
// rounded exactly as it is shown.
int DecimalesFmtMoneda(int decimales = kDecimalesConfigurados);

// Minutes as hours: "hh" separator "mm" (separator "SeparadorHora", ":" when
// blank or forced), writing the hours and the remaining minutes; with the
// separator "." the decimal hours (".75") and the out values untouched.
QString FormatoHora(double minutos, int32_t& horas, int32_t& restoMinutos, bool forzarDosPuntos = false);
// FormatoHora with the separator as the caller read it ("SeparadorHora"
// once for many rows; blank: ":").
QString FormatoHoraCon(const QString& separador, double minutos, int32_t& horas, int32_t& restoMinutos);

// An amount read from the database: a number, a decimal text (written with
// "." as the database writes it, or in the user's notation) or Null (0).
// Anything else raises the type error (13).
Moneda ImporteDeCampo(const QVariant& valor);

// A date read from the database as the printed documents show it: the
// user's short date, followed by the time when it has one. A value that is
// no date keeps its text; Null gives the empty text.
QString FechaDeCampo(const QVariant& valor);

// An amount written in the user's notation with all its decimals (the text
// that FmtMoneda and ImporteEnLetras take).
QString TextoImporte(const Moneda& importe);

// "," or ".": the decimal separator of the user's locale.
QString SeparadorDecimal();

}  // namespace kv
