/*
 * Gives the program one connection type, ClsConexion, over either an SQLite file or SQL Server
 * through ODBC; abrir picks the engine from the connection string, server and database name. Text
 * statements pass through ResolverAdmin and, on SQLite, sql::ToSqlite. Failures become DbError
 * entries in errores_ and are thrown as VbError through dbFailure. A Recordset keeps every row
 * that leer read, plus a position. Writable ones (a single-table select) send edits back in
 * Update, keyed by rowid on SQLite or by primary-key columns on SQL Server. The file also holds
 * the password hashing in `claves`, the program folder, and three shared connections.
 */
#include "conexion.h"

#include "outside/archivo_entero.h"
#include "outside/utilidades.h"
#include "outside/vb/seams.h"
#include "outside/vb/textos.h"
#include "outside/widgets/dialogos.h"
#include "sql_adapter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlRecord>
#include <QUuid>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <iterator>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <thread>

namespace kv {

namespace {
// A function-local static shared by CarpetaPrograma and SetCarpetaPrograma; it stays empty until a
// folder is set.
QString& carpetaProgramaStore() {
    static QString s;
    return s;
}

// The provider's number of an SQLite failure (extended result code).
long numeroSqlite(int ext) {
    // Extended codes keep the primary code in the low byte: SQLITE_CONSTRAINT_UNIQUE (2067) & 0xff
    // is 19, SQLITE_CONSTRAINT.
    switch (ext & 0xff) {
    case SQLITE_CONSTRAINT: return kErrIntegridadSql;
    case SQLITE_PERM:
    case SQLITE_ABORT:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_INTERRUPT:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
    case SQLITE_AUTH:
    // Failures of the environment or of the file share the "not specified" number; any code not
    // listed counts as a faulty statement.
    case SQLITE_NOTADB: return kErrNoEspecificadoSql;
    case SQLITE_NOMEM: return kErrMemoria;
    default: return kErrSentenciaSql;
    }
}

// Why SQLite failed, in the operator's words, to be told before the
// engine's own ("database is locked", "database or disk is full"): another
// program's lock, or a write that the disk refused; empty for a failure of
// another kind. A full database is a full disk (the system refused the
// space, or the database reached its page limit). An I/O error is told by
// the system's error number (a full disk, the limit on the size of files),
// which SQLite keeps for the last system call that failed, the database
// file's or its journal's: only an error that names such a call (a write, a
// sync, ...) is this failure's own; any other (the engine's own I/O error,
// an extension's) leaves an earlier failure's number behind.
QString motivoDeSqlite(sqlite3* handle, int ext) {
    // BUSY and FULL are tested on the primary code, so all their extended forms get the same
    // words.
    if ((ext & 0xff) == SQLITE_BUSY) return QStringLiteral("Otro programa tiene bloqueada la base de datos");
    if ((ext & 0xff) == SQLITE_FULL) return MotivoDeDisco(ENOSPC);
    // This switch compares full extended codes, so only these four I/O failures consult the system
    // error number.
    switch (ext) {
    case SQLITE_IOERR_WRITE:
    case SQLITE_IOERR_FSYNC:
    case SQLITE_IOERR_DIR_FSYNC:
    // When MotivoDeDisco has no words for that number, the result is empty and only the engine's
    // text is shown.
    case SQLITE_IOERR_TRUNCATE: return MotivoDeDisco(sqlite3_system_errno(handle));
    default: return QString();
    }
}

// The engine's own words of a failure.
QString textoError(const QSqlError& e) { return e.databaseText().isEmpty() ? e.text() : e.databaseText(); }

// The words of a failure of SQLite that has just failed on the handle: the
// reason in the operator's words first (motivoDeSqlite), when there is one.
QString textoSqlite(sqlite3* handle, const QSqlError& e) {
    // A null handle yields no reason, so only the engine's text remains.
    const QString motivo = handle ? motivoDeSqlite(handle, sqlite3_extended_errcode(handle)) : QString();
    // Example: a full disk reads "no queda espacio en el disco: database or disk is full".
    return motivo.isEmpty() ? textoError(e) : motivo + QStringLiteral(": ") + textoError(e);
}

// The provider's number of a SQL Server error: duplicate keys, references
// and Null in a required column are integrity violations.
long numeroServidor(long nativo) {
    switch (nativo) {
    case 2627:
    case 2601:
    case 547:
    case 515: return kErrIntegridadSql;
    // Native number 0 means the server gave none.
    case 0: return kErrNoEspecificadoSql;
    default: return kErrSentenciaSql;
    }
}

// Only the first error decides the number and text of the thrown error.
VbError dbFailure(const QVector<DbError>& errs) {
    // Memory that ran out in the engine is the want of memory, told as it is
    // anywhere else.
    if (!errs.isEmpty() && errs.first().Number == kErrMemoria) throw std::bad_alloc();
    if (errs.isEmpty())
        return VbError(kErrNoEspecificadoSql, QStringLiteral("Error de base de datos"), QStringLiteral("ClsConexion"));
    const DbError& e = errs.first();
    // A number of 0 is taken from the native error instead: Number 0 with NativeError 2601 becomes
    // kErrIntegridadSql.
    return VbError(e.Number ? e.Number : numeroServidor(e.NativeError), e.Description, QStringLiteral("ClsConexion"));
}

// Returns the first name after a FROM word. A name in double quotes loses them, for example FROM
// "Mis Datos" gives Mis Datos. A dotted name such as dbo.T is kept whole. With no match the result
// is empty.
QString tableOf(const QString& sql) {
    static const QRegularExpression re(QStringLiteral("\\bFROM\\s+(\"[^\"]+\"|[A-Za-z0-9_#$@.]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    auto m = re.match(sql);
    if (!m.hasMatch()) return QString();
    QString t = m.captured(1);
    if (t.startsWith(QLatin1Char('"'))) t = t.mid(1, t.size() - 2);
    return t;
}

// The engine's own handle of an open connection (null when there is none).
sqlite3* manejadorSqlite(const QSqlDatabase& db) {
    // The Qt SQLite driver's handle carries the type name "sqlite3*"; any other driver, or no
    // driver, yields null.
    QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(h.data());
}
SQLHANDLE manejadorOdbc(const QSqlDatabase& db) {
    QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "SQLHANDLE") != 0) return nullptr;
    return *static_cast<const SQLHANDLE*>(h.data());
}

// Writable candidates are selects with no JOIN, UNION or GROUP BY word anywhere in the adapted
// text.
bool isSelectOneTable(const QString& adapted) {
    static const QRegularExpression join(QStringLiteral("\\bJOIN\\b|\\bUNION\\b|\\bGROUP\\s+BY\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return adapted.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive) &&
           !join.match(adapted).hasMatch();
}
}  // namespace

// Always ends in one '/' with backslashes turned to slashes; without a stored folder it uses the
// executable's folder.
QString CarpetaPrograma() {
    QString s = carpetaProgramaStore();
    if (s.isEmpty()) s = QCoreApplication::applicationDirPath();
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!s.endsWith(QLatin1Char('/'))) s += QLatin1Char('/');
    return s;
}

void SetCarpetaPrograma(const QString& folder) { carpetaProgramaStore() = folder; }

namespace claves {
namespace {
// The method tag that starts each stored hash, compared without regard to case in Coincide.
const QLatin1String kMetodo("pbkdf2-sha256");
// Counts every pbkdf2 call, including those from Coincide; HashesCalculados reads it.
std::atomic<int> gHashesCalculados{0};

// Derives 32 bytes with PBKDF2-HMAC-SHA256. On failure it returns an empty array, which iguales
// never accepts.
QByteArray pbkdf2(const QString& clave, const QString& sal, int iteraciones) {
    ++gHashesCalculados;
    const QByteArray c = clave.toUtf8(), s = sal.toUtf8();
    QByteArray out(32, '\0');
    if (PKCS5_PBKDF2_HMAC(c.constData(), int(c.size()), reinterpret_cast<const unsigned char*>(s.constData()),
                          int(s.size()), iteraciones, EVP_sha256(), int(out.size()),
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        return {};
    return out;
}

bool iguales(const QByteArray& a, const QByteArray& b) {
    // The comparison time does not depend on where the bytes differ; an empty `a` never matches.
    return !a.isEmpty() && a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}
}  // namespace

QString SalNueva() {
    QByteArray s(16, '\0');
    // 16 random bytes in base64 without padding, 22 characters. Empty when the generator fails,
    // and comprobarLogin then leaves the stored row alone.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(s.data()), int(s.size())) != 1) return {};
    return QString::fromLatin1(s.toBase64(QByteArray::OmitTrailingEquals));
}

// Produces "pbkdf2-sha256$<iterations>$<43 base64 characters>", the three-part form that Coincide
// parses.
QString Hash(const QString& clave, const QString& sal, int iteraciones) {
    return QStringLiteral("%1$%2$%3")
        .arg(kMetodo)
        .arg(iteraciones)
        .arg(QString::fromLatin1(pbkdf2(clave, sal, iteraciones).toBase64(QByteArray::OmitTrailingEquals)));
}

int HashesCalculados() { return gHashesCalculados; }

bool Coincide(const QString& clave, const QString& sal, const QString& guardado, bool* rehacer, QString* dano) {
    if (rehacer) *rehacer = false;
    if (dano) dano->clear();
    auto danado = [&](const QString& motivo) {
        if (dano) *dano = motivo;
        return false;
    };
    // One part is the older hex form and three parts are the current form; any other count fails
    // below because `numero` stays false.
    const QStringList partes = guardado.trimmed().split(QLatin1Char('$'));
    if (partes.size() == 1) {
        // The older form: SHA-256 of salt, ":" and password, in hexadecimal.
        const QByteArray esperado = QByteArray::fromHex(partes[0].toLatin1());
        // Both sizes are checked because QByteArray::fromHex skips characters that are not
        // hexadecimal.
        if (partes[0].size() != 64 || esperado.size() != 32)
            return danado(QStringLiteral("la clave guardada no tiene una forma conocida"));
        const QByteArray dado =
            QCryptographicHash::hash((sal + QLatin1Char(':') + clave).toUtf8(), QCryptographicHash::Sha256);
        const bool ok = iguales(dado, esperado);
        // A correct password in the older form asks the caller to store it again in the current
        // form.
        if (ok && rehacer) *rehacer = true;
        return ok;
    }
    bool numero = false;
    const qlonglong iteraciones = partes.size() == 3 ? partes[1].toLongLong(&numero) : 0;
    if (!numero || partes[0].compare(kMetodo, Qt::CaseInsensitive) != 0)
        return danado(QStringLiteral("la clave guardada no tiene una forma conocida"));
    // The count is bounded before pbkdf2 runs, so a damaged row cannot request an unbounded
    // derivation.
    if (iteraciones < 1 || iteraciones > kMaximoIteraciones)
        return danado(QStringLiteral("la clave guardada pide %1 iteraciones (se admiten de 1 a %2)")
                          .arg(iteraciones)
                          .arg(kMaximoIteraciones));
    const QByteArray esperado = QByteArray::fromBase64(partes[2].toLatin1());
    if (esperado.size() != 32) return danado(QStringLiteral("la clave guardada no tiene una forma conocida"));
    const bool ok = iguales(pbkdf2(clave, sal, int(iteraciones)), esperado);
    // A correct password stored with fewer than kIteracionesClave iterations asks to be stored
    // again.
    if (ok && rehacer) *rehacer = iteraciones < kIteracionesClave;
    return ok;
}
}  // namespace claves

// ------------------------------------------------------------ Recordset

void Recordset::MoveNext() {
    // The position runs from -1 (before the first row) to rows_.size() (after the last) and never
    // leaves that range.
    if (pos_ < int(rows_.size())) ++pos_;
}
void Recordset::MovePrevious() {
    if (pos_ >= 0) --pos_;
}

// Names are compared without regard to case. A qualified name is retried with what follows its
// last dot, so "T.X.Y" looks up "Y".
int Recordset::FieldIndex(const QString& name) const {
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    // "TABLE.FIELD" finds FIELD.
    int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) return FieldIndex(name.mid(dot + 1));
    return -1;
}

QVariant Recordset::Field(const QString& name) const {
    int i = FieldIndex(name);
    if (i < 0)
        throw VbError(3265, QStringLiteral("No se encontró el elemento en la colección: %1").arg(name),
                      QStringLiteral("ADODB.Recordset"));
    return Field(i);
}

QVariant Recordset::Field(int index) const {
    if (index < 0 || index >= names_.size())
        throw VbError(3265, QStringLiteral("No se encontró el elemento en la colección"),
                      QStringLiteral("ADODB.Recordset"));
    // Pending values come first, so a field set but not yet sent reads back its new value. A field
    // not set while adding reads as an invalid QVariant.
    if (adding_ || (!edit_.isEmpty() && changed_.value(index))) return edit_.value(index);
    if (BOF() || Eof())
        throw VbError(3021, QStringLiteral("BOF o EOF es True, o el registro actual se eliminó"),
                      QStringLiteral("ADODB.Recordset"));
    return rows_[pos_][index];
}

void Recordset::SetField(const QString& name, const QVariant& value) {
    if (!writable_)
        throw VbError(3251, QStringLiteral("El recordset es de solo lectura"), QStringLiteral("ADODB.Recordset"));
    int i = FieldIndex(name);
    if (i < 0)
        throw VbError(3265, QStringLiteral("No se encontró el elemento en la colección: %1").arg(name),
                      QStringLiteral("ADODB.Recordset"));
    // The first SetField after a read, AddNew or Update starts the buffer from the current row;
    // the flags stay false except for the fields set.
    if (edit_.size() != names_.size()) {
        edit_ = QVector<QVariant>(names_.size());
        changed_ = QVector<bool>(names_.size(), false);
        if (!adding_ && !BOF() && !Eof()) edit_ = rows_[pos_];
    }
    edit_[i] = value;
    changed_[i] = true;
}

void Recordset::AddNew() {
    if (!writable_)
        throw VbError(3251, QStringLiteral("El recordset es de solo lectura"), QStringLiteral("ADODB.Recordset"));
    adding_ = true;
    // A new row starts with every field invalid, and only the fields set go into the INSERT.
    edit_ = QVector<QVariant>(names_.size());
    changed_ = QVector<bool>(names_.size(), false);
}

void Recordset::Update() {
    if (!writable_ || !owner_)
        throw VbError(3251, QStringLiteral("El recordset es de solo lectura"), QStringLiteral("ADODB.Recordset"));
    QStringList cols;
    QVariantList vals;
    for (int i = 0; i < names_.size(); ++i)
        if (changed_.value(i)) {
            cols << names_[i];
            vals << edit_[i];
        }
    // Nothing changed: no statement is sent and add mode ends.
    if (cols.isEmpty()) {
        adding_ = false;
        return;
    }
    QSqlDatabase db = owner_->Db();
    QSqlQuery q(db);
    QString quotedTable = QLatin1Char('"') + table_ + QLatin1Char('"');
    QString sql;
    QVariantList keys;
    if (adding_) {
        QStringList marks, qc;
        for (const QString& c : cols) {
            marks << QStringLiteral("?");
            qc << QLatin1Char('"') + c + QLatin1Char('"');
        }
        // Example: changed NOMBRE and CODIGO give INSERT INTO "T" ("NOMBRE","CODIGO") VALUES
        // (?,?).
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quotedTable, qc.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    } else {
        if (BOF() || Eof())
            throw VbError(3021, QStringLiteral("BOF o EOF es True, o el registro actual se eliminó"),
                          QStringLiteral("ADODB.Recordset"));
        QStringList sets;
        for (const QString& c : cols) sets << QLatin1Char('"') + c + QStringLiteral("\"=?");
        // The row read is found by a real key, never by its values.
        QStringList conds;
        // On SQLite the key is the rowid read as kv__rowid; on SQL Server it is the primary-key
        // columns kept by AbrirRecordset.
        if (owner_->motor() == ClsConexion::Motor::SQLite) {
            const QVariant id = rowIds_.value(pos_);
            if (id.isValid() && !id.isNull()) {
                conds << QStringLiteral("rowid=?");
                keys << id;
            }
        } else {
            for (const QString& k : keyColumns_) {
                conds << QLatin1Char('"') + k + QStringLiteral("\"=?");
                keys << rows_[pos_][FieldIndex(k)];
            }
        }
        // A recordset read without rowids (a view) or without a complete key has no condition, so
        // it is refused here.
        if (conds.isEmpty())
            throw VbError(
                3251,
                QStringLiteral("No se puede actualizar la fila: la tabla %1 no tiene clave primaria.").arg(table_),
                QStringLiteral("ADODB.Recordset"));
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                  .arg(quotedTable, sets.join(QLatin1Char(',')), conds.join(QStringLiteral(" AND ")));
    }
    if (!q.prepare(sql)) owner_->failFrom(q.lastError(), sql);
    // Values are bound before keys, matching the order of the SET and WHERE placeholders.
    for (const QVariant& v : vals) q.addBindValue(v);
    for (const QVariant& v : keys) q.addBindValue(v);
    // Cleared so that after a failure errores_ holds only this statement's error.
    owner_->errores_.clear();
    if (!q.exec()) owner_->failFrom(q.lastError(), sql);
    // Zero rows on an UPDATE means the keyed row no longer matches.
    if (!adding_ && q.numRowsAffected() == 0)
        throw VbError(-2147217864,
                      QStringLiteral("No se encuentra la fila para actualizar: otro usuario la cambió o la borró."),
                      QStringLiteral("ADODB.Recordset"));
    if (adding_) {
        rows_.push_back(edit_);
        // On SQLite, lastInsertId gives the new rowid, so the added row can be updated again
        // later.
        rowIds_.push_back(q.lastInsertId());
        pos_ = int(rows_.size()) - 1;
    } else {
        rows_[pos_] = edit_;
    }
    adding_ = false;
    edit_.clear();
    changed_.clear();
}

// The result is column-major, out[field][row]. It starts at the current row, treating -1 as 0, and
// leaves the position after the last row. Example: three rows at position 1 give two values per
// field.
QVector<QVector<QVariant>> Recordset::GetRows() {
    QVector<QVector<QVariant>> out(names_.size());
    for (int r = std::max(pos_, 0); r < int(rows_.size()); ++r)
        for (int f = 0; f < names_.size(); ++f) out[f].push_back(rows_[r][f]);
    pos_ = int(rows_.size());
    return out;
}

// ------------------------------------------------------------ ClsConexion

ClsConexion::ClsConexion(const QString& nombre)
    : nombre_(nombre + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128)) {}

// The shared instances are function-local statics destroyed at program exit, so this check
// prevents Cerrar from calling into Qt after the application object is gone.
ClsConexion::~ClsConexion() {
    // The global instances outlive the application object: nothing to
    // release once Qt's registry is gone.
    if (QCoreApplication::instance()) Cerrar();
}

// The false argument looks the connection up without opening it.
QSqlDatabase ClsConexion::Db() const { return QSqlDatabase::database(nombre_, false); }

// Collation that SQLite reports for the column; empty on SQL Server, without a handle, or when the
// column is unknown.
QString ClsConexion::CotejoColumna(const QString& tabla, const QString& columna) const {
    if (motor_ != Motor::SQLite) return {};
    sqlite3* h = manejadorSqlite(Db());
    if (!h) return {};
    const char* cotejo = nullptr;
    if (sqlite3_table_column_metadata(h, nullptr, tabla.toUtf8().constData(), columna.toUtf8().constData(), nullptr,
                                      &cotejo, nullptr, nullptr, nullptr) != SQLITE_OK ||
        !cotejo)
        return {};
    return QString::fromUtf8(cotejo);
}

// True only when a unique, non-partial index has exactly one key column, and that column is this
// one with the same collation.
bool ClsConexion::ColumnaUnica(const QString& tabla, const QString& columna) const {
    const QString cotejo = CotejoColumna(tabla, columna);
    if (cotejo.isEmpty()) return false;
    auto nombre = [](const QString& n) {
        // Quotes an identifier and doubles any quote inside it: a"b becomes "a""b".
        return QLatin1Char('"') + QString(n).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    };
    QSqlQuery indices(Db());
    indices.setForwardOnly(true);
    if (!indices.exec(QStringLiteral("PRAGMA index_list(%1)").arg(nombre(tabla)))) return false;
    while (indices.next()) {
        // seq, name, unique, origin, partial
        if (indices.value(2).toInt() != 1 || indices.value(4).toInt() != 0) continue;
        QSqlQuery cols(Db());
        cols.setForwardOnly(true);
        if (!cols.exec(QStringLiteral("PRAGMA index_xinfo(%1)").arg(nombre(indices.value(1).toString())))) continue;
        int claves = 0;
        bool esta = false;
        while (cols.next()) {
            // seqno, cid, name, desc, coll, key
            if (cols.value(5).toInt() != 1) continue;
            ++claves;
            // cid -1 is the rowid and -2 an expression, so neither counts. `esta` is overwritten
            // on each key column, and with claves 1 it describes the only one.
            esta = cols.value(1).toInt() >= 0 && cols.value(2).toString().compare(columna, Qt::CaseInsensitive) == 0 &&
                   cols.value(4).toString().compare(cotejo, Qt::CaseInsensitive) == 0;
        }
        if (claves == 1 && esta) return true;
    }
    return false;
}

bool ClsConexion::Conectado() const { return conectado_ && Db().isOpen(); }

void ClsConexion::Cerrar() {
    // The prepared statements belong to this connection, so they go before it is removed.
    preparadas_.clear();
    if (QSqlDatabase::contains(nombre_)) {
        {
            // The copy lives in its own block and is destroyed before removeDatabase, which
            // otherwise finds the connection still in use.
            QSqlDatabase db = QSqlDatabase::database(nombre_, false);
            if (db.isOpen()) db.close();
        }
        QSqlDatabase::removeDatabase(nombre_);
    }
    conectado_ = false;
    enTransaccion_ = false;
}

void ClsConexion::SetCommandTimeout(int segundos) {
    commandTimeout_ = segundos;
    if (Conectado()) aplicarTiempoEspera();
}

namespace {
// A wait of seconds in milliseconds; 0 (or less) waits without limit, as the
// family's command time-out does.
int64_t esperaMs(int segundos) { return segundos > 0 ? int64_t(segundos) * 1000 : INT64_MAX; }
}  // namespace

// While an EsperaCompartida span is open, SQLite waits through ocupada against a shared budget;
// otherwise busy_timeout uses commandTimeout_, where 0 or less becomes INT_MAX milliseconds.
void ClsConexion::aplicarTiempoEspera() {
    QSqlDatabase db = Db();
    if (motor_ == Motor::SQLite) {
        if (sqlite3* h = manejadorSqlite(db)) {
            if (tramosEspera_ > 0) sqlite3_busy_handler(h, &ClsConexion::ocupada, this);
            else sqlite3_busy_timeout(h, int(std::min<int64_t>(esperaMs(commandTimeout_), INT_MAX)));
        }
    } else if (motor_ == Motor::SqlServer) {
        // The statements' default query time-out on the connection, for the
        // drivers that keep one.
        if (SQLHANDLE h = manejadorOdbc(db))
            SQLSetConnectAttr(h, SQL_ATTR_QUERY_TIMEOUT,
                              reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(std::max(0, commandTimeout_))), 0);
    }
}

// Called by SQLite while another program holds the lock a statement needs:
// 1 waits a moment and tries again, 0 gives up. The moments grow as SQLite's
// own wait does, so a lock let go soon is taken at once.
int ClsConexion::ocupada(void* p, int veces) {
    // Milliseconds to wait before each retry; retries beyond the list wait 100.
    static constexpr int kPasos[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    auto* cx = static_cast<ClsConexion*>(p);
    const int64_t resta = cx->limiteEspera_ - cx->esperado_;
    if (resta <= 0) return 0;
    const int n = int(std::size(kPasos));
    // Example: on the fourth retry (veces 3) with 7 ms left, the step is min(10, 7), 7 ms.
    const int64_t paso = std::min<int64_t>(kPasos[std::min(std::max(veces, 0), n - 1)], resta);
    const auto antes = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(paso));
    const auto dormido =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - antes).count();
    // Counts at least the planned step, and more when the sleep overran, so the budget can only
    // run out.
    cx->esperado_ += std::max<int64_t>(dormido, paso);
    return 1;
}

