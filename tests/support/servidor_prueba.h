// A real SMTP server on a free loopback port (tests/support/servidor_smtp.py,
// aiosmtpd) for the mail tests, and the certificate its TLS uses.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kvtest {

// A self-signed certificate for 127.0.0.1 and localhost, made once per
// test program.
struct Certificado {
    QString cert;
    QString key;
};
const Certificado& CertificadoPrueba();

struct OpcionesSmtp {
    QString tls = QStringLiteral("none");  // none, starttls, implicit
    QString usuario{};                     // AUTH required as this user
    QString password{};                    // its password
    QString mecanismo{};                   // the only AUTH mechanism offered (all when empty)
    QString rechazar{};                    // recipients matching this pattern are refused
    QString tardar{};                      // a message to these recipients is kept, its reply comes late
    QString cortarEn{};                    // the connection is cut when the client sends this (RCPT, DATA)
};

class ServidorSmtpPrueba {
public:
    explicit ServidorSmtpPrueba(const OpcionesSmtp& opciones = {});
    ~ServidorSmtpPrueba();
    int puerto() const { return puerto_; }
    // The messages received so far, in order: envelope and parsed message.
    QList<QJsonObject> mensajes() const;
    QString carpeta() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QProcess proceso_;
    int puerto_ = 0;
};

// A loopback port where nothing listens.
int PuertoLibre();

// The envelope recipients of the messages, in order.
QStringList Destinatarios(const QList<QJsonObject>& recibidos);
// A loopback port that takes connections (the system accepts them) where
// nobody ever answers: a server that never greets.
class ServidorMudo {
public:
    ServidorMudo();
    ~ServidorMudo();
    ServidorMudo(const ServidorMudo&) = delete;
    ServidorMudo& operator=(const ServidorMudo&) = delete;
    int puerto() const { return puerto_; }

private:
    int socket_ = -1;
    int puerto_ = 0;
};

}  // namespace kvtest
