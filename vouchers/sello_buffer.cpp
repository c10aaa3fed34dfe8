#include "sello_buffer.h"

#include "outside/db/conexion.h"
#include "outside/vb/errconv.h"
#include "outside/vb/vb.h"

#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <optional>

namespace kv::vouchers {

namespace {

struct Sello {
    QString usuario;
    qlonglong filas = 0, primera = 0, ultima = 0;
    bool operator==(const Sello&) const = default;
};

struct EstadoSello {
    QString base;                // the database this program filled (empty: none)
    std::optional<Sello> sello;  // what its last fill left (none: it failed)
};

// A write transaction of the buffer keeps the pages it changes in memory
// until its commit. Once they outgrow the page cache SQLite would write them
// into the database file before the commit, under the exclusive lock, and
// every reader of the database (on every workstation) would wait for the
// rest of the transaction: the whole fill, or all the prints of a
// reservation. Kept in memory, readers go on reading the last committed
// state and wait only for the commit; writers wait as for any write. SQLite
// takes the setting between transactions only: set before the BEGIN and
// reset after the end.
void empezarEscritura(ClsConexion& cn) {
    IgnoreError([&] { cn.Ejecutar(QStringLiteral("PRAGMA cache_spill=OFF")); });
    try {
        cn.Ejecutar(QStringLiteral("BEGIN IMMEDIATE"));
    } catch (...) {
        IgnoreError([&] { cn.Ejecutar(QStringLiteral("PRAGMA cache_spill=ON")); });
        throw;
    }
}

// Ends the transaction (ROLLBACK when it is still open) and resets the setting.
void terminarEscritura(ClsConexion& cn) {
    if (cn.TransaccionAbierta()) IgnoreError([&] { cn.Ejecutar(QStringLiteral("ROLLBACK")); });
    IgnoreError([&] { cn.Ejecutar(QStringLiteral("PRAGMA cache_spill=ON")); });
}

EstadoSello& estado() {
    static EstadoSello e;
    return e;
}

// The try of a fill and its prints going on (ConReintentosDelBuffer).
struct Intento {
    bool ultimo = false;  // no other try follows it
    QString rechazo;      // why a print of it was refused (another program)
    Intento* anterior = nullptr;
};
Intento* gIntento = nullptr;

Sello leerSello(ClsConexion& cn, const QString& usuario) {
    RecordsetPtr rs;
    cn.AbrirConValores(QStringLiteral("SELECT COUNT(*), MIN(ID), MAX(ID) FROM Aux_MV_Cpte WHERE Usuario = ?"),
                       {usuario}, rs);
    Sello s{usuario};
    if (rs && !rs->Eof()) {
        s.filas = rs->Field(0).toLongLong();
        s.primera = rs->Field(1).toLongLong();
        s.ultima = rs->Field(2).toLongLong();
    }
    cn.CerrarRecordset(rs);
    return s;
}

[[noreturn]] void negar(const QString& motivo) {
    throw VbError(3021, motivo + QStringLiteral(": el comprobante no se imprime."),
                  QStringLiteral("ImprimirComprobante"));
}

// The database of a connection: its file (SQLite), else its name.
QString baseDe(const ClsConexion& cn) {
    const QString archivo = cn.ArchivoBase();
    return archivo.isEmpty() ? QStringLiteral("@") + cn.BaseDeDatos : archivo;
}

// Why the key's rows are no longer this program's: another program filled
// the buffer again, or left it empty. The key is named as the key: every
// program of one workstation and user uses it, and a key of 50 characters
// may be a longer one cut there (the receipts' key is), shared by every
// workstation and user whose names begin alike.
QString motivoAjeno(const Sello& propio, const Sello& ahora) {
    const QString clave = Trim(propio.usuario);
    QString motivo =
        (ahora.filas == 0 ? QStringLiteral("Otro programa vació el buffer de impresión de la clave \"%1\"")
                          : QStringLiteral("Otro programa volvió a llenar el buffer de impresión de la clave \"%1\""))
            .arg(clave) +
        QStringLiteral(" desde que este programa lo preparó");
    motivo += clave.size() >= 50 ? QStringLiteral(
                                       " (la clave, equipo y usuario, se corta en 50 caracteres: la "
                                       "comparten los equipos y usuarios cuyos nombres empiezan así)")
                                 : QStringLiteral(
                                       " (la clave es la del equipo y el usuario: la usa cada programa de "
                                       "ese usuario en ese equipo)");
    return motivo;
}

}  // namespace

void OlvidarSello(ClsConexion& cn) {
    estado().base = baseDe(cn);
    estado().sello.reset();
}

void SellarBuffer(ClsConexion& cn, const QString& usuario) {
    OlvidarSello(cn);
    estado().sello = leerSello(cn, usuario);
}

void VerificarSello(ClsConexion& cn, const QString& idComprobante) {
    const EstadoSello& e = estado();
    // Rows of a database this program never filled are not its own to check.
    if (e.base.isEmpty() || e.base != baseDe(cn)) return;
    if (!e.sello) negar(QStringLiteral("El buffer de impresión no quedó preparado (su llenado falló o no terminó)"));
    const Sello& propio = *e.sello;
    const Sello ahora = leerSello(cn, propio.usuario);
    if (!(ahora == propio)) {
        const QString motivo = motivoAjeno(propio, ahora);
        if (gIntento) gIntento->rechazo = motivo;
        negar(motivo);
    }
    const QString id = Trim(idComprobante);
    RecordsetPtr rs;
    cn.AbrirConValores(id.isEmpty()
                           ? QStringLiteral("SELECT COUNT(*) FROM Aux_MV_Cpte WHERE Usuario = ?")
                           : QStringLiteral("SELECT COUNT(*) FROM Aux_MV_Cpte WHERE Usuario = ? AND IdComprobante = ?"),
                       id.isEmpty() ? QVariantList{propio.usuario} : QVariantList{propio.usuario, id}, rs);
    const qlonglong filas = rs && !rs->Eof() ? rs->Field(0).toLongLong() : 0;
    cn.CerrarRecordset(rs);
    if (filas == 0)
        negar(id.isEmpty() ? QStringLiteral("El buffer de impresión está vacío")
                           : QStringLiteral("El buffer de impresión no tiene filas del comprobante ") + id);
}

QString ConReintentosDelBuffer(const std::function<void()>& intento) {
    for (int n = 1;; ++n) {
        Intento actual{.ultimo = n >= kIntentosDelBuffer, .rechazo = QString(), .anterior = gIntento};
        gIntento = &actual;
        try {
            intento();
        } catch (...) {
            gIntento = actual.anterior;
            throw;
        }
        gIntento = actual.anterior;
        if (actual.rechazo.isEmpty() || actual.ultimo) return actual.rechazo;
        // A pause that grows (to a bound), of a length of chance: two
        // programs that met once don't meet again in step.
        const int base = 20 << std::min(n - 1, 3);
        QThread::msleep(base + QRandomGenerator::global()->bounded(base));
    }
}

bool IntentoRechazado() { return gIntento && !gIntento->rechazo.isEmpty(); }

bool RechazoQueSeReintenta() { return IntentoRechazado() && !gIntento->ultimo; }

ReservaDelBuffer::ReservaDelBuffer(ClsConexion& cn, bool reservar) : cn_(cn) {
    if (!reservar || cn_.motor() != ClsConexion::Motor::SQLite || !cn_.Conectado() || cn_.TransaccionAbierta()) return;
    // A lock that can't be had is left to the fill, which tells it.
    IgnoreError([&] {
        empezarEscritura(cn_);
        activa_ = true;
    });
}

ReservaDelBuffer::~ReservaDelBuffer() {
    if (!activa_) return;
    terminarEscritura(cn_);
    OlvidarSello(cn_);  // the stamp of rows that were not kept
}

void ReservaDelBuffer::Terminar() {
    if (!activa_) return;
    activa_ = false;
    bool guardada = cn_.TransaccionAbierta();
    if (guardada) {
        try {
            cn_.Ejecutar(QStringLiteral("COMMIT"));
        } catch (...) { guardada = false; }
    }
    terminarEscritura(cn_);
    if (!guardada) OlvidarSello(cn_);
}

TransaccionDelBuffer::TransaccionDelBuffer(ClsConexion& cn) : cn_(cn) {
    if (cn_.motor() != ClsConexion::Motor::SQLite) return;
    if (cn_.TransaccionAbierta()) {
        activa_ = true;
        return;
    }
    empezarEscritura(cn_);
    activa_ = propia_ = true;
}

TransaccionDelBuffer::~TransaccionDelBuffer() {
    if (propia_) terminarEscritura(cn_);
}

void TransaccionDelBuffer::Confirmar(const QString& usuario) {
    SellarBuffer(cn_, usuario);
    if (!propia_) return;
    try {
        cn_.Ejecutar(QStringLiteral("COMMIT"));
    } catch (...) {
        const VbError error = AsVbError(std::current_exception());
        terminarEscritura(cn_);
        OlvidarSello(cn_);
        throw error;
    }
}

}  // namespace kv::vouchers
