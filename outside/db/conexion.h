// The connection manager: one database connection through Qt SQL, on the
// embedded SQLite engine (the default) or SQL Server through ODBC. The
// family's SQL Server text reaches SQLite through the adapter of
// sql_adapter.h, and SQL Server unchanged.
//
// Engine and file: the server value "SQLITE" (any case), or a folder
// (a text holding "/"), selects SQLite; the database is the file
// <folder>/<database>.db, where the folder is the program folder for
// "SQLITE" (or the folder named in the setting KV_DATA_DIR of the
// environment, when set). A database value that is itself a path to a
// ".db" file is used as it stands. Any other server value is a SQL Server
// host reached through ODBC (FreeTDS), with the database, user and password
// given; a connection string that begins with "DSN=" or "Driver=" is handed
// to ODBC as it stands.
//
// Table names written "@Admin_<name>" (any case) are the family's
// administration tables: the manager resolves the prefix before any engine
// sees the text, to PrefijoAdmin followed by the name (no prefix by default;
// a site that keeps those tables elsewhere sets the setting, as in
// "ADMIN.dbo.").
#pragma once

#include "outside/vb/vb.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <cstdint>
#include <functional>
#include <memory>

namespace kv {

// The run-time errors that a failing statement raises (the codes of the
// database provider): an integrity violation (duplicate key, reference,
// missing value), any other refused command, and the unspecified failure of
// the engine itself (disk, lock, memory). The engine's own number is in
// Errors().
enum : long {
    kErrSentenciaSql = -2147217900,       // 0x80040E14
    kErrIntegridadSql = -2147217873,      // 0x80040E2F
    kErrNoEspecificadoSql = -2147467259,  // 0x80004005
    // Memory that ran out in the engine: the connection raises it as
    // std::bad_alloc, which the error convention tells as the run-time
    // error 7, "Memoria insuficiente".
    kErrMemoria = 7,
};

// One error reported by the database for the last call.
struct DbError {
    long NativeError = 0;  // 2627 duplicate key, 547 reference, else the engine's
    // The engine's words; on SQLite, after the reason in the operator's words
    // for another program's lock ("Otro programa tiene bloqueada la base de
    // datos") and a write that the system refused ("no queda espacio en el
    // disco", "el archivo supera el tamaño máximo ...").
    QString Description;
    long Number = 0;  // the provider's number (kErrSentenciaSql, ...); 0 when not set
};

// ADO cursor and lock codes that the callers pass.
enum CursorType { adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3 };
enum LockType { adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3 };

class ClsConexion;

// The rows of one query, read whole. Fields by name without regard to case.
class Recordset {
public:
    bool BOF() const { return rows_.empty() || pos_ < 0; }
    bool Eof() const { return rows_.empty() || pos_ >= int(rows_.size()); }
    void MoveFirst() { pos_ = 0; }
    void MoveNext();
    void MovePrevious();
    void MoveLast() { pos_ = int(rows_.size()) - 1; }
    int RecordCount() const { return int(rows_.size()); }
    int AbsolutePosition() const { return pos_ + 1; }
    int FieldCount() const { return int(names_.size()); }
    QString FieldName(int i) const { return names_.value(i); }
    int FieldIndex(const QString& name) const;  // -1 when missing
    bool HasField(const QString& name) const { return FieldIndex(name) >= 0; }
    // The value of a field of the current row; Null is a null QVariant.
    // A missing field or no current row raises error 3265 / 3021.
    QVariant Field(const QString& name) const;
    QVariant Field(int index) const;
    // Text of a field, Null as the empty text.
    QString Text(const QString& name) const { return ValorTexto(Field(name)); }
    // Assigns a field of the current (or new) row; saved by Update.
    void SetField(const QString& name, const QVariant& value);
    // A new row, saved by Update as an INSERT into the query's table.
    void AddNew();
    // Saves the new or changed row (INSERT, or UPDATE of the row read). The
    // row read is found by a real key: the rowid on SQLite, the table's
    // primary key elsewhere; a table without one cannot be updated (error
    // 3251), and a row that is no longer there is an error too.
    void Update();
    // Rows from the current one to the end, as [field][row]; moves to the end.
    QVector<QVector<QVariant>> GetRows();
    const QVector<QVector<QVariant>>& Rows() const { return rows_; }
    void Close() { open_ = false; }
    bool IsOpen() const { return open_; }
    const QString& Table() const { return table_; }

private:
    friend class ClsConexion;
    ClsConexion* owner_ = nullptr;
    QStringList names_;
    QVector<QVector<QVariant>> rows_;
    QVector<QVariant> rowIds_;  // SQLite rowid of each row, when writable
    QStringList keyColumns_;    // ODBC: primary key columns (all of them in the query)
    int pos_ = 0;
    bool open_ = true;
    bool writable_ = false;
    QString table_;
    // Pending edit.
    bool adding_ = false;
    QVector<QVariant> edit_;
    QVector<bool> changed_;
};
using RecordsetPtr = std::shared_ptr<Recordset>;

// The recordset of a reference; an empty reference raises error 91, as a
// call on an object variable that was never set does.
inline Recordset& Obj(const RecordsetPtr& rs) {
    if (!rs) throw VbError(91, QStringLiteral("Variable de objeto o de bloque With no establecida"));
    return *rs;
}

class ClsConexion {
public:
    enum class Motor { Ninguno, SQLite, SqlServer };

