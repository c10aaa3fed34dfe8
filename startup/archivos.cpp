/*
 * File helpers for startup and sending. They cover existence checks that also require the file to
 * open, a byte copy written through ArchivoEntero, and one process-wide temporary output file
 * driven by operation codes. The rest open a file with the desktop, write an HTML footer and
 * locate the user data folder. ArchivoTemporal keeps its QFile and path in a function-local static
 * shared by every call. Code 1 must therefore open the file before codes 2, 3 and 4 write, show or
 * delete it.
 */
#include "archivos.h"

#include "outside/archivo_entero.h"
#include "outside/utilidades.h"
#include "outside/vb/errconv.h"
#include "outside/vb/seams.h"
#include "startup/config.h"
#include "startup/errores.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTime>
#include <memory>

namespace kv {

namespace {
// The path survives closing, so codes 3 and 4 still find the file after code 2's writes.
struct RegistroTemporal {
    QString ruta;
    std::unique_ptr<QFile> archivo;
};
RegistroTemporal& gArchivoTemporal() {
    static RegistroTemporal r;
    return r;
}
void cerrarTemporal() {
    if (gArchivoTemporal().archivo) gArchivoTemporal().archivo->close();
}
}  // namespace

bool ExisteArchivo(const QString& ruta) {
    QFileInfo fi(ruta);
    if (ruta.isEmpty() || !fi.isFile()) return false;
    QFile f(ruta);
    // A file that can't be opened for reading counts as missing. A folder or an empty path gives
    // false.
    return f.open(QIODevice::ReadOnly);
}

bool VerificaArchivo(const QString& ruta) {
    QString r = ruta;
    // Quotes are removed anywhere in the path, not only at its ends.
    r.remove(QLatin1Char('"'));
    return ExisteArchivo(r);
}

bool CopiaArchivo(const QString& origen, const QString& destino, QString* motivo) {
    if (motivo) motivo->clear();
    // A missing or unreadable source returns false with motivo left empty.
    if (!VerificaArchivo(origen)) return false;
    QString o = origen;
    o.remove(QLatin1Char('"'));
    QFile in(o);
    if (!in.open(QIODevice::ReadOnly)) return false;
    ArchivoEntero out(destino);
    // Why the copy is not there: the write's reason, when it was the write.
    const auto fallida = [&] {
        if (motivo && out.fallo()) *motivo = out.motivo();
        return false;
    };
    // fallida fills motivo only when the failure came from the ArchivoEntero write.
    if (!out.abrir()) return fallida();
    // The first (size modulo 32768) bytes in one piece, then blocks of 16384.
    const qint64 n = in.size();
    // Example: 70000 bytes give a first piece of 70000 % 32768 = 4464 bytes, then 2 × 2 = 4 blocks
    // of 16384, for 70000 in all. A short read at any point fails the copy.
    QByteArray primero = in.read(n % 32768);
    if (primero.size() != n % 32768 || out.write(primero) != primero.size()) return fallida();
    for (qint64 i = 0; i < 2 * (n / 32768); ++i) {
        QByteArray b = in.read(16384);
        if (b.size() != 16384 || out.write(b) != b.size()) return fallida();
    }
    // Only guardar makes the copy appear; when it fails, fallida supplies the reason and false.
    return out.guardar() || fallida();
}

void ArchivoTemporal(int16_t& codigo, QString& linea, QString& extension, QString& ruta) {
    RegistroTemporal& reg = gArchivoTemporal();
    int reintentos = 0;
    auto escribir = [&]() {
        if (!reg.archivo || !reg.archivo->isOpen())
            throw VbError(52, QStringLiteral("Nombre o número de archivo incorrecto"));
        QByteArray fin =
            reg.ruta.endsWith(QLatin1String("xls"), Qt::CaseInsensitive) ? QByteArray("\r\n") : QByteArray("\r\r\n");
        if (reg.archivo->write(linea.toLocal8Bit() + fin) < 0)
            throw VbError(57, QStringLiteral("Error de E/S en el dispositivo: %1").arg(reg.archivo->errorString()));
        reg.archivo->flush();
    };
    // Error 52 (no open file) aborts at once. Error 55 closes the file and allows two retries,
    // then aborts. Anything else goes to ManejaError.
    ErrorReporter informar = [&](const VbError& e) -> int {
        if (e.number() == 52) {
            cerrarTemporal();
            return ui::vbAbort;
        }
        if (e.number() == 55) {
            cerrarTemporal();
            return ++reintentos <= 2 ? int(ui::vbRetry) : int(ui::vbAbort);
        }
        return ManejaError(e, 18, QStringLiteral("ArchivoTemporal"));
    };
    std::vector<Step> pasos;
    switch (codigo) {
    case 1:
        pasos = {
            [&] {
                reg.archivo = std::make_unique<QFile>();
                reg.ruta.clear();
                // A bare extension such as "txt" gets its leading point.
                if (!extension.startsWith(QLatin1Char('.'))) extension.prepend(QLatin1Char('.'));
            },
            [&] {
                // Without a given path, the name comes from the current time in HHmmss, so
                // openings within the same second share a name. Truncate then empties the existing
                // file.
                reg.ruta = !ruta.isEmpty() ? ruta
                                           : CarpetaTemporal() +
                                                 QTime::currentTime().toString(QStringLiteral("HHmmss")) + extension;
            },
            [&] {
                reg.archivo->setFileName(reg.ruta);
                if (!reg.archivo->open(QIODevice::WriteOnly | QIODevice::Truncate))
                    throw VbError(75, QStringLiteral("Error de acceso a la ruta o el archivo: %1").arg(reg.ruta));
            },
            [&] {
                // A blank line passed when opening is not written.
                if (!Trim(linea).isEmpty()) escribir();
            },
        };
        break;
    case 2: pasos = {escribir}; break;
    case 3: pasos = {[&] { cerrarTemporal(); }, [&] { AbreArchivoAsociado(reg.ruta, true); }}; break;
    case 4:
        pasos = {[&] { cerrarTemporal(); },
                 [&] {
                     // A failed remove counts as an error only while the file still exists.
                     if (!QFile::remove(reg.ruta) && QFileInfo::exists(reg.ruta))
                         throw VbError(75, QStringLiteral("Error de acceso a la ruta o el archivo: %1").arg(reg.ruta));
                 }};
        break;
    default: break;
    }
    // When RunSteps reports failure, ruta keeps what the caller passed. Otherwise it returns the
    // temporary file's path.
    if (!RunSteps(pasos, informar)) return;
    ruta = reg.ruta;
}

void AbreArchivoAsociado(const QString& ruta, bool mostrar) {
    Q_UNUSED(mostrar);  // the desktop decides how the program's window is shown
    // The desktop receives the path itself: a blank needs no quotes, and
    // quotes a caller put around the path are taken off.
    QString r = Trim(ruta);
    // Quotes are stripped only when they enclose the whole trimmed path.
    if (r.size() >= 2 && r.startsWith(QLatin1Char('"')) && r.endsWith(QLatin1Char('"'))) r = r.mid(1, r.size() - 2);
    objEquipo().AbrirArchivo(r);
}

void GeneraPiePagina(QString& ruta) {
    ruta.clear();
    QString archivo;
    bool escrito = false;
    RunSteps({
                 [&] { archivo = CarpetaTemporal() + QStringLiteral("PiePag.htm"); },
                 [&] {
                     const QStringList lineas = {
                         QStringLiteral("<HTML>"),
                         QStringLiteral("<HEAD>"),
                         QStringLiteral("</HEAD>"),
                         QStringLiteral("<BODY>"),
                         QStringLiteral("<BR>"),
                         QStringLiteral("<B>") + Cfg(QStringLiteral("NOMBRE")) + QStringLiteral("</B><BR>"),
                         QStringLiteral("<BR>"),
                         QStringLiteral("<BR>"),
                         QStringLiteral("</BODY>"),
                         QStringLiteral("</HTML>")};
                     QByteArray contenido;
                     // Each line is written in the local 8-bit encoding and ends with CR LF.
                     for (const QString& l : lineas) contenido += l.toLocal8Bit() + "\r\n";
                     // Whole or not at all: a page cut short never passes for the footer.
                     QString motivo;
                     if (!GuardarArchivoEntero(archivo, contenido, &motivo))
                         throw VbError(
                             75, QStringLiteral("No se pudo escribir el pie de página %1: %2").arg(archivo, motivo));
                     escrito = true;
                 },
             },
             ManejaErrorEn(QStringLiteral("GeneraPiePagina")));
    // ruta stays empty unless the whole page was written.
    if (escrito) ruta = archivo;
}

QString CarpetaDatosUsuario() {
    QString c = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // With no writable application location, falls back to the temporary folder plus the
    // application name.
    if (c.isEmpty()) c = CarpetaTemporal() + QCoreApplication::applicationName();
    return objUtilidades().NormalizarCarpeta(c);
}

}  // namespace kv