// Spans nest on one budget. The outermost resets the time waited, takes the limit from
// commandTimeout_ and installs ocupada. An inner span with seconds may only shorten the limit from
// what has already been waited. Example: a 30 s timeout gives 30000; after 2000 ms an inner 5 s
// span sets min(30000, 7000).
ClsConexion::EsperaCompartida::EsperaCompartida(ClsConexion& cx, int segundos) : cx_(cx) {
    limiteAnterior_ = cx_.limiteEspera_;
    if (cx_.tramosEspera_++ == 0) {
        cx_.esperado_ = 0;
        cx_.limiteEspera_ = esperaMs(cx_.commandTimeout_);
        if (cx_.Conectado()) cx_.aplicarTiempoEspera();
    }
    if (segundos > 0) cx_.limiteEspera_ = std::min(cx_.limiteEspera_, cx_.esperado_ + esperaMs(segundos));
}

// Restores the enclosing limit; closing the last span goes back to busy_timeout.
ClsConexion::EsperaCompartida::~EsperaCompartida() {
    cx_.limiteEspera_ = limiteAnterior_;
    if (--cx_.tramosEspera_ == 0 && cx_.Conectado()) cx_.aplicarTiempoEspera();
}

bool ClsConexion::transaccionAbierta() const {
    sqlite3* h = motor_ == Motor::SQLite ? manejadorSqlite(Db()) : nullptr;
    // SQLite reports autocommit off while a transaction is open; on SQL Server this is always
    // false.
    return h && !sqlite3_get_autocommit(h);
}

