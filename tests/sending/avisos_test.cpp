// One sending, one account of it: the window with real keys against a
// loopback relay that refuses, answers late or is down. The boxes and the
// timed notices are read in the order the operator sees them.
#include "entorno.h"

#include "report_window/aviso.h"
#include "servidor_prueba.h"
#include "startup/errores.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>

using namespace kv;

namespace {

const QString kCuenta = QStringLiteral("ventas@kestrova.example");

QString LogErrores(const kvtest::ProgramFolder& pf) {
    return kvtest::ReadText(pf.tempDir() + QStringLiteral("KVERR.LOG"));
}

// The demo user's account on a plain loopback relay (a user without a
// password: no login), and what the
// operator is shown, in order: "Aviso: ..." for a timed notice, the box's
// text for a box.
struct Avisos : ConVentana {
    std::unique_ptr<kvtest::ServidorSmtpPrueba> smtp;
    QStringList vistos;
    std::vector<ui::ShownBox> cajas;

    void Relevo(const kvtest::OpcionesSmtp& o) {
        smtp = std::make_unique<kvtest::ServidorSmtpPrueba>(o);
        ASSERT_GT(smtp->puerto(), 0);
        Ajustar(QStringLiteral("PuertoSmtpOtro"), QString::number(smtp->puerto()));
        Sql(QStringLiteral("UPDATE ta_usuarios SET eMail_Server='Otro', email_usuario='%1', email_Password='', "
                           "email_ServerOtro='127.0.0.1', email_De='%1' WHERE Nombre='demo'")
                .arg(kCuenta));
        ui::testing::SetDialogHandler([this](QDialog& d) {
            if (auto* aviso = qobject_cast<FrmMsgBox*>(&d)) vistos << QStringLiteral("Aviso: ") + aviso->Mensaje;
            return int(QDialog::Accepted);
        });
        ui::testing::SetBoxHandler([this](const ui::ShownBox& b) {
            vistos << b.prompt;
            cajas.push_back(b);
            return int(ui::vbOK);
        });
    }
    void TearDown() override {
        qunsetenv("KV_SMTP_TIMEOUT");
        ConVentana::TearDown();
    }
    // The window on the screen, the fields typed, F2 pressed.
    FrmEnviar& Enviar(const QString& para) {
        FrmEnviar& f = frmEnviar();
        f.MostrarAntes = true;
        const QString pdf = Archivo(pf.tempDir() + QStringLiteral("factura.pdf"));
        f.show();
        QApplication::processEvents();
        f.SetTexto(QStringLiteral("Para"), para);
        f.SetTexto(QStringLiteral("Asunto"), QStringLiteral("Factura"));
        f.SetTexto(QStringLiteral("Mensaje"), QStringLiteral("Adjunto la factura."));
        f.txtAttach->setText(pdf);
        QTest::keyClick(f.txtfields()[1], Qt::Key_F2);
        return f;
    }
    QStringList Destinos() const {
        QStringList d;
        for (const QJsonObject& m : smtp->mensajes())
            for (const QJsonValue& v : m[QStringLiteral("rcpt_tos")].toArray()) d << v.toString();
        return d;
    }
};

const QString kEnviado = QStringLiteral("Aviso: Mensaje Enviado correctamente");

}  // namespace

// Three typed recipients, the second refused: the notices of the two that
// went stay, the refused one is told as refused, and the last word names who
// got the message and who did not. Every failure box has one title and icon,
// and each reaches the error log.
TEST_F(Avisos, ARefusedRecipientIsToldAsRefusedAndTheLastWordIsTheFailure) {
    kvtest::OpcionesSmtp o;
    o.rechazar = QStringLiteral("^rechazado@");
    Relevo(o);
    FrmEnviar& f = Enviar(QStringLiteral("uno@x.example;rechazado@x.example;tres@x.example"));

    EXPECT_EQ(Destinos(), (QStringList{QStringLiteral("uno@x.example"), QStringLiteral("tres@x.example")}));
    ASSERT_EQ(vistos.size(), 4) << vistos.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(vistos[0], kEnviado);
    EXPECT_TRUE(vistos[1].startsWith(QStringLiteral(
        "El envío del Email falló por las posibles razones:: \r\nEl servidor de correo rechazó la dirección "
        "rechazado@x.example: el correo no se envió a ese destinatario\r\n")))
        << vistos[1].toStdString();
    EXPECT_TRUE(vistos[1].contains(QStringLiteral("550 5.1.1"))) << vistos[1].toStdString();
    EXPECT_FALSE(vistos[1].contains(QStringLiteral("verifique la configuracion de la cuenta")));
    EXPECT_EQ(vistos[2], kEnviado);
    EXPECT_EQ(vistos[3], QStringLiteral("El mensaje no llegó a todos los destinatarios.\r\n"
                                        "Enviado a: uno@x.example, tres@x.example\r\n"
                                        "No enviado a: rechazado@x.example (dirección rechazada por el servidor)"));
    ASSERT_EQ(cajas.size(), 2u);
    for (const ui::ShownBox& b : cajas) {
        EXPECT_EQ(b.title, QStringLiteral("Aviso al operador"));
        EXPECT_EQ(b.style, ui::vbCritical | ui::vbOKOnly);
    }

    // The log rows: one a recipient; the window keeps the one who did not get it.
    RecordsetPtr rs = Log();
    ASSERT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(rs->Text(QStringLiteral("Status")), QStringLiteral("OK"));
    rs->MoveNext();
    EXPECT_EQ(rs->Text(QStringLiteral("Para")), QStringLiteral("rechazado@x.example"));
    EXPECT_TRUE(rs->Text(QStringLiteral("Status"))
                    .startsWith(QStringLiteral("El servidor de correo rechazó la dirección rechazado@x.example")))
        << rs->Text(QStringLiteral("Status")).toStdString();
    rs->MoveNext();
    EXPECT_EQ(rs->Text(QStringLiteral("Status")), QStringLiteral("OK"));
    EXPECT_EQ(f.Texto(QStringLiteral("Para")), QStringLiteral("rechazado@x.example"));
    EXPECT_TRUE(f.isVisible());

    const QString log = LogErrores(pf);
    EXPECT_EQ(log.count(QStringLiteral("El servidor de correo rechazó la dirección rechazado@x.example")), 1)
        << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("El mensaje no llegó a todos los destinatarios.")), 1) << log.toStdString();
}

