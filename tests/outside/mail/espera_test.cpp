// The mail component when the server answers the whole message too late.
#include "outside/mail/pyemail.h"
#include "servidor_prueba.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using kv::FalloCorreo;
using kv::PyEmail;
using kvtest::ServidorSmtpPrueba;

namespace {

// A short wait for each reply of the server, for one test.
class EsperaCorta {
public:
    EsperaCorta() { qputenv("KV_SMTP_TIMEOUT", "1"); }
    ~EsperaCorta() { qunsetenv("KV_SMTP_TIMEOUT"); }
};

bool EnviarA(PyEmail& mail, const QString& para) {
    mail.Crear();
    mail.Remitente(QStringLiteral("ventas@example.com"));
    mail.AgregarDestinatario(para);
    mail.Motivo(QStringLiteral("Factura"));
    mail.MensajeTexto(QStringLiteral("Adjunto la factura."));
    return mail.Enviar();
}

}  // namespace

// The server kept the message but its answer came after the wait: the
// failure says that the delivery is unknown (not that there was no
// connection), and the next message goes on a connection of its own, whose
// replies are its own.
TEST(PyEmailEspera, NoAnswerAfterTheMessageIsDeliveryUnknownAndTheNextMessageConnectsAgain) {
    EsperaCorta espera;
    ServidorSmtpPrueba servidor({.tardar = QStringLiteral("^lento@")});
    PyEmail mail;
    ASSERT_TRUE(mail.Conectar(QStringLiteral("127.0.0.1"), QString(), QString(), servidor.puerto()))
        << mail.UltimoError().toStdString();

    EXPECT_FALSE(EnviarA(mail, QStringLiteral("lento@example.net")));
    EXPECT_EQ(mail.UltimoFallo(), FalloCorreo::SinRespuesta);
    EXPECT_EQ(mail.NumeroError(), 0);
    EXPECT_TRUE(mail.UltimoError().startsWith(
        QStringLiteral("El servidor SMTP 127.0.0.1:%1 no respondió después del mensaje: no se sabe si el correo "
                       "fue entregado.")
            .arg(servidor.puerto())))
        << mail.UltimoError().toStdString();

    ASSERT_TRUE(EnviarA(mail, QStringLiteral("bien@example.net"))) << mail.UltimoError().toStdString();
    EXPECT_TRUE(EnviarA(mail, QStringLiteral("otro@example.net"))) << mail.UltimoError().toStdString();
    const auto recibidos = servidor.mensajes();
    ASSERT_EQ(recibidos.size(), 3);
    EXPECT_EQ(recibidos[0][QStringLiteral("rcpt_tos")].toArray(), QJsonArray{QStringLiteral("lento@example.net")});
    EXPECT_EQ(recibidos[1][QStringLiteral("rcpt_tos")].toArray(), QJsonArray{QStringLiteral("bien@example.net")});
    EXPECT_EQ(recibidos[2][QStringLiteral("rcpt_tos")].toArray(), QJsonArray{QStringLiteral("otro@example.net")});
    // The late connection is left; the one after it is shared again.
    EXPECT_NE(recibidos[1][QStringLiteral("peer")], recibidos[0][QStringLiteral("peer")]);
    EXPECT_EQ(recibidos[2][QStringLiteral("peer")], recibidos[1][QStringLiteral("peer")]);
    EXPECT_EQ(mail.ConexionesAbiertas(), 2);
}