void ClsConexion::SetDefaultDatabase(const QString& db) {
    defaultDb_ = db;
    // Only a connected SQL Server receives USE; otherwise the name is only stored.
    if (motor_ == Motor::SqlServer && Conectado()) Ejecutar(QStringLiteral("USE ") + db);
}

namespace {
// Example: server "" with base "empresa.db" is SQLite; server "" with base "empresa" goes to SQL
// Server, as does any named host.
bool esSqlite(const QString& servidor, const QString& base) {
    QString s = servidor.trimmed();
    if (s.compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0) return true;
    if (s.contains(QLatin1Char('/'))) return true;
    if (base.endsWith(QLatin1String(".db"), Qt::CaseInsensitive) && s.isEmpty()) return true;
    return false;
}

// A database without the table KV_LOGINS, or with an empty one, takes any
// login; otherwise the user's salted hash must match. Any other failure of
// the check refuses the login. Returns the reason of a refusal (empty when
// the login is accepted). usuarioLiteral: the user as an SQL literal.
QString comprobarLogin(const QSqlDatabase& db, const QString& usuarioLiteral, const QString& clave) {
    const QString incorrecto = QStringLiteral("Usuario o contraseña incorrectos.");
    const QString sinComprobar = QStringLiteral("No se pudo comprobar el usuario: ");
    QSqlQuery q(db);
    // The user is spliced in as a literal already quoted by the caller; when the query fails, the
    // result depends on whether the table exists.
    if (!q.exec(QStringLiteral("SELECT SAL, CLAVE_HASH FROM KV_LOGINS WHERE USUARIO = ") + usuarioLiteral)) {
        const QString motivo = textoSqlite(manejadorSqlite(db), q.lastError());
        QSqlQuery t(db);
        // Reads sqlite_master, so this check suits the SQLite connections that abrir hands it.
        const bool sinTabla = t.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                                                    "name = 'KV_LOGINS' COLLATE NOCASE")) &&
                              t.next() && t.value(0).toInt() == 0;
        return sinTabla ? QString() : sinComprobar + motivo;
    }
    if (q.next()) {
        bool rehacer = false;
        QString dano;
        if (!claves::Coincide(clave, q.value(0).toString(), q.value(1).toString(), &rehacer, &dano)) {
            // The operator reads the usual refusal; the log tells what to mend.
            if (!dano.isEmpty() && ClsConexion::AnotarAviso)
                ClsConexion::AnotarAviso(
                    QStringLiteral("Conectar"),
                    QStringLiteral("La fila de KV_LOGINS del usuario %1 está dañada: %2. Se rechaza el ingreso.")
                        .arg(usuarioLiteral, dano),
                    0);
            return incorrecto;
        }
        // The read is finished before the same table is updated on this connection.
        q.finish();
        // A new salt is made only when rehacer is set; an empty salt (generator failure) skips the
        // rewrite. The UPDATE's result is not checked.
        if (const QString sal = rehacer ? claves::SalNueva() : QString(); !sal.isEmpty()) {
            // Kept in the slow form from now on; a database that cannot be
            // written keeps the old one and the login stands.
            QSqlQuery u(db);
            u.prepare(QStringLiteral("UPDATE KV_LOGINS SET SAL = ?, CLAVE_HASH = ? WHERE USUARIO = ") + usuarioLiteral);
            u.addBindValue(sal);
            u.addBindValue(claves::Hash(clave, sal));
            u.exec();
        }
        return QString();
    }
    // No row for this user: the count decides, and an empty table accepts anyone while a filled
    // one refuses.
    QSqlQuery c(db);
    if (!c.exec(QStringLiteral("SELECT COUNT(*) FROM KV_LOGINS")) || !c.next())
        return sinComprobar + textoSqlite(manejadorSqlite(db), c.lastError());
    return c.value(0).toInt() > 0 ? incorrecto : QString();
}
}  // namespace

