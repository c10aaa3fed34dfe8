// The mail component against a real SMTP server on loopback.
#include "outside/mail/pyemail.h"
#include "servidor_prueba.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kv::FalloCorreo;
using kv::PyEmail;
using kv::SeguridadSmtp;
using kvtest::OpcionesSmtp;
using kvtest::ServidorSmtpPrueba;

namespace {

// A non-ASCII subject, so the tests can check that the server decodes it back exactly.
const QString kAsunto = QStringLiteral("Envío de reporte ñandú");

// Reads a JSON value as a string. A missing or non-string value gives an empty string.
QString Q(const QJsonValue& v) { return v.toString(); }

// The CA bundle that verifies the test certificate, for one test.
class ConCa {
public:
    // Points KV_SMTP_CA_FILE at the test certificate so that the test server's TLS is verified.
    // With false the variable is removed and the certificate is not trusted. The destructor always
    // removes it, so it cannot carry over into another test.
    explicit ConCa(bool activo = true) {
        if (activo) qputenv("KV_SMTP_CA_FILE", kvtest::CertificadoPrueba().cert.toLocal8Bit());
        else qunsetenv("KV_SMTP_CA_FILE");
    }
    ~ConCa() { qunsetenv("KV_SMTP_CA_FILE"); }
};

// A random password means a check that an error text lacks the password cannot pass by chance.
QString ClaveAlAzar() { return QStringLiteral("Clave-%1").arg(QRandomGenerator::global()->generate64(), 0, 16); }

// Looks for a part in the server's parsed message by content type. Whether the part is an
// attachment must also match adjunto, so an HTML body is not confused with an HTML attachment. If
// nothing matches it returns an empty object, whose fields read as empty.
QJsonObject Parte(const QJsonObject& mensaje, const QString& tipo, bool adjunto = false) {
    for (const QJsonValue& p : mensaje[QStringLiteral("message")][QStringLiteral("parts")].toArray()) {
        const QJsonObject o = p.toObject();
        if (Q(o[QStringLiteral("content_type")]) == tipo &&
            (Q(o[QStringLiteral("disposition")]) == QLatin1String("attachment")) == adjunto)
            return o;
    }
    return {};
}

// A simple message to one recipient.
bool EnviarSimple(PyEmail& mail, const QString& para, const QString& asunto = kAsunto) {
    mail.Crear();
    mail.Remitente(QStringLiteral("ventas@example.com"));
    mail.ResponderA(QStringLiteral("ventas@example.com"));
    // Returns before Enviar when the recipient is refused, so a bad address sends nothing.
    if (!mail.AgregarDestinatario(para)) return false;
    mail.Motivo(asunto);
    mail.MensajeTexto(QStringLiteral("Hola"));
    return mail.Enviar();
}

// The hex SHA-256 of the bytes, to compare with the hash the test server reports for an
// attachment.
QString Hex(const QByteArray& b) {
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

}  // namespace

TEST(PyEmail, SendsTextHtmlAndAttachmentsWithSpanishNames) {
    ServidorSmtpPrueba servidor;
    QTemporaryDir dir;
    QByteArray pdf("%PDF-1.4\n");
    for (int i = 0; i < 5000; ++i) pdf += char(i * 7 % 256);
    const QString nombrePdf = QStringLiteral("Envío ñandú.pdf");
    const QString nombreLargo =
        QStringLiteral("Control de Quevandil por Proveedor — período de año completo ñandú.xlsx");
    {
        QFile f(dir.filePath(nombrePdf));
        f.open(QIODevice::WriteOnly);
        f.write(pdf);
    }
    {
        QFile f(dir.filePath(nombreLargo));
        f.open(QIODevice::WriteOnly);
        f.write("PK\x03\x04 hoja");
    }

    // Lines that start with a dot, and a line with only a dot, must survive SMTP's end-of-data
    // marker. The 200 ñ form a line longer than the mail line limit.
    const QString texto = QStringLiteral("Estimado cliente:\n.Línea con punto inicial\n.\nAdiós ") +
                          QString(200, QChar(0xF1));  // a line longer than any mail line
    const QString html = QStringLiteral("<p>Estimado <b>cliente</b>: envío adjunto.</p>");

    PyEmail mail;
    ASSERT_TRUE(mail.Conectar(QStringLiteral("127.0.0.1"), QString(), QString(), servidor.puerto()))
        << mail.UltimoError().toStdString();
    ASSERT_TRUE(mail.Crear());
    mail.Remitente(QStringLiteral("Quevandil Ñandú <ventas@example.com>"));
    mail.ResponderA(QStringLiteral("respuestas@example.com"));
    ASSERT_TRUE(mail.AgregarDestinatario(QStringLiteral("cliente@example.net")));
    ASSERT_TRUE(mail.AgregarDestinatario(QStringLiteral("José Pérez <jose@example.org>")));
    mail.Motivo(kAsunto);
    mail.MensajeTexto(texto);
    mail.MensajeHTML(html);
    ASSERT_TRUE(mail.Adjuntar(dir.filePath(nombrePdf)));
    ASSERT_TRUE(mail.Adjuntar(dir.filePath(nombreLargo)));
    ASSERT_TRUE(mail.Enviar()) << mail.UltimoError().toStdString();

    const auto recibidos = servidor.mensajes();
    ASSERT_EQ(recibidos.size(), 1);
    const QJsonObject r = recibidos[0];
    const QJsonObject m = r[QStringLiteral("message")].toObject();
    EXPECT_EQ(Q(r[QStringLiteral("mail_from")]), QStringLiteral("ventas@example.com"));
    EXPECT_EQ(r[QStringLiteral("rcpt_tos")].toArray(),
              QJsonArray({QStringLiteral("cliente@example.net"), QStringLiteral("jose@example.org")}));
    // No TLS here, because the default test server offers none and no login is given.
    EXPECT_FALSE(r[QStringLiteral("tls")].toBool());
    EXPECT_EQ(Q(m[QStringLiteral("subject")]), kAsunto);
    EXPECT_EQ(Q(m[QStringLiteral("from")]), QStringLiteral("Quevandil Ñandú <ventas@example.com>"));
    EXPECT_EQ(Q(m[QStringLiteral("reply_to")]), QStringLiteral("respuestas@example.com"));
    EXPECT_EQ(Q(m[QStringLiteral("to")]), QStringLiteral("cliente@example.net, José Pérez <jose@example.org>"));
    EXPECT_FALSE(Q(m[QStringLiteral("date")]).isEmpty());
    EXPECT_TRUE(Q(m[QStringLiteral("message_id")]).endsWith(QLatin1String("@example.com>")));
    // An empty defects list means the server's parser found nothing malformed in the message.
    EXPECT_TRUE(m[QStringLiteral("defects")].toArray().isEmpty()) << QJsonDocument(m).toJson().toStdString();

    const QJsonObject partes0 = m[QStringLiteral("parts")].toArray()[0].toObject();
    EXPECT_EQ(Q(partes0[QStringLiteral("content_type")]), QStringLiteral("multipart/mixed"));
    QString recibido = Q(Parte(r, QStringLiteral("text/plain"))[QStringLiteral("text")]);
    // The received text comes back with CRLF line ends, so it is converted to LF before comparing
    // it with the input.
    EXPECT_EQ(recibido.replace(QLatin1String("\r\n"), QLatin1String("\n")), texto);
    EXPECT_EQ(Q(Parte(r, QStringLiteral("text/html"))[QStringLiteral("text")]), html);

    const QJsonObject adjPdf = Parte(r, QStringLiteral("application/pdf"), true);
    EXPECT_EQ(Q(adjPdf[QStringLiteral("filename")]), nombrePdf);
    EXPECT_EQ(Q(adjPdf[QStringLiteral("sha256")]), Hex(pdf));
    const QJsonObject adjXlsx =
        Parte(r, QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"), true);
    EXPECT_EQ(Q(adjXlsx[QStringLiteral("filename")]), nombreLargo);
}

// tlsServidor is the server's mode: "starttls", "implicit" or "none". confiarCertificado decides
// whether ConCa installs the CA file. The esperado field says which failure, if any, the case
// should end with.
struct CasoSeguridad {
    const char* nombre;
    const char* tlsServidor;
    SeguridadSmtp modo;
    bool confiarCertificado;
    FalloCorreo esperado;  // Ninguno: sent over TLS
};

void PrintTo(const CasoSeguridad& c, std::ostream* os) { *os << c.nombre; }

class Seguridad : public ::testing::TestWithParam<CasoSeguridad> {};

TEST_P(Seguridad, ChoosesAndVerifiesTls) {
    const CasoSeguridad& c = GetParam();
    ServidorSmtpPrueba servidor({.tls = QString::fromLatin1(c.tlsServidor)});
    ConCa ca(c.confiarCertificado);
    PyEmail mail;
    mail.Seguridad(c.modo);
    // EnviarSimple runs only if Conectar succeeded. On a refused security case nothing reaches the
    // server, and the error names the secure connection.
    const bool ok = mail.Conectar(QStringLiteral("127.0.0.1"), QString(), QString(), servidor.puerto()) &&
                    EnviarSimple(mail, QStringLiteral("cliente@example.net"));
    EXPECT_EQ(mail.UltimoFallo(), c.esperado) << mail.UltimoError().toStdString();
    if (c.esperado == FalloCorreo::Ninguno) {
        ASSERT_TRUE(ok);
        ASSERT_EQ(servidor.mensajes().size(), 1);
        EXPECT_TRUE(servidor.mensajes()[0][QStringLiteral("tls")].toBool());
        EXPECT_EQ(Q(servidor.mensajes()[0][QStringLiteral("message")][QStringLiteral("subject")]), kAsunto);
    } else {
        EXPECT_FALSE(ok);
        EXPECT_TRUE(servidor.mensajes().isEmpty());
        EXPECT_TRUE(mail.UltimoError().contains(QStringLiteral("conexión segura")));
    }
}

// The last argument names each case after its nombre field.
INSTANTIATE_TEST_SUITE_P(
    PyEmail, Seguridad,
    ::testing::Values(
        CasoSeguridad{"StartTlsWhenOffered", "starttls", SeguridadSmtp::SegunPuerto, true, FalloCorreo::Ninguno},
        CasoSeguridad{"StartTlsRequired", "starttls", SeguridadSmtp::StartTlsObligatorio, true, FalloCorreo::Ninguno},
        CasoSeguridad{"ImplicitTls", "implicit", SeguridadSmtp::TlsImplicito, true, FalloCorreo::Ninguno},
        CasoSeguridad{"StartTlsRequiredNotOffered", "none", SeguridadSmtp::StartTlsObligatorio, true,
                      FalloCorreo::Seguridad},
        CasoSeguridad{"UntrustedCertificate", "starttls", SeguridadSmtp::SegunPuerto, false, FalloCorreo::Seguridad},
        CasoSeguridad{"UntrustedCertificateImplicit", "implicit", SeguridadSmtp::TlsImplicito, false,
                      FalloCorreo::Seguridad}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Port 465 means implicit TLS and 587 means STARTTLS is required. Any other port uses STARTTLS
// only when the server offers it.
TEST(PyEmail, SecurityFollowsThePort) {
    EXPECT_EQ(kv::SeguridadPorPuerto(465), SeguridadSmtp::TlsImplicito);
    EXPECT_EQ(kv::SeguridadPorPuerto(587), SeguridadSmtp::StartTlsObligatorio);
    EXPECT_EQ(kv::SeguridadPorPuerto(25), SeguridadSmtp::StartTlsSiSeOfrece);
    EXPECT_EQ(kv::SeguridadPorPuerto(2525), SeguridadSmtp::StartTlsSiSeOfrece);
}

// The parameter is the AUTH mechanism that the test server offers.
class Autenticacion : public ::testing::TestWithParam<const char*> {};

TEST_P(Autenticacion, LogsInWithTheMechanismOffered) {
    const QString clave = ClaveAlAzar();
    ServidorSmtpPrueba servidor({.tls = QStringLiteral("starttls"),
                                 .usuario = QStringLiteral("ventas@example.com"),
                                 .password = clave,
                                 .mecanismo = QString::fromLatin1(GetParam())});
    ConCa ca;
    PyEmail mail;
    ASSERT_TRUE(
        mail.Conectar(QStringLiteral("127.0.0.1"), QStringLiteral("ventas@example.com"), clave, servidor.puerto()))
        << mail.UltimoError().toStdString();
    ASSERT_TRUE(EnviarSimple(mail, QStringLiteral("cliente@example.net"))) << mail.UltimoError().toStdString();
    ASSERT_EQ(servidor.mensajes().size(), 1);
    EXPECT_EQ(Q(servidor.mensajes()[0][QStringLiteral("login")]), QStringLiteral("ventas@example.com"));
}

INSTANTIATE_TEST_SUITE_P(PyEmail, Autenticacion, ::testing::Values("PLAIN", "LOGIN"));

// The refusal keeps the server's 535 code in the message. It contains neither the wrong password
// nor its base64 form.
TEST(PyEmail, RefusedLoginIsReportedWithoutThePassword) {
    const QString clave = ClaveAlAzar();
    ServidorSmtpPrueba servidor(
        {.tls = QStringLiteral("starttls"), .usuario = QStringLiteral("ventas@example.com"), .password = clave});
    ConCa ca;
    PyEmail mail;
    const QString mala = clave + QStringLiteral("x");
    EXPECT_FALSE(
        mail.Conectar(QStringLiteral("127.0.0.1"), QStringLiteral("ventas@example.com"), mala, servidor.puerto()));
    EXPECT_EQ(mail.UltimoFallo(), FalloCorreo::LoginRechazado);
    EXPECT_EQ(mail.NumeroError(), -2147220975L);
    EXPECT_TRUE(mail.UltimoError().contains(QStringLiteral("rechazó el usuario o la contraseña")))
        << mail.UltimoError().toStdString();
    EXPECT_TRUE(mail.UltimoError().contains(QStringLiteral("535"))) << mail.UltimoError().toStdString();
    EXPECT_FALSE(mail.UltimoError().contains(mala));
    EXPECT_FALSE(mail.UltimoError().contains(QString::fromLatin1(mala.toUtf8().toBase64())));
    // Nothing can be sent after a refused login.
    EXPECT_FALSE(EnviarSimple(mail, QStringLiteral("cliente@example.net")));
    EXPECT_TRUE(servidor.mensajes().isEmpty());
}

// The login never travels in clear: a server that offers no STARTTLS gets
// no AUTH (and a clear message); a relay without login still goes.
TEST(PyEmail, NoLoginOverAPlainConnection) {
    const QString clave = ClaveAlAzar();
    ServidorSmtpPrueba servidor({.usuario = QStringLiteral("ventas@example.com"), .password = clave});
    // The account has a user and password, but the server offers no STARTTLS. So Conectar fails
    // with Seguridad before any login, and the message says the password would go unencrypted.
    for (SeguridadSmtp modo : {SeguridadSmtp::SegunPuerto, SeguridadSmtp::StartTlsSiSeOfrece}) {
        PyEmail mail;
        mail.Seguridad(modo);  // port 25's: STARTTLS when the server offers it
        EXPECT_FALSE(
            mail.Conectar(QStringLiteral("127.0.0.1"), QStringLiteral("ventas@example.com"), clave, servidor.puerto()));
        EXPECT_EQ(mail.UltimoFallo(), FalloCorreo::Seguridad);
        EXPECT_TRUE(mail.UltimoError().contains(QStringLiteral("no ofrece una conexión segura (STARTTLS)")))
            << mail.UltimoError().toStdString();
        EXPECT_TRUE(mail.UltimoError().contains(QStringLiteral("sin cifrar")));
        EXPECT_FALSE(mail.UltimoError().contains(clave));
        EXPECT_FALSE(EnviarSimple(mail, QStringLiteral("cliente@example.net")));
    }
    EXPECT_TRUE(servidor.mensajes().isEmpty());

    // A relay without login takes the mail in plain text, also from an
    // account that names a user but has no password to send.
    ServidorSmtpPrueba relay;
    // An empty user, and a user with no password, must both connect and send without any AUTH.
    for (const QString& usuario : {QString(), QStringLiteral("ventas@example.com")}) {
        PyEmail mail;
        ASSERT_TRUE(mail.Conectar(QStringLiteral("127.0.0.1"), usuario, QString(), relay.puerto()))
            << usuario.toStdString() << ": " << mail.UltimoError().toStdString();
        ASSERT_TRUE(EnviarSimple(mail, QStringLiteral("cliente@example.net"))) << mail.UltimoError().toStdString();
    }
    ASSERT_EQ(relay.mensajes().size(), 2);
    for (const QJsonObject& m : relay.mensajes()) {
        EXPECT_FALSE(m[QStringLiteral("tls")].toBool());
        EXPECT_TRUE(m[QStringLiteral("login")].toString().isEmpty());
    }
}

TEST(PyEmail, RefusedRecipientFailsThatMessageOnly) {
    // The server refuses at RCPT any recipient that matches the pattern, with code 550. Only the
    // later message must be delivered.
    ServidorSmtpPrueba servidor({.rechazar = QStringLiteral("^rechazado@")});
    PyEmail mail;
    ASSERT_TRUE(mail.Conectar(QStringLiteral("127.0.0.1"), QString(), QString(), servidor.puerto()));
    EXPECT_FALSE(EnviarSimple(mail, QStringLiteral("rechazado@example.net")));
    EXPECT_EQ(mail.UltimoFallo(), FalloCorreo::DestinatarioRechazado);
    EXPECT_TRUE(mail.UltimoError().contains(QStringLiteral("rechazó el destinatario rechazado@example.net")))
        << mail.UltimoError().toStdString();
    EXPECT_TRUE(mail.UltimoError().contains(QStringLiteral("550"))) << mail.UltimoError().toStdString();
    // The next message of the same component still goes.
    EXPECT_TRUE(EnviarSimple(mail, QStringLiteral("cliente@example.net"))) << mail.UltimoError().toStdString();
    ASSERT_EQ(servidor.mensajes().size(), 1);
    EXPECT_EQ(servidor.mensajes()[0][QStringLiteral("rcpt_tos")].toArray(),
              QJsonArray({QStringLiteral("cliente@example.net")}));
}

TEST(PyEmail, ServerDownIsNoConnection) {
    PyEmail mail;
    // A port where nothing listens. The Spanish text goes in UltimoError and the library's own
    // text in UltimoDetalle.
    const int puerto = kvtest::PuertoLibre();
    EXPECT_FALSE(mail.Conectar(QStringLiteral("127.0.0.1"), QStringLiteral("u"), QStringLiteral("secreto"), puerto));
    EXPECT_EQ(mail.UltimoFallo(), FalloCorreo::SinConexion);
    EXPECT_EQ(mail.NumeroError(), -2147220973L);
    EXPECT_TRUE(mail.UltimoError().startsWith(
        QStringLiteral("No se pudo conectar con el servidor SMTP 127.0.0.1:%1.").arg(puerto)))
        << mail.UltimoError().toStdString();
    // The library's own words are apart, for the error log.
    EXPECT_FALSE(mail.UltimoError().contains(QStringLiteral("Couldn't"))) << mail.UltimoError().toStdString();
    EXPECT_TRUE(mail.UltimoDetalle().contains(QStringLiteral("Couldn't connect")))
        << mail.UltimoDetalle().toStdString();
}

TEST(PyEmail, MissingAccountDataIsReportedBeforeConnecting) {
    struct Caso {
        QString host;
        int puerto;
    };
    // An empty host, a blank host, port 0, a host with a space, and one with '/' and '@' all fail
    // with DatosFaltantes. No server is started, so the failure comes before any connection.
    for (const Caso& c :
         {Caso{QString(), 25}, Caso{QStringLiteral("  "), 25}, Caso{QStringLiteral("smtp.example.com"), 0},
          Caso{QStringLiteral("smtp example.com"), 25}, Caso{QStringLiteral("a/b@c"), 25}}) {
        PyEmail mail;
        EXPECT_FALSE(mail.Conectar(c.host, QString(), QString(), c.puerto)) << c.host.toStdString();
        EXPECT_EQ(mail.UltimoFallo(), FalloCorreo::DatosFaltantes) << c.host.toStdString();
        EXPECT_EQ(mail.NumeroError(), -2147220979L);
    }
}

TEST(PyEmail, SeveralMessagesShareOneConnection) {
    ServidorSmtpPrueba servidor;
    PyEmail mail;
    ASSERT_TRUE(mail.Conectar(QStringLiteral("127.0.0.1"), QString(), QString(), servidor.puerto()));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(EnviarSimple(mail, QStringLiteral("cliente%1@example.net").arg(i), kAsunto + QString::number(i)))
            << mail.UltimoError().toStdString();
    const auto recibidos = servidor.mensajes();
    ASSERT_EQ(recibidos.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Q(recibidos[i][QStringLiteral("message")][QStringLiteral("subject")]), kAsunto + QString::number(i));
        // The same peer for every message shows that one connection carried all three, which
        // ConexionesAbiertas confirms.
        EXPECT_EQ(recibidos[i][QStringLiteral("peer")], recibidos[0][QStringLiteral("peer")]);
    }
    EXPECT_EQ(mail.ConexionesAbiertas(), 1);
}

TEST(PyEmail, MissingAttachmentSendsNothing) {
    ServidorSmtpPrueba servidor;
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("reporte.pdf"));
    {
        QFile f(ruta);
        f.open(QIODevice::WriteOnly);
        f.write("%PDF");
    }
    PyEmail mail;
    ASSERT_TRUE(mail.Conectar(QStringLiteral("127.0.0.1"), QString(), QString(), servidor.puerto()));
    mail.Crear();
    mail.Remitente(QStringLiteral("ventas@example.com"));
    ASSERT_TRUE(mail.AgregarDestinatario(QStringLiteral("cliente@example.net")));
    EXPECT_FALSE(mail.Adjuntar(dir.filePath(QStringLiteral("no-existe.pdf"))));
    EXPECT_EQ(mail.UltimoFallo(), FalloCorreo::AdjuntoFaltante);
    EXPECT_TRUE(mail.UltimoError().contains(QStringLiteral("no-existe.pdf")));
    // An empty path is refused as well.
    EXPECT_FALSE(mail.Adjuntar(QString()));
    // A file attached and then removed before the sending.
    ASSERT_TRUE(mail.Adjuntar(QString(ruta).replace(QLatin1Char('/'), QLatin1Char('\\'))));
    QFile::remove(ruta);
    EXPECT_FALSE(mail.Enviar());
    EXPECT_EQ(mail.UltimoFallo(), FalloCorreo::AdjuntoFaltante);
    EXPECT_TRUE(mail.UltimoError().contains(QStringLiteral("reporte.pdf"))) << mail.UltimoError().toStdString();
    EXPECT_TRUE(servidor.mensajes().isEmpty());
}

TEST(PyEmail, RefusesTextsThatAreNoAddress) {
    PyEmail mail;
    mail.Crear();
    // Refused texts: an empty or blank text, no '@', a space in the local part, a CRLF with an
    // extra header, text after the bracket, and two addresses joined by ';'.
    for (const QString& t : {QString(), QStringLiteral("  "), QStringLiteral("cliente"), QStringLiteral("a b@c.com"),
                             QStringLiteral("a@b.com\r\nBcc: otro@c.com"), QStringLiteral("Nombre <a@b.com> x"),
                             QStringLiteral("a@b.com;c@d.com")}) {
        EXPECT_FALSE(mail.AgregarDestinatario(t)) << t.toStdString();
        EXPECT_EQ(mail.UltimoFallo(), FalloCorreo::DatosFaltantes);
    }
    // Surrounding blanks are trimmed, and a quoted display name with a comma is accepted.
    EXPECT_TRUE(mail.AgregarDestinatario(QStringLiteral(" cliente@example.net ")));
    EXPECT_TRUE(mail.AgregarDestinatario(QStringLiteral("\"Pérez, José\" <jose@example.org>")));
}

TEST(PyEmail, SendingNeedsSenderRecipientAndConnection) {
    ServidorSmtpPrueba servidor;
    // Without Conectar the send fails as missing data, not as a connection error.
    PyEmail sinConectar;
    EXPECT_FALSE(EnviarSimple(sinConectar, QStringLiteral("cliente@example.net")));
    EXPECT_EQ(sinConectar.UltimoFallo(), FalloCorreo::DatosFaltantes);

    PyEmail mail;
    ASSERT_TRUE(mail.Conectar(QStringLiteral("127.0.0.1"), QString(), QString(), servidor.puerto()));
    mail.Crear();
    ASSERT_TRUE(mail.AgregarDestinatario(QStringLiteral("cliente@example.net")));
    EXPECT_FALSE(mail.Enviar());
    EXPECT_EQ(mail.UltimoFallo(), FalloCorreo::DatosFaltantes);
    // Crear drops the recipient added earlier, so this message has a sender but no recipient and
    // must fail too.
    mail.Crear();
    mail.Remitente(QStringLiteral("ventas@example.com"));
    EXPECT_FALSE(mail.Enviar());
    EXPECT_EQ(mail.UltimoFallo(), FalloCorreo::DatosFaltantes);
    EXPECT_TRUE(servidor.mensajes().isEmpty());
}

TEST(PyEmail, ReconnectsAfterDisconnecting) {
    ServidorSmtpPrueba servidor;
    PyEmail mail;
    ASSERT_TRUE(mail.Conectar(QStringLiteral("127.0.0.1"), QString(), QString(), servidor.puerto()));
    ASSERT_TRUE(EnviarSimple(mail, QStringLiteral("uno@example.net")));
    mail.Desconectar();
    // After Desconectar, Enviar connects again with the stored account data. The different peers
    // show it is a new connection.
    ASSERT_TRUE(EnviarSimple(mail, QStringLiteral("dos@example.net"))) << mail.UltimoError().toStdString();
    ASSERT_EQ(servidor.mensajes().size(), 2);
    EXPECT_NE(servidor.mensajes()[0][QStringLiteral("peer")], servidor.mensajes()[1][QStringLiteral("peer")]);
}

TEST(PyEmail, CreatedForTheWindow) {
    // The factory must give a component on which Crear works without any connection.
    auto mail = kv::CrearPyEmail();
    ASSERT_NE(mail, nullptr);
    EXPECT_TRUE(mail->Crear());
}
