// Ledger accounts by means of payment: which accounts of the chart of
// accounts (MA_CUENTAS) are cash, cheques, bank cheques, debits, cards and
// retentions, and which accounts hold the retentions and the discount of
// receipts and payment orders (TA_CUENTASIVA).
//
// Codes and means-of-payment values compare as the server compares text:
// without regard to case, trailing blanks ignored.
#pragma once

#include <QString>

namespace kv {

// The VAT, gross-income and income-tax retention accounts and the discount
// account of receipts (esCobranza) or of payment orders. An empty column
// takes the general account (CFI_ columns; the configuration key
// "CuentaDesCuentosObtenidos" for the discount); without a row the three
// retention accounts are empty. Errors go to the connection manager's
// dialog ("CuentaIVADF"): Retry, Ignore (next step) or leave as far as
// written.
void ObtenerCuentasIVA(QString& cuentaRetIVA, QString& cuentaRetIB, QString& cuentaRetGan, QString& cuentaDescuento,
                       bool esCobranza);

// The account lookups: the account is searched by the key tried first when
// that argument is not empty as given, else by the other one when it is not
// blank (both trimmed); then the account's means of payment is tested. Any
// account found gives its trimmed description (and, for the bank-cheque and
// debit lookups, its trimmed code in cuenta). Errors reach the caller.

// Cash: code first, then the alternative code (optional code, then code).
// Cash, and the retention codes RI, RG, RB and RO, count. The description is
// emptied first.
bool CuentaMedioPagoEfectivo(const QString& codigoOpcional, QString& descripcion, const QString& cuenta);
// Cheque ("CH"): code first, then optional code.
bool CuentaMedioPagoCheque(const QString& codigoOpcional, QString& descripcion, const QString& cuenta);
// Card ("TJ"): code first, then optional code.
bool CuentaMedioPagoTarjeta(const QString& codigoOpcional, QString& descripcion, const QString& cuenta);
// Bank cheque (TipoVista "BC" and "CH"): optional code first, then code.
bool CuentaBancoCheque(const QString& codigoOpcional, QString& cuenta, QString& descripcion);
// Debit ("DB"): optional code first, then code.
bool CuentaMedioPagoDebito(const QString& codigoOpcional, QString& cuenta, QString& descripcion);

// The retention checks: the code as given when the chart of accounts holds
// it with the means of payment RI (VAT), RG (income tax), RB (gross income)
// or RO (other retentions); else the empty text. An empty code runs no query.
QString ValidarCuentaRI(const QString& cuenta);
QString ValidarCuentaRG(const QString& cuenta);
QString ValidarCuentaRB(const QString& cuenta);
QString ValidarCuentaRO(const QString& cuenta);

}  // namespace kv