bool ClsConexion::abrir(QString* motivo) {
    // Any earlier connection under this name is removed first, so abrir can be called again.
    Cerrar();
    errores_.clear();
    QString base = BaseDeDatos.trimmed();
    QString cadenaDada = cadena_;
    // An explicit DSN= or Driver= string, or a target that esSqlite rejects, means SQL Server.
    if (cadenaDada.startsWith(QLatin1String("DSN="), Qt::CaseInsensitive) ||
        cadenaDada.startsWith(QLatin1String("Driver="), Qt::CaseInsensitive) || !esSqlite(Servidor, base)) {
        motor_ = Motor::SqlServer;
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) {
            *motivo = QStringLiteral("El acceso a SQL Server (ODBC) no está instalado en este equipo.");
            return false;
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), nombre_);
        QString cs = cadenaDada;
        // Without DSN or Driver, a FreeTDS string is built from Servidor, BaseDeDatos, Usuario and
        // Password.
        if (!(cs.startsWith(QLatin1String("DSN="), Qt::CaseInsensitive) ||
              cs.startsWith(QLatin1String("Driver="), Qt::CaseInsensitive)))
            cs = QStringLiteral("Driver={FreeTDS};Server=%1;Database=%2;UID=%3;PWD=%4;TDS_Version=7.4;")
                     .arg(Servidor.trimmed(), base, Usuario, Password);
        db.setDatabaseName(cs);
        db.setConnectOptions(QStringLiteral("SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(std::max(0, commandTimeout_)));
        if (!db.open(Usuario, Password)) {
            *motivo = db.lastError().text();
            return false;
        }
        // The stored string keeps only the server and database, with no user or password.
        cadena_ = QStringLiteral("Provider=MSDASQL;Server=%1;Database=%2;").arg(Servidor.trimmed(), base);
        archivo_.clear();
        conectado_ = true;
        aplicarTiempoEspera();
        return true;
    }
    motor_ = Motor::SQLite;
    QString carpeta;
    QString s = Servidor.trimmed();
    // Folder order: a server value containing '/', then KV_DATA_DIR, then the program folder.
    if (s.contains(QLatin1Char('/'))) carpeta = s;
    else if (!qEnvironmentVariableIsEmpty("KV_DATA_DIR")) carpeta = qEnvironmentVariable("KV_DATA_DIR");
    else carpeta = CarpetaPrograma();
    if (!carpeta.endsWith(QLatin1Char('/'))) carpeta += QLatin1Char('/');
    // Example: base "empresa" in "/datos/" gives "/datos/empresa.db"; a base that ends in .db and
    // contains '/' is used as it stands.
    QString archivo =
        base.endsWith(QLatin1String(".db"), Qt::CaseInsensitive) && base.contains(QLatin1Char('/'))
            ? base
            : carpeta + base +
                  (base.endsWith(QLatin1String(".db"), Qt::CaseInsensitive) ? QString() : QStringLiteral(".db"));
    if (base.isEmpty()) {
        *motivo = QStringLiteral("Falta el nombre de la base de datos.");
        return false;
    }
    // The file is found without regard to case.
    const QString hallado = BuscarArchivoSinMayusculas(archivo);
    if (hallado.isEmpty() || !QFileInfo(hallado).isFile()) {
        *motivo = QStringLiteral("No existe la base de datos %1").arg(QDir::toNativeSeparators(archivo));
        return false;
    }
    archivo = hallado;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre_);
    db.setDatabaseName(archivo);
    if (!db.open()) {
        *motivo = db.lastError().text();
        // The handle is released before Cerrar removes the connection, as below.
        db = QSqlDatabase();
        Cerrar();
        return false;
    }
    // Extensions are registered on the engine handle before any statement runs on it.
    sql::RegisterExtensions(manejadorSqlite(db));
    aplicarTiempoEspera();
    // A database that keeps logins checks them.
    *motivo = comprobarLogin(db, FormatoSQL(Usuario.trimmed(), QStringLiteral("'")), Password);
    if (!motivo->isEmpty()) {
        db = QSqlDatabase();  // release the handle before the connection is removed
        Cerrar();
        return false;
    }
    archivo_ = archivo;
    cadena_ = QStringLiteral("Provider=SQLite;Data Source=%1;").arg(archivo);
    conectado_ = true;
    return true;
}

