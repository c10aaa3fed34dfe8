// vsftpd on loopback for the tests: a Linux FTP server as sites run it
// (Unix-style LIST without MLSD, dates without a time of day for old files,
// names as the file system's bytes, and a login folder that is not "/").
// It runs with a configuration file of its own in a temporary folder and a
// local user made for the test, whose home is a folder under it; both go
// with the object.
//
// vsftpd logs local users in only when started by root, and making a user
// needs root: under another account the server can't run, and Motivo()
// says so (the tests skip with that message).
#pragma once

#include "servidor_ftp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvtest {

class ServidorVsftpd {
public:
    static constexpr const char* kClave = "Vsftpd-Prueba-7";

    ServidorVsftpd() { iniciar(); }
    ~ServidorVsftpd() {
        Detener();
        if (!usuario_.isEmpty()) ejecutar(QStringLiteral("userdel"), {QStringLiteral("-f"), usuario_});
        VaciarCarpeta(QFile::encodeName(base_.path()));
    }

    // Why the server can't run on this machine (empty: it can).
    const QString& Motivo() const { return motivo_; }
    // What went wrong while starting it, where it could run.
    const QString& Error() const { return error_; }
    int Puerto() const { return puerto_; }
    QString PuertoTexto() const { return QString::number(puerto_); }
    const QString& Usuario() const { return usuario_; }
    // The login folder: its absolute path, as the server shows it too.
    const QString& Home() const { return home_; }

    void Detener() {
        if (proc_.state() == QProcess::NotRunning) return;
        proc_.terminate();
        if (!proc_.waitForFinished(5000)) {
            proc_.kill();
            proc_.waitForFinished(5000);
        }
    }