    explicit ClsConexion(const QString& nombre);
    ~ClsConexion();
    ClsConexion(const ClsConexion&) = delete;
    ClsConexion& operator=(const ClsConexion&) = delete;

    // Set before Conectar; afterwards the values in use.
    QString Servidor, BaseDeDatos, Usuario, Password, DatoConexion;

    // Opens the connection, after the login dialog when mostrarLogin is
    // True. informar: a failure is told to the operator (and, with the
    // dialog, the dialog is offered again). Success is read from Conectado.
    void Conectar(bool mostrarLogin, int opcion, const QString& cadena, bool reservado, bool informar);
    // Where a failed connection told to the operator, and a damaged row of
    // KV_LOGINS met at a login, are also written (the routine, the message
    // and the operator's answer): the program's error log, wired by the
    // program. Unset: nowhere.
    static inline std::function<void(const QString& rutina, const QString& mensaje, int respuesta)> AnotarAviso;
    bool Conectado() const;
    void Cerrar();
    QString CadenaConexion() const { return cadena_; }
    Motor motor() const { return motor_; }
    // Path of the SQLite file in use (empty for other engines).
    QString ArchivoBase() const { return archivo_; }

    // What "@Admin_" stands for (see above); empty by default.
    QString PrefijoAdmin;

    // The command time-out in seconds: how long a statement waits for a
    // locked database (SQLite) or for the server (ODBC query time-out).
    // Applied to the open connection at once and to later ones.
    int CommandTimeout() const { return commandTimeout_; }
    void SetCommandTimeout(int segundos);

    // One wait for a locked database shared by the statements of a span of
    // work, such as one report run: while a span lives, the connection's
    // statements wait for another program's lock the command time-out in
    // all, not each its own; once that is spent, a statement that meets the
    // lock fails at once ("database is locked"). segundos > 0 caps the
    // span's own wait further. Spans nest: an inner one waits only within
    // what the outer one has left, and its waits count for the outer one.
    // SQLite only (on a server each statement keeps its query time-out).
    class EsperaCompartida {
    public:
        explicit EsperaCompartida(ClsConexion& cx, int segundos = 0);
        ~EsperaCompartida();
        EsperaCompartida(const EsperaCompartida&) = delete;
        EsperaCompartida& operator=(const EsperaCompartida&) = delete;

    private:
        ClsConexion& cx_;
        int64_t limiteAnterior_ = 0;
    };
    int IsolationLevel = 4096;
    void SetDefaultDatabase(const QString& db);
    QString DefaultDatabase() const { return defaultDb_; }

    // The errors of the last call, one per failing statement.
    QVector<DbError>& Errors() { return errores_; }

    // Runs a query. Reads (forward-only, read-only) and writes (dynamic,
    // optimistic: AddNew and Update allowed) raise a VbError on failure.
    void AbrirRecordset(const QString& sql, RecordsetPtr& rs, int cursor = adOpenForwardOnly, int lock = adLockReadOnly,
                        int opciones = -1, bool reservado = true);
    void CerrarRecordset(RecordsetPtr& rs);

    // One row by key (key value made a literal of type tipo: 8 text, 3 number).
    bool BuscarRegistro(const QString& tabla, const QVariant& clave, const QString& columnaClave, RecordsetPtr& rs,
                        int tipo = 8, const QString& condicionExtra = QString(), int reservado = -1);
    // One column of the row found; empty when none.
    QVariant ObtenerValorCampo(const QString& tabla, const QVariant& clave, const QString& columna,
                               const QString& columnaClave, int tipo = 8, const QString& condicionExtra = QString());

    // Runs a statement (one whatever its line breaks; several only when
    // ended by ";") or a transaction script ("BEGIN TRANSACTION " and its
    // statements one per line, run in one transaction: the first failure
    // stops it and rolls it back). Failures fill Errors and raise a
    // VbError. Returns the rows affected.
    long Ejecutar(const QString& sql, RecordsetPtr* rs = nullptr);

    // A value as an SQL literal: "'" text (quotes doubled), "@" date (ISO),
    // "#" or "N" number.
    QString FormatoSQL(const QVariant& valor, const QString& tipo) const;

    // The manager's pick list over a query: the chosen code comes back in
    // valor; status is 1 when a row was chosen, 0 otherwise.
    void Consultar(const QString& consulta, int& status, QString& valor, const QString& columnaCodigo,
                   const QString& columnaTercera, const QString& columnaDescripcion);

    // The manager's own error dialog (the answer convention of ManejaError).
    int ManejarError(const VbError& e, const QString& rutina);