void ClsConexion::Conectar(bool mostrarLogin, int opcion, const QString& cadena, bool reservado, bool informar) {
    Q_UNUSED(opcion);
    Q_UNUSED(reservado);
    cadena_ = cadena;
    // A single attempt without the login dialog; the reason is kept as error -1 and shown only
    // when `informar` is set.
    if (!mostrarLogin) {
        QString motivo;
        if (!abrir(&motivo)) {
            errores_ = {DbError{-1, motivo}};
            if (informar) informarFallo(motivo);
        }
        return;
    }
    // Repeats until a connection opens or the operator cancels PedirLogin, which leaves the
    // connection closed.
    for (;;) {
        DatosLogin d{Servidor, BaseDeDatos, Usuario, Password};
        if (!PedirLogin(d)) {
            conectado_ = false;
            return;
        }
        Servidor = d.servidor;
        BaseDeDatos = d.base;
        Usuario = d.usuario;
        Password = d.clave;
        cadena_ = cadena;
        QString motivo;
        if (abrir(&motivo)) return;
        errores_ = {DbError{-1, motivo}};
        informarFallo(motivo);
    }
}

void ClsConexion::informarFallo(const QString& motivo) {
    const QString mensaje = QStringLiteral("No se pudo conectar con la base de datos.\n") + motivo;
    int respuesta;
    {
        const ui::UnloggedBoxes propia;  // logged below, under its routine
        respuesta = ui::MsgBox(mensaje, ui::vbCritical, QStringLiteral("Conexión"));
    }
    // The operator's answer is logged along with the message.
    if (AnotarAviso) AnotarAviso(QStringLiteral("Conectar"), mensaje, respuesta);
}

