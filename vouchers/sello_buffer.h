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
//
// A print refused because another program of the key filled or emptied the
// buffer since this program's fill is a coincidence of timing: the program
// fills again and prints again (ConReintentosDelBuffer).
#pragma once

#include <QString>
#include <functional>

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
// failed fill, a fill of another program since or the buffer emptied since
// (both name the key: programs of the same workstation and user share it,
// and a key cut to its 50 characters is shared by every workstation and
// user whose names begin alike), a voucher not in the buffer. A program
// that never filled the buffer of that database is not checked.
void VerificarSello(ClsConexion& cn, const QString& idComprobante);

// How many times a fill and its prints are made, at most, while another
// program of the key takes the buffer in between.
inline constexpr int kIntentosDelBuffer = 8;

// Runs `intento`, one fill of the print buffer and the prints of that fill,
// and runs it again while a print of it was refused because another program
// of the key filled or emptied the buffer since the fill (VerificarSello):
// at most kIntentosDelBuffer tries, with a short pause before each new one
// (of a random length, growing to between 160 and 320 ms).
// Only that refusal is tried again: a try that fails otherwise, or is not
// refused, is the last. Within a try that another follows, the refusal is
// told to nobody and not logged: the print request leaves at once, as when
// its error is answered with Abort, and the try should stop
// (IntentoRechazado). The last try's refusal is told as any error of the
// print (its dialog, or the reason kept by a run without an operator).
// Returns the reason of the last try's refusal; empty when it was not
// refused. Tries nest: a refusal belongs to the innermost.
QString ConReintentosDelBuffer(const std::function<void()>& intento);

// Within a try of ConReintentosDelBuffer: a print of it was refused because
// another program of the key filled or emptied the buffer.
bool IntentoRechazado();

// Whether the error being handled by the print request is such a refusal in
// a try that another follows: it is told to nobody (the request leaves).
bool RechazoQueSeReintenta();

// The buffer kept for a run that nobody watches, from its fill to the end of
// its prints to files. SQLite: one write transaction (BEGIN IMMEDIATE) that
// the fill runs in (TransaccionDelBuffer) and the prints read in, so that no
// other program of the key fills or empties the buffer in between: it waits
// for this program's commit, as it waits for any fill. Without it, the two
// programs' fills and prints fall into step on the database's lock, and a
// refused print made again meets the other program's next fill as often as
// the first. Only where nothing waits for an operator (no preview, no box):
// the lock is held for as long as the prints take. Terminar commits (a
// refused commit is rolled back: the prints, read under the lock, stand); a
// run left without it rolls back, and the buffer is as it was. SQL Server,
// or reservar false: nothing is done (the stamp and the tries still hold).
class ReservaDelBuffer {
public:
    ReservaDelBuffer(ClsConexion& cn, bool reservar);
    ~ReservaDelBuffer();
    ReservaDelBuffer(const ReservaDelBuffer&) = delete;
    ReservaDelBuffer& operator=(const ReservaDelBuffer&) = delete;
    void Terminar();

private:
    ClsConexion& cn_;
    bool activa_ = false;
};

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
