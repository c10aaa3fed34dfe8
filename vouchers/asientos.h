// Accounting-entry printing: the entries a voucher produced, each printed
// through an entry report ("Asientos", "Asientos_80mm", or "AsientoCCosto"
// with its subreport "AsientoSueldosCC" for cost centres).
#pragma once

#include <QString>
#include <QVariant>

namespace kv::vouchers {

// Prints, on the screen, every distinct entry (entry number, operating
// month, period) of the voucher TC / IdComprobante dated fecha (an empty
// fecha: of every date), in the order the server returns them; aArchivo:
// to the file the report driver's destination names instead. A voucher
// without entries on that date prints nothing. Errors are raised to the
// caller.
void ImprimeAsientosComprobante(const QString& TC, const QString& IdComprobante, const QString& fecha,
                                bool conCentroCosto, bool aArchivo = false);

// Prints one entry: selected by the voucher alone when the period is 0,
// else also by period, operating month and entry number. Errors are raised.
void ImprimirAsiento(const QString& TC, const QString& sucursal, const QString& numero, const QString& letra,
                     const QString& mesOperativo, const QString& numeroAsiento, const QVariant& periodo,
                     bool conCentroCosto, bool porPantalla, bool formato80mm);

// The selection formula of an entry print. The operating month and the
// entry number are compared as the values they are (whole numbers, or a
// date), an empty one (Null) as none; another text raises the type error.
QString SeleccionAsiento(const QString& TC, const QString& sucursal, const QString& numero, const QString& letra,
                         const QString& mesOperativo, const QString& numeroAsiento, const QVariant& periodo);

}  // namespace kv::vouchers