// Admin names are always resolved; only SQLite also rewrites the dialect.
QString ClsConexion::Adaptar(const QString& sql) const {
    const QString texto = ResolverAdmin(sql);
    return motor_ == Motor::SQLite ? sql::ToSqlite(texto) : texto;
}

// Each word that starts with "@admin_" (case ignored) and has more after it becomes PrefijoAdmin
// followed by the rest. "@ADMIN_Tabla" gives PrefijoAdmin plus "Tabla"; "@admin_" alone is kept.
QString ClsConexion::ResolverAdmin(const QString& s) const {
    static const QLatin1String kAdmin("@admin_");
    if (!s.contains(kAdmin, Qt::CaseInsensitive)) return s;
    // '@', '#' and '$' count as word characters, so "x@admin_t" stays one word that does not start
    // with the prefix and is kept.
    auto enPalabra = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#') ||
               c == QLatin1Char('$');
    };
    QString out;
    out.reserve(s.size() + 16);
    const int n = int(s.size());
    int i = 0;
    while (i < n) {
        // Literals, quoted names and comments are passed over whole.
        int j = sql::SkipQuoted(s, i);
        // SkipQuoted returns the same index when no quoted stretch starts here; one character, or
        // a whole word, is then consumed.
        if (j == i) {
            j = i + 1;
            if (enPalabra(s[i])) {
                while (j < n && enPalabra(s[j])) ++j;
                const QStringView palabra = QStringView(s).mid(i, j - i);
                if (palabra.size() > kAdmin.size() && palabra.startsWith(kAdmin, Qt::CaseInsensitive)) {
                    out += PrefijoAdmin;
                    out += palabra.mid(kAdmin.size());
                    i = j;
                    continue;
                }
            }
        }
        out += QStringView(s).mid(i, j - i);
        i = j;
    }
    return out;
}

DbError ClsConexion::convertError(const QSqlError& e) const {
    DbError d;
    d.Description = textoError(e);
    if (motor_ == Motor::SQLite) {
        sqlite3* handle = manejadorSqlite(Db());
        int ext = handle ? sqlite3_extended_errcode(handle) : 0;
        const QString t = d.Description;
        d.Description = textoSqlite(handle, e);
        d.Number = ext ? numeroSqlite(ext) : kErrSentenciaSql;
        // SQLite constraint failures get SQL Server's native numbers (2627, 547, 515) so callers
        // test one set; the text is checked too when the extended code is not the specific one.
        if (ext == SQLITE_CONSTRAINT_PRIMARYKEY || ext == SQLITE_CONSTRAINT_UNIQUE ||
            t.contains(QLatin1String("UNIQUE constraint failed")))
            d.NativeError = 2627;
        else if (ext == SQLITE_CONSTRAINT_FOREIGNKEY || t.contains(QLatin1String("FOREIGN KEY constraint failed")))
            d.NativeError = 547;
        else if (ext == SQLITE_CONSTRAINT_NOTNULL || t.contains(QLatin1String("NOT NULL constraint failed")))
            d.NativeError = 515;
        else d.NativeError = ext ? ext : e.nativeErrorCode().toLong();
    } else {
        d.NativeError = e.nativeErrorCode().toLong();
        d.Number = numeroServidor(d.NativeError);
    }
    // Duplicates and broken references are integrity violations on both engines.
    if (d.NativeError == 2627 || d.NativeError == 547) d.Number = kErrIntegridadSql;
    return d;
}

void ClsConexion::failFrom(const QSqlError& e, const QString& sql) {
    Q_UNUSED(sql);
    // Replaces the error list with this error and always throws, so code after a call runs only on
    // success.
    errores_ = {convertError(e)};
    throw dbFailure(errores_);
}

void ClsConexion::leer(QSqlQuery& q, Recordset& r, bool conRowid) {
    QSqlRecord rec = q.record();
    // With a rowid, column 0 is kv__rowid: it is left out of names and rows and kept in rowIds_ by
    // the same row index.
    int first = conRowid ? 1 : 0;
    for (int i = first; i < rec.count(); ++i) r.names_ << rec.fieldName(i);
    int n = rec.count();
    while (q.next()) {
        QVector<QVariant> row;
        row.reserve(n - first);
        for (int i = first; i < n; ++i) row.push_back(q.value(i));
        r.rows_.push_back(std::move(row));
        if (conRowid) r.rowIds_.push_back(q.value(0));
    }
}

