// The texts of a receipt's print rows and report parameters: amounts and
// dates of the database as the receipt prints them, the cheque and card
// columns, and the eleven report parameters built from the totals.
#pragma once

#include "outside/vb/vb.h"
#include "startup/formato.h"

#include <QString>
#include <QVariant>

namespace kv {

// An amount as the receipt prints it: FmtMoneda with the configured number of
// decimals and no thousands separator, and the value that text shows (the
// amount rounded the same way), which the running totals add.
struct ImporteImpreso {
    QString texto;
    Moneda valor;
};
ImporteImpreso ImprimirImporte(const Moneda& importe);

// The amount of a means-of-payment row: "########0.00" in the user's notation.
QString ImporteMedioPago(const Moneda& importe);

// The number column of a cheque row: the number in capitals and, when the
// drawer's tax number is asked for and the remark is not blank, the remark
// without "-" and "/" between parentheses.
QString NumeroCheque(const QString& numero, const QString& observaciones, bool incluirCuitLibrador);

// The totals of a receipt, in the order of the report parameters.
struct TotalesRecibo {
    Moneda importeCpte;      // origin vouchers' amounts
    Moneda importeAplicado;  // amounts applied
    Moneda saldo;            // balances still open
    Moneda mediosPago;       // means of payment and vouchers applied as payment
    Moneda retGanancias;     // income-tax retentions
    Moneda retIVA;           // VAT retentions
    Moneda retOtras;         // other retentions (printed with the VAT ones)
    Moneda retIBrutos;       // gross-income retentions
    Moneda retSUSS;          // social-security retentions
    Moneda descuentos;       // discounts
};

// Report parameter 1 to 11 ("Prm_ImporteCpte = '...'" to "Prm_Concepto =
// '...'"). The applied amount carries a decimal point whatever the user's
// notation; the amount in words is written from the printed amount of the
// means of payment, so that both say the same to the cent.
QString ParametroRecibo(int numero, const TotalesRecibo& totales, const QString& concepto);
inline constexpr int kParametrosRecibo = 11;

}  // namespace kv