// A relay that is down, or that takes the connection and never greets: one
// box, each recipient its own row, one line in the error log; "Para" stays as
// typed, for another try.
class SinRelevo : public Avisos, public ::testing::WithParamInterface<bool> {};

TEST_P(SinRelevo, EachRecipientItsOwnRow) {
    const bool mudo = GetParam();
    qputenv("KV_SMTP_TIMEOUT", "1");
    kvtest::ServidorMudo servidorMudo;
    Relevo({});
    Ajustar(QStringLiteral("PuertoSmtpOtro"), QString::number(mudo ? servidorMudo.puerto() : kvtest::PuertoLibre()));
    FrmEnviar& f = Enviar(QStringLiteral("uno@x.example;;dos@x.example"));

    ASSERT_EQ(cajas.size(), 1u) << vistos.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(cajas[0].prompt.startsWith(QStringLiteral("No se ha podido conectar con el server SMTP")));
    EXPECT_EQ(cajas[0].title, QStringLiteral("Aviso al operador"));
    RecordsetPtr rs = Log();
    ASSERT_EQ(rs->RecordCount(), 2);
    for (const QString& para : {QStringLiteral("uno@x.example"), QStringLiteral("dos@x.example")}) {
        EXPECT_EQ(rs->Text(QStringLiteral("Para")), para);
        // What happened: nobody took the connection, or the server never answered.
        EXPECT_TRUE(rs->Text(QStringLiteral("Status"))
                        .contains(mudo ? QStringLiteral("no respondió a tiempo")
                                       : QStringLiteral("No se pudo conectar con el servidor")))
            << rs->Text(QStringLiteral("Status")).toStdString();
        rs->MoveNext();
    }
    EXPECT_EQ(f.Texto(QStringLiteral("Para")), QStringLiteral("uno@x.example;;dos@x.example"));
    EXPECT_EQ(LogErrores(pf).count(QStringLiteral("No se ha podido conectar con el server SMTP")), 1)
        << LogErrores(pf).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Avisos, SinRelevo, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "NeverGreets" : "Down");
                         });

// The relay keeps the first message but answers it late: that row says the
// delivery is unknown, and the next recipient's mail goes on a connection of
// its own and is logged as sent.
TEST_F(Avisos, AnAnswerThatComesTooLateIsDeliveryUnknown) {
    qputenv("KV_SMTP_TIMEOUT", "1");
    kvtest::OpcionesSmtp o;
    o.tardar = QStringLiteral("^lento@");
    Relevo(o);
    Enviar(QStringLiteral("lento@x.example;dos@x.example"));

    EXPECT_EQ(Destinos(), (QStringList{QStringLiteral("lento@x.example"), QStringLiteral("dos@x.example")}));
    RecordsetPtr rs = Log();
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->Text(QStringLiteral("Para")), QStringLiteral("lento@x.example"));
    EXPECT_TRUE(rs->Text(QStringLiteral("Status"))
                    .startsWith(QStringLiteral("El servidor de correo no respondió después del mensaje a "
                                               "lento@x.example: no se sabe si el correo fue entregado")))
        << rs->Text(QStringLiteral("Status")).toStdString();
    rs->MoveNext();
    EXPECT_EQ(rs->Text(QStringLiteral("Para")), QStringLiteral("dos@x.example"));
    EXPECT_EQ(rs->Text(QStringLiteral("Status")), QStringLiteral("OK"));
    ASSERT_FALSE(cajas.empty());
    EXPECT_TRUE(cajas.back().prompt.endsWith(
        QStringLiteral("No enviado a: lento@x.example (el servidor no respondió después del mensaje: no se sabe "
                       "si llegó)")))
        << cajas.back().prompt.toStdString();
}
