// A file that takes its place only whole: the one way the program puts a
// file it writes (a document, or a file for one) in its place.
//
// The file is written under a temporary name in its folder (QSaveFile). A
// write that the system takes only in part counts as failed, and nothing is
// written after it; the bytes still in the buffer are written and checked,
// the file is synced to disk and its size compared with what was written.
// Only then does it take the named file's place, in one rename. Otherwise
// the temporary file is removed, the earlier file stays as it was, and the
// reason is told in the operator's words (a full disk is named as such).
#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <algorithm>

namespace kv {

class ArchivoEntero : public QSaveFile {
public:
    explicit ArchivoEntero(const QString& ruta) : QSaveFile(ruta) {}

    // Opens the temporary file for writing; false with the reason.
    bool abrir();
    // Puts the file in its place; false, with the reason, when it is not
    // whole (the earlier file is then untouched and the temporary one gone).
    bool guardar();
    // Gives the file up: the earlier one stays.
    void descartar();

    // The bytes written so far (the size the file must have): the end of the
    // furthest write, or the position, which single characters (putChar)
    // move without a write of the device's own.
    qint64 escritos() const { return std::max(escritos_, pos()); }
    bool fallo() const { return !motivo_.isEmpty(); }
    // Why the file could not be written or saved ("no queda espacio en el
    // disco", ...); empty while nothing failed.
    const QString& motivo() const { return motivo_; }

protected:
    qint64 writeData(const char* datos, qint64 largo) override;

private:
    bool fallar(int error, const QString& detalle);
    qint64 escritos_ = 0;
    QString motivo_;
};

// Writes the bytes as the whole content of the file (ArchivoEntero); false,
// with the reason in motivo, when the earlier file had to stay.
bool GuardarArchivoEntero(const QString& ruta, const QByteArray& contenido, QString* motivo = nullptr);

// The reason of a failed write in the operator's words, by the system's
// error number (ENOSPC: "no queda espacio en el disco"); the detail given
// when the number says nothing more.
QString MotivoDeEscritura(int error, const QString& detalle = QString());
// The same reason only where the number has words of its own (a full disk,
// a full quota, the limit on the size of files, a read-only disk, the
// disk's own failure); empty for any other number.
QString MotivoDeDisco(int error);

}  // namespace kv