void ClsConexion::AbrirRecordset(const QString& sql, RecordsetPtr& rs, int cursor, int lock, int opciones,
                                 bool reservado) {
    Q_UNUSED(cursor);
    Q_UNUSED(opciones);
    Q_UNUSED(reservado);
    errores_.clear();
    if (!Conectado())
        throw VbError(3704, QStringLiteral("No se permite la operación si el objeto está cerrado"),
                      QStringLiteral("ADODB.Connection"));
    QString adapted = Adaptar(sql);
    // A read-only lock or a select that isSelectOneTable rejects gives a read-only recordset.
    bool writable = lock != adLockReadOnly && isSelectOneTable(adapted);
    bool conRowid = writable && motor_ == Motor::SQLite;
    QString run = adapted;
    if (conRowid) {
        // The rowid goes after the first "select": "select a from t" becomes "select rowid AS
        // kv__rowid,  a from t".
        int p = run.indexOf(QLatin1String("select"), 0, Qt::CaseInsensitive);
        run.insert(p + 6, QStringLiteral(" rowid AS kv__rowid, "));
    }
    QSqlQuery q(Db());
    q.setForwardOnly(true);
    if (!q.exec(run)) {
        // Only the rowid form is retried; the second failure is thrown. Without rowIds_, Update
        // finds no key and refuses.
        if (conRowid) {
            // A view has no rowid: read it without one (read only).
            QSqlQuery q2(Db());
            q2.setForwardOnly(true);
            if (!q2.exec(adapted)) failFrom(q2.lastError(), adapted);
            rs = std::make_shared<Recordset>();
            rs->owner_ = this;
            leer(q2, *rs, false);
            rs->table_ = tableOf(adapted);
            return;
        }
        failFrom(q.lastError(), adapted);
    }
    rs = std::make_shared<Recordset>();
    rs->owner_ = this;
    leer(q, *rs, conRowid);
    rs->writable_ = writable;
    rs->table_ = tableOf(adapted);
    if (writable && motor_ == Motor::SqlServer) {
        // The primary key, when the query reads every column of it.
        QSqlIndex pk = Db().primaryIndex(rs->table_);
        for (int i = 0; i < pk.count(); ++i) rs->keyColumns_ << pk.fieldName(i);
        // If any key column is missing from the result, the whole key is dropped, so Update
        // refuses rather than match on part of a key.
        for (const QString& k : std::as_const(rs->keyColumns_))
            if (!rs->HasField(k)) rs->keyColumns_.clear();
    }
}

void ClsConexion::CerrarRecordset(RecordsetPtr& rs) {
    if (rs) rs->Close();
    rs.reset();
}

bool ClsConexion::BuscarRegistro(const QString& tabla, const QVariant& clave, const QString& columnaClave,
                                 RecordsetPtr& rs, int tipo, const QString& condicionExtra, int reservado) {
    Q_UNUSED(reservado);
    // Type 8 quotes the key as text; any other type writes it as a number.
    QString lit = tipo == 8 ? FormatoSQL(clave, QStringLiteral("'")) : FormatoSQL(clave, QStringLiteral("#"));
    QString sql = QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" with(nolock) WHERE ") + columnaClave +
                  QStringLiteral(" = ") + lit;
    if (!condicionExtra.trimmed().isEmpty()) sql += QStringLiteral(" AND ") + condicionExtra;
    AbrirRecordset(sql, rs, adOpenForwardOnly, adLockReadOnly);
    return !rs->BOF();
}

QVariant ClsConexion::ObtenerValorCampo(const QString& tabla, const QVariant& clave, const QString& columna,
                                        const QString& columnaClave, int tipo, const QString& condicionExtra) {
    RecordsetPtr rs;
    // Type 3 searches numerically and any other type as text; a missing row gives an empty string
    // rather than a null value.
    if (!BuscarRegistro(tabla, clave, columnaClave, rs, tipo == 3 ? 3 : 8, condicionExtra)) return QVariant(QString());
    return rs->Field(columna);
}

bool ClsConexion::ejecutarUno(const QString& stmt, long* afectados, RecordsetPtr* rs) {
    QSqlQuery q(Db());
    q.setForwardOnly(true);
    if (!q.exec(stmt)) {
        // The error is appended rather than thrown, so the caller can roll back before throwing.
        errores_.push_back(convertError(q.lastError()));
        return false;
    }
    // Only positive counts add up; drivers report -1 for selects.
    if (afectados && q.numRowsAffected() > 0) *afectados += q.numRowsAffected();
    // Each select in a script replaces *rs, so the last one's rows remain.
    if (rs && q.isSelect()) {
        *rs = std::make_shared<Recordset>();
        (*rs)->owner_ = this;
        leer(q, **rs, false);
    }
    return true;
}

