// The stamp of the print buffer: which rows of its user key the last fill
// of this program left in Aux_MV_Cpte, so that its prints read those rows
// and no others. Another program of the same workstation and user (the
// same key) may fill the buffer between this program's fill and its last
// print; every fill first deletes the key's rows, so this program's rows
// would be gone or replaced.
//
// The stamp is the count of the key's rows and their first and last ID,
// read by the fill inside its transaction, just before it commits. IDs are
// never given twice (AUTOINCREMENT), so any later fill of the key, which
// deletes or adds rows, changes the stamp. A print checks it in the same
// read transaction in which it reads the buffer (ClsReporte's
// VerificarLectura, set by the voucher print request): what it checked is
// what it prints.
#pragma once

#include <QString>

namespace kv {
class ClsConexion;
}

namespace kv::vouchers {

// A fill begins on the connection's database: until it stamps, no print of
// this program reads the buffer there. A fill that fails leaves it so.
void OlvidarSello(ClsConexion& cn);

// Reads and keeps the stamp of the rows of the user key (Usuario compared
// as the database compares it). A fill calls it inside its transaction,
// after its last row. Raises the database's error.
void SellarBuffer(ClsConexion& cn, const QString& usuario);

// Checks that the user key's rows are still the ones this program's last
// fill left, and that they hold the voucher's rows (idComprobante; empty:
// any row). Raises a VbError (3021) with the reason when they are not: a
// failed fill, a fill of another program since, a voucher not in the
// buffer. A program that never filled the buffer of that database is not
// checked.
void VerificarSello(ClsConexion& cn, const QString& idComprobante);

}  // namespace kv::vouchers