    // A file or a folder of the login folder (a path of raw bytes relative
    // to it), made by the test and given to the user.
    bool Escribir(const QByteArray& relativa, const QByteArray& datos) {
        const QByteArray ruta = home_.toUtf8() + '/' + relativa;
        return EscribirBytes(ruta, datos) && entregar(ruta);
    }
    bool Carpeta(const QByteArray& relativa) {
        const QByteArray ruta = home_.toUtf8() + '/' + relativa;
        return ::mkdir(ruta.constData(), 0755) == 0 && entregar(ruta);
    }

private:
    // Runs a program and waits; its exit code (-1 when it could not run).
    int ejecutar(const QString& programa, const QStringList& argumentos, const QByteArray& entrada = QByteArray()) {
        QProcess p;
        p.start(programa, argumentos);
        if (!p.waitForStarted(5000)) return -1;
        if (!entrada.isEmpty()) p.write(entrada);
        p.closeWriteChannel();
        p.waitForFinished(20000);
        salida_ = QString::fromUtf8(p.readAllStandardError()).trimmed();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    // Retries while another test holds the lock of the user files.
    bool conReintentos(const QString& programa, const QStringList& argumentos, const QByteArray& entrada = {}) {
        for (int i = 0; i < 50; ++i) {
            if (ejecutar(programa, argumentos, entrada) == 0) return true;
            QThread::msleep(100);
        }
        return false;
    }
    bool entregar(const QByteArray& ruta) {
        const passwd* pw = ::getpwnam(usuario_.toUtf8().constData());
        return pw && ::chown(ruta.constData(), pw->pw_uid, pw->pw_gid) == 0;
    }
    // Users left by a test that did not end (their process is gone).
    void borrarUsuariosHuerfanos() {
        QFile f(QStringLiteral("/etc/passwd"));
        if (!f.open(QIODevice::ReadOnly)) return;
        for (const QByteArray& linea : f.readAll().split('\n')) {
            const QByteArray nombre = linea.left(linea.indexOf(':'));
            if (!nombre.startsWith("kvftp")) continue;
            bool ok = false;
            const qint64 pid = nombre.mid(5).toLongLong(&ok);
            if (ok && !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)))
                ejecutar(QStringLiteral("userdel"), {QStringLiteral("-f"), QString::fromLatin1(nombre)});
        }
    }
    static sockaddr_in local(int puerto) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(puerto));
        return a;
    }
    static int puertoLibre() {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = local(0);
        socklen_t n = sizeof a;
        int puerto = 0;
        if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            puerto = ntohs(a.sin_port);
        if (s >= 0) ::close(s);
        return puerto;
    }
    // True when the server greets a connection ("220 ...").
    static bool saluda(int puerto) {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        if (s < 0) return false;
        const timeval espera{2, 0};
        ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof espera);
        const sockaddr_in a = local(puerto);
        char saludo[3] = {};
        const bool ok = ::connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 &&
                        ::recv(s, saludo, sizeof saludo, MSG_WAITALL) == 3 && QByteArray(saludo, 3) == "220";
        ::close(s);
        return ok;
    }

    void iniciar() {
        const QString programa = QStandardPaths::findExecutable(
            QStringLiteral("vsftpd"),
            {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin")});
        if (::geteuid() != 0) {
            motivo_ = QStringLiteral(
                "vsftpd logs local users in only when started by root, and this account (not root) can't make the "
                "local test user");
            return;
        }
        if (programa.isEmpty()) {
            error_ = QStringLiteral("vsftpd is not installed (Debian package vsftpd, scripts/deps.sh)");
            return;
        }
        if (!base_.isValid() || ::chmod(QFile::encodeName(base_.path()).constData(), 0755) != 0) {
            error_ = QStringLiteral("no temporary folder");
            return;
        }
        borrarUsuariosHuerfanos();
        home_ = base_.path() + QStringLiteral("/home");
        const QString vacia = base_.path() + QStringLiteral("/vacia");
        QDir().mkpath(vacia);
        QDir().mkpath(home_);
        const QString nombre = QStringLiteral("kvftp%1").arg(::getpid());
        ejecutar(QStringLiteral("userdel"), {QStringLiteral("-f"), nombre});
        if (!conReintentos(QStringLiteral("useradd"), {QStringLiteral("-M"), QStringLiteral("-d"), home_,
                                                       QStringLiteral("-s"), QStringLiteral("/bin/bash"), nombre})) {
            error_ = QStringLiteral("useradd failed: ") + salida_;
            return;
        }
        usuario_ = nombre;
        if (!conReintentos(QStringLiteral("chpasswd"), {}, (nombre + u':' + QLatin1String(kClave) + u'\n').toUtf8())) {
            error_ = QStringLiteral("chpasswd failed: ") + salida_;
            return;
        }
        entregar(QFile::encodeName(home_));
        puerto_ = puertoLibre();
        const QString conf = base_.path() + QStringLiteral("/vsftpd.conf");
        QFile f(conf);
        if (!f.open(QIODevice::WriteOnly)) {
            error_ = QStringLiteral("can't write ") + conf;
            return;
        }
        f.write(QStringLiteral("listen=YES\n"
                               "listen_ipv6=NO\n"
                               "listen_address=127.0.0.1\n"
                               "listen_port=%1\n"
                               "background=NO\n"
                               "anonymous_enable=NO\n"
                               "local_enable=YES\n"
                               "write_enable=YES\n"
                               "local_umask=022\n"
                               "chroot_local_user=NO\n"
                               "pasv_enable=YES\n"
                               "pasv_address=127.0.0.1\n"
                               "connect_from_port_20=NO\n"
                               "seccomp_sandbox=NO\n"
                               "secure_chroot_dir=%2\n"
                               "pam_service_name=vsftpd\n"
                               "use_localtime=NO\n"
                               "dirmessage_enable=NO\n"
                               "xferlog_enable=NO\n"
                               "vsftpd_log_file=%3/vsftpd.log\n")
                    .arg(puerto_)
                    .arg(vacia, base_.path())
                    .toUtf8());
        f.close();
        proc_.setProcessChannelMode(QProcess::MergedChannels);
        proc_.start(programa, {conf});
        if (!proc_.waitForStarted(5000)) {
            error_ = QStringLiteral("vsftpd did not start");
            return;
        }
        QElapsedTimer reloj;
        reloj.start();
        while (reloj.elapsed() < 10000 && proc_.state() == QProcess::Running) {
            if (saluda(puerto_)) return;
            QThread::msleep(50);
        }
        error_ = QStringLiteral("vsftpd does not answer: ") + QString::fromUtf8(proc_.readAll());
        Detener();
        puerto_ = 0;
    }

    QTemporaryDir base_;
    QProcess proc_;
    QString motivo_, error_, salida_, usuario_, home_;
    int puerto_ = 0;
};

}  // namespace kvtest