    // A statement with "?" placeholders and its values, which are bound
    // rather than written as literals (texts keep their apostrophes). The
    // engine's prepared statement is kept for the next call with the same
    // text, so repeated statements are not compiled again. A query gives its
    // rows in rs (when given). Failures fill Errors and raise a VbError.
    // Returns the rows affected.
    long EjecutarConValores(const QString& sql, const QVariantList& valores, RecordsetPtr* rs = nullptr);
    void AbrirConValores(const QString& sql, const QVariantList& valores, RecordsetPtr& rs);

    // For code that streams large results: a forward-only query already
    // executed on the adapted text. Raises VbError on failure.
    QSqlQuery Consulta(const QString& sql);
    // The text as it reaches the engine.
    QString Adaptar(const QString& sql) const;
    // The text with every "@Admin_" prefix resolved (literals, quoted names
    // and comments are left alone).
    QString ResolverAdmin(const QString& sql) const;
    QSqlDatabase Db() const;
    // On SQLite: the collation a column of a table is declared with
    // ("BINARY" when none); empty on other engines or for an unknown name.
    QString CotejoColumna(const QString& tabla, const QString& columna) const;
    // On SQLite: whether the column alone is a unique key of the table (its
    // primary key or a unique index of that one column, whole, under the
    // column's own collation). False for views and on other engines.
    bool ColumnaUnica(const QString& tabla, const QString& columna) const;
    // On SQLite: the engine is inside a transaction (one that a failure such
    // as an I/O error or a full disk rolled back is no longer). False on
    // other engines.
    bool TransaccionAbierta() const { return transaccionAbierta(); }

private:
    friend class Recordset;
    bool abrir(QString* motivo);
    // A failed connection: told to the operator and written to the log.
    void informarFallo(const QString& motivo);
    void failFrom(const QSqlError& e, const QString& sql);
    DbError convertError(const QSqlError& e) const;
    bool ejecutarUno(const QString& sql, long* afectados, RecordsetPtr* rs);
    void leer(QSqlQuery& q, Recordset& r, bool conRowid);
    QSqlQuery& preparada(const QString& sql);
    void aplicarTiempoEspera();
    // SQLite's busy handler inside a span of EsperaCompartida.
    static int ocupada(void* cx, int veces);
    // SQLite: the engine is inside a transaction.
    bool transaccionAbierta() const;

    QString nombre_;
    QString cadena_;
    QString archivo_;
    QString defaultDb_;
    Motor motor_ = Motor::Ninguno;
    bool conectado_ = false;
    bool enTransaccion_ = false;
    int commandTimeout_ = 30;
    // The spans of EsperaCompartida open, the milliseconds waited in the
    // outermost one, and the wait at which the innermost one gives up.
    int tramosEspera_ = 0;
    int64_t esperado_ = 0;
    int64_t limiteEspera_ = 0;
    QVector<DbError> errores_;
    QHash<QString, QSqlQuery> preparadas_;
};

// The global instances, created on first use.
ClsConexion& objConexion();
ClsConexion& objConexionEstadisticas();
ClsConexion& objConexionConsulta();

// Whether a query failed because memory ran out in the engine (SQLite):
// code that reads a query's rows itself raises it as std::bad_alloc, as the
// connection does.
bool FaltaMemoria(const QSqlQuery& q);

// The program folder with a trailing "/" (the folder of the executable, or
// the value given to SetCarpetaPrograma, which tests use).
QString CarpetaPrograma();
void SetCarpetaPrograma(const QString& folder);

// The passwords of the table KV_LOGINS (USUARIO, SAL, CLAVE_HASH) of a
// SQLite database: a slow salted hash, PBKDF2-HMAC-SHA256 of the password
// with the text of SAL as its salt, kept in CLAVE_HASH as
// "pbkdf2-sha256$<iterations>$<hash, base64 without padding>". The older form
// (the SHA-256 of SAL, ":" and the password, in hexadecimal) still opens, and
// a successful login rewrites it, or a hash of fewer iterations than
// kIteracionesClave, in the slow form with a new salt. A row whose cost is
// above kMaximoIteraciones (five times today's: well under a second), or
// that is in neither form, is damaged: its login is refused at once, without
// computing any hash.
namespace claves {
inline constexpr int kIteracionesClave = 200000;
inline constexpr int kMaximoIteraciones = 5 * kIteracionesClave;
// A new random salt (16 bytes, base64); empty when the system gives no
// random bytes.
QString SalNueva();
// The stored form of a password.
QString Hash(const QString& clave, const QString& sal, int iteraciones = kIteracionesClave);
// True when the password gives the stored hash, in either form (compared in
// constant time); *rehacer tells that the stored form is older or cheaper
// than the current one. A damaged stored form gives false at once and says
// what is wrong with it in *dano (empty otherwise); it never quotes the hash.
bool Coincide(const QString& clave, const QString& sal, const QString& guardado, bool* rehacer = nullptr,
              QString* dano = nullptr);
// How many slow hashes this process has computed (tests read it).
int HashesCalculados();
}  // namespace claves

}  // namespace kv
