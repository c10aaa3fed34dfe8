// A fill's transaction, and the stamp of the print buffer: which rows of
// its user key the last fill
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

// The transaction of a fill of the buffer (vouchers and receipts). SQLite:
// the whole fill is one transaction (one write to disk instead of one per
// statement), begun with the write lock taken at once, so that a database
// that another program is writing waits the time-out once and not once per
// statement. A failing statement fails alone unless its failure ends the
// transaction. Already inside the caller's transaction, the fill runs in
// it. SQL Server runs every statement on its own, as the family does. Ended
// without Confirmar, the fill's own transaction is rolled back.
class TransaccionDelBuffer {
public:
    // Raises the engine's error when the write lock can't be had.
    explicit TransaccionDelBuffer(ClsConexion& cn);
    ~TransaccionDelBuffer();
    TransaccionDelBuffer(const TransaccionDelBuffer&) = delete;
    TransaccionDelBuffer& operator=(const TransaccionDelBuffer&) = delete;

    // The statements run inside a transaction (this fill's or the caller's).
    bool activa() const { return activa_; }
    // This fill began it (and ends it).
    bool propia() const { return propia_; }
    // Stamps the rows of the user key (SellarBuffer) and commits the fill's
    // own transaction; a refused commit is rolled back, leaves no stamp and
    // raises its error.
    void Confirmar(const QString& usuario);

private:
    ClsConexion& cn_;
    bool activa_ = false;
    bool propia_ = false;
};

}  // namespace kv::vouchers
