#include "errores.h"

#include "outside/db/conexion.h"
#include "outside/utilidades.h"
#include "outside/vb/seams.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <memory>
#include <new>

namespace kv {

QString CarpetaTemporal() { return CarpetaTemporalPrograma(); }

QString NombreEjecutable() {
    QString n = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return n.isEmpty() ? QStringLiteral("rp_quevandil") : n;
}

namespace {
QString palabraRespuesta(int r) {
    switch (r) {
    case 4: return QStringLiteral("Reintentar");
    case 5: return QStringLiteral("Ignorar");
    case 3: return QStringLiteral("Abortar");
    case 2: return QStringLiteral("Cancelar");
    case 6: return QStringLiteral("Sí");
    case 7: return QStringLiteral("No");
    default: return QString();
    }
}

SinOperador* gSinOperador = nullptr;

// The answer that leaves, among the buttons of a box.
int RespuestaQueSale(int botones) {
    switch (botones & 7) {
    case ui::vbOKOnly: return ui::vbOK;
    case ui::vbAbortRetryIgnore:
    case ui::vbAbortIgnore: return ui::vbAbort;
    case ui::vbYesNo: return ui::vbNo;
    default: return ui::vbCancel;
    }
}

// One line of the log: date, time, routine part, message, answer word.
QString lineaLog(const QString& parteRutina, const QString& mensaje, int respuesta) {
    const QDateTime now = QDateTime::currentDateTime();
    return now.toString(QStringLiteral("MM-dd-yyyy")) + QLatin1Char(' ') + now.toString(QStringLiteral("HH:mm:ss")) +
           QStringLiteral(" Rutina: ") + Trim(parteRutina) + QStringLiteral(" Mensaje ") + Trim(mensaje) +
           QStringLiteral(" Respondió : ") + palabraRespuesta(respuesta) + QStringLiteral("\r\n");
}

// Memory kept from the start of the program for telling errors: an error
// met where memory ran out (the want of memory itself) is still told and
// logged. While one of these lives it is given back; it is kept again
// afterwards, when it can be had.
constexpr size_t kReservaDelLog = 256 * 1024;
std::unique_ptr<char[]> gReservaDelLog(new (std::nothrow) char[kReservaDelLog]);
struct UsoDeLaReserva {
    UsoDeLaReserva() { gReservaDelLog.reset(); }
    ~UsoDeLaReserva() {
        if (!gReservaDelLog) gReservaDelLog.reset(new (std::nothrow) char[kReservaDelLog]);
    }
    UsoDeLaReserva(const UsoDeLaReserva&) = delete;
    UsoDeLaReserva& operator=(const UsoDeLaReserva&) = delete;
};

// Appends a line to the log, once per run for the same routine, message and
// answer (an error met again and again in one run is one line; a retry that
// fails and is then cancelled is two); never raises.
void EscribirLinea(const QString& parteRutina, const QString& mensaje, int respuesta) {
    static QSet<QString> escritas;
    const UsoDeLaReserva reserva;
    IgnoreError([&] {
        const QString ruta = CarpetaTemporal() + QStringLiteral("KVERR.LOG");
        const QString clave =
            ruta + QChar(0) + Trim(parteRutina) + QChar(0) + Trim(mensaje) + QChar(0) + QString::number(respuesta);
        if (escritas.contains(clave)) return;
        QFile log(ruta);
        if (!log.open(QIODevice::Append)) return;
        if (log.write(lineaLog(parteRutina, mensaje, respuesta).toUtf8()) > 0) escritas.insert(clave);
    });
}

// The text of a box as one line: breaks become blanks.
QString EnUnaLinea(QString texto) {
    texto.replace(QLatin1String("\r\n"), QLatin1String(" "));
    return texto.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// A notice that a routine would have shown during a run nobody watches: kept
// as the run's error, written to the log, answered with the button that
// leaves.
int RetenerAviso(const ui::ShownBox& b) {
    const int respuesta = RespuestaQueSale(b.style);
    SinOperador::Anotar(VbError(kErrAvisoSinOperador, Trim(EnUnaLinea(b.prompt)), Trim(b.title)));
    AnotarCaja(ui::ShownBox{b.prompt, b.style, b.title, respuesta});
    return respuesta;
}
}  // namespace

// While the outermost scope lives, no box reaches the operator.
SinOperador::SinOperador() : anterior_(gSinOperador) {
    gSinOperador = this;
    if (!anterior_) ui::SetRetenedor(RetenerAviso);
}
SinOperador::~SinOperador() {
    gSinOperador = anterior_;
    if (!anterior_) ui::SetRetenedor(nullptr);
}
bool SinOperador::Activo() { return gSinOperador != nullptr; }
void SinOperador::Anotar(const VbError& error) {
    if (gSinOperador) gSinOperador->errores_.push_back(error);
}

int ManejaError(const VbError& error, int botones, const QString& rutina) {
    const UsoDeLaReserva reserva;
    // Every step runs with errors ignored: the handler never raises. The log
    // is there (created when missing) before the error number is looked at.
    IgnoreError([&] { QFile(CarpetaTemporal() + QStringLiteral("KVERR.LOG")).open(QIODevice::Append); });
    QString prompt = QStringLiteral("Ha ocurrido el Siguiente Error (") + QString::number(error.number()) +
                     QStringLiteral(") ") + Trim(error.description());
    QString parteRutina = rutina.isNull() ? QString() : QStringLiteral(" - ") + rutina;
    QString titulo = error.source() + parteRutina + QStringLiteral(" Aviso al operador!!! - 2 ");
    // Every line of the log names the routine: a caller that gave none is
    // known by the program or component that raised the error.
    QString rutinaLog = parteRutina;
    if (Trim(rutina).isEmpty())
        rutinaLog =
            QStringLiteral(" - ") + (Trim(error.source()).isEmpty() ? NombreEjecutable() : Trim(error.source()));
    if (error.number() == 0) return 0;
    int answer;
    if (SinOperador::Activo()) {
        SinOperador::Anotar(error);
        answer = RespuestaQueSale(botones);
    } else {
        const ui::UnloggedBoxes propia;  // the line is written below
        answer = ui::MsgBox(prompt, botones, titulo);
    }
    EscribirLinea(rutinaLog, EnUnaLinea(prompt), answer);
    return answer;
}

void AnotarEnLog(const QString& rutina, const QString& mensaje, int respuesta) {
    EscribirLinea(QStringLiteral(" - ") + rutina, EnUnaLinea(mensaje), respuesta);
}

void AnotarCaja(const ui::ShownBox& caja) {
    AnotarEnLog(Trim(caja.title).isEmpty() ? NombreEjecutable() : Trim(caja.title), caja.prompt, caja.answer);
}

ErrorReporter ManejaErrorEn(const QString& rutina, int botones) {
    return [rutina, botones](const VbError& e) { return ManejaError(e, botones, rutina); };
}

void GrabarError(const QString& sentencia, QString& proceso, long numeroError, const QString& descripcion) {
    RecordsetPtr rs;
    ClsConexion& cn = objConexion();
    IgnoreErrors({
        [&] {
            if (proceso.isEmpty()) proceso = NombreEjecutable();
        },
        [&] {
            cn.AbrirRecordset(QStringLiteral("select  top 1 * from AUX_ERR  with(nolock) "), rs, adOpenDynamic,
                              adLockOptimistic);
        },
        [&] { Obj(rs).AddNew(); },
        [&] {
            Obj(rs).SetField(QStringLiteral("Proceso"), proceso);
            Obj(rs).SetField(QStringLiteral("fecha"), FormatDate(QDateTime::currentDateTime(), FechaHoraTexto()));
            Obj(rs).SetField(QStringLiteral("Error"), qlonglong(numeroError));
            Obj(rs).SetField(QStringLiteral("Descripcion"), objUtilidades().AlinearIzquierda(descripcion, 250));
            Obj(rs).SetField(QStringLiteral("sql"), sentencia);
            Obj(rs).SetField(QStringLiteral("PC"), objEquipo().NombreEquipo());
            Obj(rs).SetField(QStringLiteral("Usuario"), cn.Usuario);
        },
        [&] { Obj(rs).Update(); },
        [&] { cn.CerrarRecordset(rs); },
    });
}

QString FechaHoraTexto() { return QStringLiteral("dd/mm/yy hh:mm"); }
QString FechaTexto() { return QStringLiteral("dd/mm/yy"); }
QString HoraTexto() { return QStringLiteral("hh:mm"); }

}  // namespace kv
