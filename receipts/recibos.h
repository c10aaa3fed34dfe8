// The receipt and payment-order print buffer: the rows that a receipt's or
// payment order's form prints, in the workstation's rows of the print buffer
// Aux_MV_Cpte, and the report parameters with its totals.
#pragma once

#include "outside/vb/vb.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kv {

// Receipt types "CB", "CBFP", "CBCT"; payment-order types "PG", "OPG",
// "PGFP" (without regard to case).
bool EsTipoCobranza(const QString& tc);
bool EsTipoOrdenDePago(const QString& tc);

// What a fill of the receipt buffer did.
struct ResumenRecibo {
    bool terminado = false;        // it ran to its end (not left at the error dialog)
    bool sinMovimientos = false;   // the voucher has neither applications nor entries
    std::vector<VbError> errores;  // the errors passed over, and the one it was left on
    // The buffer holds the whole voucher.
    bool Completo() const { return terminado && !sinMovimientos && errores.empty(); }
};

// Prepares one receipt or payment order (type tc, point of sale, number and
// letter of its id) for printing. The workstation's rows of the print buffer
// (user key gSeccionIni) are replaced by:
//  - one row per step over the voucher's applications (left side: origin
//    voucher, its date, amount, amount applied and open balance) and its
//    accounting entries (right side: one means of payment: cash, cheque,
//    bank cheque, debit or card; retention and discount entries are summed,
//    other entries passed over), as many rows as the longer of the two;
//  - one row per other voucher applied as payment (credit notes and receipts
//    for a receipt; the payment-order list for a payment order);
//  - blank rows up to cantidadItems rows (-1: none);
//  - the rows again for each further copy on the page (Tipo "2", "3", ...).
// A non-blank cuenta restricts the origin vouchers, balances and other
// vouchers to that account. parametros receives the eleven report parameters
// in elements 1 to 11 (element 0 kept). With neither applications nor
// entries nothing is written and parametros is untouched.
// Errors: 401 and a refused statement are passed over; any other goes to the
// error dialog (Retry, Ignore, or leave: the parameters are not produced).
// On SQLite the fill is one transaction: afterwards the buffer holds the
// fill that ran to its end, or what it held before (the operator left, a
// failure such as an I/O error or a full disk ended the transaction, the
// database was held by another program, the process was killed); its error
// dialog waits with the database's write lock held, so other programs'
// writes meanwhile wait their time-out. The result tells its caller whether
// the buffer holds the whole voucher: a caller that mails it sends nothing
// otherwise.
ResumenRecibo GeneraAuxiliarRecibo_PagoCobranza(const QString& tc, const QString& sucursal, const QString& numero,
                                                const QString& letra, const QString& cuenta, QStringList& parametros,
                                                long copiasPorPagina, long cantidadItems);

}  // namespace kv
