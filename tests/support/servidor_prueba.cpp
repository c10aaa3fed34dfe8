/*
 * Starts and queries the loopback servers the mail tests use. A self-signed certificate is made
 * once by openssl. The SMTP server runs as a Python child process and tells its port on its first
 * output line. The messages it receives are read back as JSON files from its temporary folder. Two
 * socket helpers either find a free loopback port or hold a listener that never answers.
 */
#include "servidor_prueba.h"

#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvtest {

const Certificado& CertificadoPrueba() {
    // Both statics live until the program ends, so the folder holding the key files outlives the
    // lambda, and openssl runs only on the first call.
    static QTemporaryDir dir;
    static Certificado c = [] {
        Certificado r{dir.filePath(QStringLiteral("cert.pem")), dir.filePath(QStringLiteral("key.pem"))};
        QProcess openssl;
        openssl.start(
            QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
             QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
             QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
             QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"),
             QStringLiteral("-keyout"), r.key, QStringLiteral("-out"), r.cert});
        // A failed or slow openssl is reported through EXPECT, but the paths are still returned
        // and cached.
        openssl.waitForFinished(30000);
        EXPECT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
        return r;
    }();
    return c;
}

ServidorSmtpPrueba::ServidorSmtpPrueba(const OpcionesSmtp& o) {
    QStringList args{SourcePath(QStringLiteral("tests/support/servidor_smtp.py")), QStringLiteral("--out"), dir_.path(),
                     QStringLiteral("--tls"), o.tls};
    // Only the modes other than none need the certificate, so it is made here on first use.
    if (o.tls != QLatin1String("none"))
        args << QStringLiteral("--cert") << CertificadoPrueba().cert << QStringLiteral("--key")
             << CertificadoPrueba().key;
    if (!o.usuario.isEmpty()) args << QStringLiteral("--auth") << o.usuario;
    if (!o.mecanismo.isEmpty()) args << QStringLiteral("--mechanism") << o.mecanismo;
    if (!o.rechazar.isEmpty()) args << QStringLiteral("--reject") << o.rechazar;
    if (!o.tardar.isEmpty()) args << QStringLiteral("--late") << o.tardar;
    if (!o.cortarEn.isEmpty()) args << QStringLiteral("--drop-at") << o.cortarEn;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password reaches the script through its environment, not through its arguments.
    env.insert(QStringLiteral("KV_TEST_SMTP_PASSWORD"), o.password);
    proceso_.setProcessEnvironment(env);
    proceso_.setProcessChannelMode(QProcess::SeparateChannels);
    proceso_.start(QStringLiteral("/usr/bin/python3"), args);
    QByteArray salida;
    while (!salida.contains('\n') && proceso_.waitForReadyRead(15000)) salida += proceso_.readAllStandardOutput();
    // A first line of "PORT 40123\n" gives 40123; any other first line leaves the port at 0, which
    // the check below reports.
    if (salida.startsWith("PORT ")) puerto_ = salida.mid(5).trimmed().toInt();
    EXPECT_GT(puerto_, 0) << "the SMTP server did not start: " << proceso_.readAllStandardError().toStdString();
}

ServidorSmtpPrueba::~ServidorSmtpPrueba() {
    proceso_.kill();
    proceso_.waitForFinished(5000);
}

QList<QJsonObject> ServidorSmtpPrueba::mensajes() const {
    QList<QJsonObject> lista;
    const QDir dir(dir_.path());
    // Files are read in name order, and a file that fails to parse adds an empty object.
    for (const QString& nombre : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(nombre));
        f.open(QIODevice::ReadOnly);
        lista << QJsonDocument::fromJson(f.readAll()).object();
    }
    return lista;
}

// Binding to port 0 lets the system choose a free port, which is read back before the socket
// closes; the port is free only at that moment.
int PuertoLibre() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof a;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &largo);
    close(s);
    return ntohs(a.sin_port);
}

QStringList Destinatarios(const QList<QJsonObject>& recibidos) {
    QStringList r;
    for (const QJsonObject& m : recibidos)
        for (const QJsonValue& v : m[QStringLiteral("rcpt_tos")].toArray()) r << v.toString();
    return r;
}

ServidorMudo::ServidorMudo() {
    socket_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof a;
    // The port stays 0 if bind, listen or getsockname fails. The kernel completes connections up
    // to the backlog, but nothing ever accepts them or writes to them.
    if (bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(socket_, 8) == 0 &&
        getsockname(socket_, reinterpret_cast<sockaddr*>(&a), &largo) == 0)
        puerto_ = ntohs(a.sin_port);
}

ServidorMudo::~ServidorMudo() { close(socket_); }

}  // namespace kvtest
