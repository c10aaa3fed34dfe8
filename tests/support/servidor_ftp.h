// A real FTP server on loopback for the tests: pyftpdlib started on a free
// port with its own home folder, stopped when the object goes.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

namespace kvtest {

// Files under names of raw bytes (names that are not UTF-8 included).
inline bool EscribirBytes(const QByteArray& ruta, const QByteArray& datos) {
    const int fd = ::open(ruta.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, datos.constData(), size_t(datos.size())) == datos.size();
    return ::close(fd) == 0 && ok;
}
inline QByteArray LeerBytes(const QByteArray& ruta) {
    QFile f;
    const int fd = ::open(ruta.constData(), O_RDONLY);
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return QByteArray("<no existe>");
    return f.readAll();
}
inline bool ExisteBytes(const QByteArray& ruta) { return ::access(ruta.constData(), F_OK) == 0; }
// Empties a folder, names that are not UTF-8 included (QTemporaryDir can't
// remove those).
inline void VaciarCarpeta(const QByteArray& carpeta) {
    const auto borrar = [](const char* ruta, const struct stat*, int, FTW* f) {
        if (f->level > 0) ::remove(ruta);
        return 0;
    };
    ::nftw(carpeta.constData(), borrar, 16, FTW_DEPTH | FTW_PHYS);
}
// The names of a folder, as bytes.
inline QList<QByteArray> NombresBytes(const QByteArray& carpeta) {
    QList<QByteArray> r;
    if (DIR* d = ::opendir(carpeta.constData())) {
        while (const dirent* e = ::readdir(d))
            if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0) r << QByteArray(e->d_name);
        ::closedir(d);
    }
    std::sort(r.begin(), r.end());
    return r;
}

class ServidorFTP {
public:
    static constexpr const char* kUsuario = "operador";
    static constexpr const char* kClave = "s3creta-Clave";

    explicit ServidorFTP(const QStringList& extra = {}) : ServidorFTP(extra, QLatin1String(kClave)) {}
    // The user kUsuario with a password of the test's.
    ServidorFTP(const QStringList& extra, const QString& clave) {
        proc_.setProgram(QStringLiteral("/usr/bin/python3"));
        proc_.setArguments(QStringList{QStringLiteral(KV_SOURCE_DIR "/tests/support/ftp_server.py"), home_.path(),
                                       QLatin1String(kUsuario), clave} +
                           extra);
        proc_.setProcessChannelMode(QProcess::SeparateChannels);
        proc_.start();
        if (!proc_.waitForStarted(5000)) return;
        QByteArray linea;
        while (!linea.contains('\n') && proc_.waitForReadyRead(10000)) linea += proc_.readAllStandardOutput();
        if (linea.startsWith("PORT ")) puerto_ = linea.mid(5).trimmed().toInt();
    }
    ~ServidorFTP() {
        Detener();
        VaciarCarpeta(QFile::encodeName(home_.path()));
    }

    void Detener() {
        if (proc_.state() != QProcess::NotRunning) {
            proc_.kill();
            proc_.waitForFinished(5000);
        }
    }
    int Puerto() const { return puerto_; }
    QString PuertoTexto() const { return QString::number(puerto_); }
    // A path inside the server's home folder.
    QString Ruta(const QString& relativa = QString()) const { return home_.path() + u'/' + relativa; }

private:
    QTemporaryDir home_;
    QProcess proc_;
    int puerto_ = 0;
};

// Writes a file of the given bytes.
inline void EscribirArchivo(const QString& ruta, const QByteArray& datos) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(datos);
}
inline QByteArray LeerArchivo(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<no existe>");
    return f.readAll();
}
inline QByteArray Bytes(int n) {
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i) b[i] = char((i * 7 + i / 251) & 0xff);
    return b;
}

// Keeps the user settings of a test in a folder of its own.
class AjustesAislados {
public:
    AjustesAislados() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
        qputenv("KV_KEY_FILE", (dir_.path() + QStringLiteral("/clave.key")).toUtf8());
    }
    QString Carpeta() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

}  // namespace kvtest
