#include "archivo_entero.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kv {

QString MotivoDeDisco(int error) {
    switch (error) {
    case ENOSPC: return QStringLiteral("no queda espacio en el disco");
    case EDQUOT: return QStringLiteral("no queda espacio en el disco para este usuario (su cuota está llena)");
    case EFBIG: return QStringLiteral("el archivo supera el tamaño máximo que el sistema permite escribir");
    case EROFS: return QStringLiteral("el disco es de solo lectura");
    case EIO: return QStringLiteral("error de entrada/salida del disco");
    default: return QString();
    }
}

QString MotivoDeEscritura(int error, const QString& detalle) {
    if (QString motivo = MotivoDeDisco(error); !motivo.isEmpty()) return motivo;
    if (!detalle.trimmed().isEmpty()) return detalle.trimmed();
    if (error != 0) return QString::fromLocal8Bit(std::strerror(error));
    return QStringLiteral("el sistema no tomó todo lo escrito");
}

bool ArchivoEntero::fallar(int error, const QString& detalle) {
    if (motivo_.isEmpty()) motivo_ = MotivoDeEscritura(error, detalle);
    return false;
}

bool ArchivoEntero::abrir() {
    errno = 0;
    if (open(QIODevice::WriteOnly)) return true;
    return fallar(errno, errorString());
}

qint64 ArchivoEntero::writeData(const char* datos, qint64 largo) {
    // After a failed write nothing more is written: the file could only
    // have a hole where the lost bytes belong.
    if (fallo()) return -1;
    const qint64 desde = pos();
    errno = 0;
    const qint64 hecho = QSaveFile::writeData(datos, largo);
    const int error = errno;
    // The system may take a write only in part (the disk filled up midway)
    // without an error of Qt's: that is a failed write too.
    if (hecho != largo) {
        fallar(error, error != 0 ? QString() : errorString());
        return -1;
    }
    escritos_ = std::max(escritos_, desde + hecho);
    return hecho;
}

bool ArchivoEntero::guardar() {
    if (!isOpen()) return fallar(0, QStringLiteral("el archivo no se abrió para escribir"));
    // The last buffered bytes: their write fails on a full disk like any
    // other (QSaveFile::commit would not tell).
    if (!fallo()) {
        errno = 0;
        if (!flush()) fallar(errno, errorString());
    }
    // On disk, and as long as what was written.
    if (!fallo() && ::fdatasync(handle()) != 0 && errno != EINVAL) fallar(errno, QString());
    if (!fallo()) {
        struct stat st {};
        if (::fstat(handle(), &st) != 0) fallar(errno, QString());
        else if (qint64(st.st_size) != escritos())
            fallar(0,
                   QStringLiteral("el archivo quedó con %1 de los %2 bytes escritos").arg(st.st_size).arg(escritos()));
    }
    if (fallo()) {
        descartar();
        return false;
    }
    errno = 0;
    if (!commit()) return fallar(errno, errorString());
    return true;
}

void ArchivoEntero::descartar() {
    if (!isOpen()) return;
    cancelWriting();
    commit();  // with the writing cancelled, commit removes the temporary file
}

bool GuardarArchivoEntero(const QString& ruta, const QByteArray& contenido, QString* motivo) {
    ArchivoEntero f(ruta);
    if (f.abrir()) {
        f.write(contenido);
        if (f.guardar()) return true;
    }
    if (motivo) *motivo = f.motivo();
    return false;
}

}  // namespace kv
