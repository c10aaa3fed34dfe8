#include "sello_buffer.h"

#include "outside/db/conexion.h"
#include "outside/vb/errconv.h"
#include "outside/vb/vb.h"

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

EstadoSello& estado() {
    static EstadoSello e;
    return e;
}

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
    if (!(leerSello(cn, propio.usuario) == propio))
        negar(QStringLiteral("Otro programa del mismo usuario (") + Trim(propio.usuario) +
              QStringLiteral(") volvió a llenar el buffer de impresión desde que este programa lo preparó"));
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

TransaccionDelBuffer::TransaccionDelBuffer(ClsConexion& cn) : cn_(cn) {
    if (cn_.motor() != ClsConexion::Motor::SQLite) return;
    if (cn_.TransaccionAbierta()) {
        activa_ = true;
        return;
    }
    cn_.Ejecutar(QStringLiteral("BEGIN IMMEDIATE"));
    activa_ = propia_ = true;
}

TransaccionDelBuffer::~TransaccionDelBuffer() {
    if (propia_ && cn_.TransaccionAbierta()) IgnoreError([&] { cn_.Ejecutar(QStringLiteral("ROLLBACK")); });
}

void TransaccionDelBuffer::Confirmar(const QString& usuario) {
    SellarBuffer(cn_, usuario);
    if (!propia_) return;
    try {
        cn_.Ejecutar(QStringLiteral("COMMIT"));
    } catch (...) {
        const VbError error = AsVbError(std::current_exception());
        IgnoreError([&] { cn_.Ejecutar(QStringLiteral("ROLLBACK")); });
        OlvidarSello(cn_);
        throw error;
    }
}

}  // namespace kv::vouchers
