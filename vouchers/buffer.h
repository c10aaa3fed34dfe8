// The voucher print buffer: fills the rows that a voucher's report form
// prints (Aux_MV_Cpte, and the pictures of Aux_MV_CpteQR) for one voucher,
// a range of vouchers or a list, for this workstation's user key.
#pragma once

#include "outside/vb/vb.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace kv::vouchers {

// What a fill did (the fill shows none of its errors to the operator):
// - comprobantes: the vouchers whose rows are in the buffer, each whole:
//   every step of its fill succeeded. A voucher with a statement passed
//   over (a full disk that refused its amount in words, a refused row, a
//   missing picture), or filled after a failed step of the whole fill (the
//   settings, the deletion of the user's old rows), keeps the rows the
//   fill's rule wrote but is not counted. A voucher that could not be
//   filled at all (its transaction was lost to
//   an I/O error or a full disk, the database was locked by another program,
//   the final commit was refused) is not counted and has no rows at all; a
//   fill that could not take or keep the database at all counts 0 and may
//   leave the user's earlier rows as they were.
// - errores: the errors passed over (a statement refused alone, a missing
//   picture...) and the errors that failed vouchers; a failed voucher always
//   leaves at least one.
// So a caller that asked for one voucher (the mailing) has it whole in the
// buffer exactly when comprobantes is 1; 0 with errores not empty is a
// failed fill, 0 without errors a voucher that the selection did not find.
struct ResumenBuffer {
    int comprobantes = 0;
    std::vector<VbError> errores;
};

// Fills the print buffer.
// - TC: the type code; replaced by its 4-character form. "Todo" with ListaIds
//   selects by id alone and is replaced by the type of the first id's voucher.
// - PtoVta, Numero, Letra, IdComplemento: the first voucher (all empty: from
//   the first voucher of the type).
// - LineasTitulo: rows of each section title block (3 for the usual forms).
// - PtoVtaHasta, NumeroHasta, LetraHasta, IdComplementoHasta: the last
//   voucher of a range; empty: the first voucher alone (all vouchers of the
//   type when the first is empty too).
// - ListaIds: comma-separated ids of V_MV_CPTE; ListaIdComprobantes:
//   comma-separated quoted voucher ids ('000100000001A'). Either takes
//   precedence over the range.
// - IdTarea: not empty: only that task is printed (no header, materials,
//   other concepts or footer).
// - NoBorrar: true keeps this user's rows; false deletes them first.
// - Desatendido: true for a caller that no operator watches (the automatic
//   mailing): the fill shows no message box at all. Otherwise a material row
//   that the database refuses is told to the operator in a message box,
//   once the fill has ended and no longer holds the database.
// A list that holds anything but numbers or quoted codes raises the error
// kErrInvalidCall (5) before anything is deleted. Nothing else raises:
// statements that fail are passed over as the fill's rule says.
ResumenBuffer GeneraAuxiliarComprobantes(QString& TC, const QString& PtoVta, const QString& Numero,
                                         const QString& Letra, const QString& IdComplemento, int16_t LineasTitulo,
                                         const QString& PtoVtaHasta, const QString& NumeroHasta,
                                         const QString& LetraHasta, const QString& IdComplementoHasta,
                                         const QString& ListaIds, const QString& ListaIdComprobantes,
                                         const QString& IdTarea, bool NoBorrar, bool Desatendido = false);

// One voucher, as the automatic mailing prints it: 3 title lines, the
// user's old rows deleted, unattended.
ResumenBuffer GeneraAuxiliarComprobante(QString& TC, const QString& IdComprobante,
                                        const QString& IdComplemento = QStringLiteral("0"));

}  // namespace kv::vouchers
