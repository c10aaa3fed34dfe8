// A real FTP server on loopback for the tests: pyftpdlib started on a free
// port with its own home folder, stopped when the object goes.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kvtest {

class ServidorFTP {
public:
    static constexpr const char* kUsuario = "operador";
    static constexpr const char* kClave = "s3creta-Clave";

    explicit ServidorFTP(const QStringList& extra = {}) {
        proc_.setProgram(QStringLiteral("/usr/bin/python3"));
        proc_.setArguments(QStringList{QStringLiteral(KV_SOURCE_DIR "/tests/support/ftp_server.py"), home_.path(),
                                       QLatin1String(kUsuario), QLatin1String(kClave)} +
                           extra);
        proc_.setProcessChannelMode(QProcess::SeparateChannels);
        proc_.start();
        if (!proc_.waitForStarted(5000)) return;
        QByteArray linea;
        while (!linea.contains('\n') && proc_.waitForReadyRead(10000)) linea += proc_.readAllStandardOutput();
        if (linea.startsWith("PORT ")) puerto_ = linea.mid(5).trimmed().toInt();
    }
    ~ServidorFTP() { Detener(); }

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