long ClsConexion::Ejecutar(const QString& texto, RecordsetPtr* rs) {
    // Only admin names are resolved here; SQLite statements are rewritten one by one below.
    const QString sqlText = ResolverAdmin(texto);
    errores_.clear();
    if (!Conectado())
        throw VbError(3704, QStringLiteral("No se permite la operación si el objeto está cerrado"),
                      QStringLiteral("ADODB.Connection"));
    long afectados = 0;
    // SQL Server receives the whole text as one batch.
    if (motor_ == Motor::SqlServer) {
        if (!ejecutarUno(sqlText, &afectados, rs)) throw dbFailure(errores_);
        return afectados;
    }
    QString body;
    QString trimmed = sqlText.trimmed();
    // A transaction script opens a transaction unless one is open and runs its statements in it.
    // Any failure rolls it all back, and enTransaccion_ stays set after the last statement.
    if (sql::IsTransactionScript(sqlText, &body)) {
        QSqlDatabase db = Db();
        if (!enTransaccion_) {
            if (!db.transaction()) failFrom(db.lastError(), sqlText);
            enTransaccion_ = true;
        }
        for (const QString& stmt : sql::SplitScript(body)) {
            if (!ejecutarUno(sql::ToSqlite(stmt), &afectados, rs)) {
                db.rollback();
                enTransaccion_ = false;
                throw dbFailure(errores_);
            }
        }
        return afectados;
    }
    // Matches "COMMIT", "rollback tran;" or "commit work", but not a transaction name after the
    // keyword.
    static const QRegularExpression endTx(QStringLiteral("^(COMMIT|ROLLBACK)(\\s+(TRANSACTION|TRAN|WORK))?\\s*;?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    auto m = endTx.match(trimmed);
    if (m.hasMatch()) {
        QSqlDatabase db = Db();
        // The engine's own state decides: a commit that failed (a locked
        // database) leaves the transaction open, to be committed again or
        // rolled back.
        if (!enTransaccion_ && !transaccionAbierta()) return 0;  // already ended by a failure
        bool commit = m.captured(1).compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0;
        bool ok = commit ? db.commit() : db.rollback();
        // Set from the engine itself, so a failed commit still counts as open.
        enTransaccion_ = transaccionAbierta();
        if (!ok) failFrom(db.lastError(), sqlText);
        return 0;
    }
    // Other text runs statement by statement with no transaction of its own; a failure throws
    // after the earlier statements have taken effect.
    const QStringList stmts = sql::SplitStatements(sqlText);
    for (const QString& stmt : stmts)
        if (!ejecutarUno(sql::ToSqlite(stmt), &afectados, rs)) throw dbFailure(errores_);
    return afectados;
}

QString ClsConexion::FormatoSQL(const QVariant& valor, const QString& tipo) const {
    if (tipo == QLatin1String("@")) {
        QDateTime dt;
        if (valor.typeId() == QMetaType::QDate) dt = QDateTime(valor.toDate(), QTime(0, 0));
        else if (valor.typeId() == QMetaType::QDateTime) dt = valor.toDateTime();
        else {
            QString t = valor.toString().trimmed();
            // The date is the text before the first space, read by ParseShortDate and then as ISO;
            // the time after the space is read as H:mm:ss or H:mm.
            QDate d = ParseShortDate(t.left(t.indexOf(QLatin1Char(' ')) > 0 ? t.indexOf(QLatin1Char(' ')) : t.size()));
            if (!d.isValid()) d = QDate::fromString(t.left(10), Qt::ISODate);
            QTime tm;
            int sp = t.indexOf(QLatin1Char(' '));
            if (sp > 0) {
                tm = QTime::fromString(t.mid(sp + 1).trimmed(), QStringLiteral("H:mm:ss"));
                if (!tm.isValid()) tm = QTime::fromString(t.mid(sp + 1).trimmed(), QStringLiteral("H:mm"));
            }
            if (!d.isValid()) return QStringLiteral("NULL");
            dt = QDateTime(d, tm.isValid() ? tm : QTime(0, 0));
        }
        if (!dt.isValid()) return QStringLiteral("NULL");
        // A midnight value is written as a date only. On SQLite the form is "yyyy-MM-dd" or with
        // the time; on SQL Server it is "yyyyMMdd" or with the time.
        QString f = dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                             : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (motor_ == Motor::SqlServer)
            f = dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyyMMdd"))
                                         : dt.toString(QStringLiteral("yyyyMMdd HH:mm:ss"));
        return QLatin1Char('\'') + f + QLatin1Char('\'');
    }
    // Numbers: null gives NULL. Text is read as money (invariant, then regional), then as a double
    // with 17 digits; unreadable text such as "abc" gives 0. Other types are written as their
    // string form.
    if (tipo == QLatin1String("#") || tipo.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0) {
        if (valor.isNull()) return QStringLiteral("NULL");
        QString t = valor.toString().trimmed();
        if (valor.typeId() == QMetaType::QString) {
            Moneda m;
            try {
                if (Moneda::parseInvariant(t, m) || Moneda::parseRegional(t, m)) return m.toInvariant();
            } catch (const VbError&) {
                // Beyond the money range: written as a double below.
            }
            bool ok = false;
            double d = t.toDouble(&ok);
            return ok ? QString::number(d, 'g', 17) : QStringLiteral("0");
        }
        return t;
    }
    // Any other type letter is written as a text literal.
    return LiteralTexto(valor.toString());
}

void ClsConexion::Consultar(const QString& consulta, int& status, QString& valor, const QString& columnaCodigo,
                            const QString& columnaTercera, const QString& columnaDescripcion) {
    status = 0;
    QString sql = consulta.trimmed();
    // A bare table name gets its own select over the non-empty columns in the order code,
    // description, third. Example: "TA_X" with CODIGO and DESCRIPCION gives "SELECT CODIGO,
    // DESCRIPCION FROM TA_X with(nolock)".
    if (!sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive)) {
        QStringList cols;
        for (const QString& c : {columnaCodigo, columnaDescripcion, columnaTercera})
            if (!c.trimmed().isEmpty()) cols << c.trimmed();
        sql = QStringLiteral("SELECT ") + (cols.isEmpty() ? QStringLiteral("*") : cols.join(QStringLiteral(", "))) +
              QStringLiteral(" FROM ") + consulta + QStringLiteral(" with(nolock)");
    }
    RecordsetPtr rs;
    AbrirRecordset(sql, rs);
    QString elegido;
    // status is 1 and valor is set only when ElegirDeLista reports a choice; otherwise both keep 0
    // and their prior content.
    if (ElegirDeLista(*rs, columnaCodigo, elegido)) {
        valor = elegido;
        status = 1;
    }
}

int ClsConexion::ManejarError(const VbError& e, const QString& rutina) { return objUtilidadesMostrarError(e, rutina); }

QSqlQuery& ClsConexion::preparada(const QString& sql) {
    auto it = preparadas_.find(sql);
    // The cache is keyed by the caller's text before Adaptar, so the same text reuses its prepared
    // statement.
    if (it != preparadas_.end()) return *it;
    // Texts are meant to carry their values as "?": a caller that writes
    // values into them would grow the list without end.
    if (preparadas_.size() >= 256) preparadas_.clear();
    const QString adapted = Adaptar(sql);
    QSqlQuery q(Db());
    q.setForwardOnly(true);
    if (!q.prepare(adapted)) failFrom(q.lastError(), adapted);
    return *preparadas_.insert(sql, q);
}

long ClsConexion::EjecutarConValores(const QString& sql, const QVariantList& valores, RecordsetPtr* rs) {
    errores_.clear();
    if (!Conectado())
        throw VbError(3704, QStringLiteral("No se permite la operación si el objeto está cerrado"),
                      QStringLiteral("ADODB.Connection"));
    QSqlQuery& q = preparada(sql);
    for (int i = 0; i < valores.size(); ++i) q.bindValue(i, valores[i]);
    if (!q.exec()) {
        errores_.push_back(convertError(q.lastError()));
        // The statement is finished before the throw, so the cached statement is ready for its
        // next use.
        q.finish();
        throw dbFailure(errores_);
    }
    long afectados = 0;
    if (q.isSelect()) {
        if (rs) {
            *rs = std::make_shared<Recordset>();
            (*rs)->owner_ = this;
            leer(q, **rs, false);
            (*rs)->table_ = tableOf(sql);
        }
    } else {
        // A select reports no count; a negative count from the driver becomes 0.
        afectados = std::max(0, q.numRowsAffected());
    }
    q.finish();
    return afectados;
}

void ClsConexion::AbrirConValores(const QString& sql, const QVariantList& valores, RecordsetPtr& rs) {
    rs.reset();
    EjecutarConValores(sql, valores, &rs);
    // The caller always gets a recordset, empty when the statement was not a select.
    if (!rs) {
        rs = std::make_shared<Recordset>();
        rs->owner_ = this;
    }
}

QSqlQuery ClsConexion::Consulta(const QString& sql) {
    errores_.clear();
    if (!Conectado())
        throw VbError(3704, QStringLiteral("No se permite la operación si el objeto está cerrado"),
                      QStringLiteral("ADODB.Connection"));
    QString adapted = Adaptar(sql);
    QSqlQuery q(Db());
    q.setForwardOnly(true);
    if (!q.exec(adapted)) failFrom(q.lastError(), adapted);
    // The query is forward-only and positioned before its first row.
    return q;
}

bool FaltaMemoria(const QSqlQuery& q) {
    // True only for the SQLite driver when the error's primary code is SQLITE_NOMEM.
    return q.driver() && q.driver()->dbmsType() == QSqlDriver::SQLite &&
           (q.lastError().nativeErrorCode().toInt() & 0xff) == SQLITE_NOMEM;
}

ClsConexion& objConexion() {
    // Each shared connection is created on its first call with a fixed name, and the constructor
    // makes its Qt name unique.
    static ClsConexion c(QStringLiteral("principal"));
    return c;
}
ClsConexion& objConexionEstadisticas() {
    static ClsConexion c(QStringLiteral("estadisticas"));
    return c;
}
ClsConexion& objConexionConsulta() {
    static ClsConexion c(QStringLiteral("consulta"));
    return c;
}

}  // namespace kv
