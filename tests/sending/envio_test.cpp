// The "MENSAJE" road end to end: the report goes by mail to a real SMTP
// server, or as a WhatsApp link to a copy uploaded to a real FTP server.
#include "entorno.h"

#include "ftp/rizadu.h"
#include "report_window/aviso.h"
#include "servidor_ftp.h"
#include "servidor_prueba.h"
#include "startup/errores.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

using namespace kv;

namespace {

// The same login and password go into the demo user's row in ta_usuarios and into the test
// server's options, so the login succeeds. kClave is also what the failure tests search for in
// every message and log.
const QString kLogin = QStringLiteral("ana@kestrova.example");
const QString kClave = QStringLiteral("Cl4ve/Smtp");

// Returns an empty string for any JSON value that is not a string, so a missing field compares
// unequal to what a test expects.
QString Q(const QJsonValue& v) { return v.toString(); }

// Hex SHA-256 of the file's content, compared against the "sha256" that the test SMTP server
// reports for each attachment it receives.
QString Sha(const QString& ruta) {
    QFile f(ruta);
    f.open(QIODevice::ReadOnly);
    return QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
}

// Reads KVERR.LOG from the temporary folder, so tests can check that no password was written into
// it.
QString LogErrores(const kvtest::ProgramFolder& pf) {
    QFile f(pf.tempDir() + QStringLiteral("KVERR.LOG"));
    f.open(QIODevice::ReadOnly);
    return QString::fromLatin1(f.readAll());
}

// Calls back for every window shown while it lives.
class AlMostrarse : public QObject {
public:
    // The filter sits on the whole application, so it sees Show events for every window until this
    // object is destroyed.
    explicit AlMostrarse(std::function<void(QWidget&)> f) : f_(std::move(f)) { qApp->installEventFilter(this); }
    ~AlMostrarse() override { qApp->removeEventFilter(this); }
    // Always returns false, so every event still reaches its target; the callback runs only for
    // widgets that are top-level windows.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
            f_(*static_cast<QWidget*>(o));
        return false;
    }

private:
    std::function<void(QWidget&)> f_;
};

// The demo user's own account on the loopback SMTP server.
template <class Base>
struct ConCorreo : Base {
    // Created by Servidor rather than SetUp, so each test can choose the server's options before
    // it starts.
    std::unique_ptr<kvtest::ServidorSmtpPrueba> smtp;
    void Servidor(const kvtest::OpcionesSmtp& o) {
        // Points the client at the test certificate for the TLS handshake. TearDown removes the
        // variable so it does not carry over into later tests.
        qputenv("KV_SMTP_CA_FILE", kvtest::CertificadoPrueba().cert.toLocal8Bit());
        smtp = std::make_unique<kvtest::ServidorSmtpPrueba>(o);
        ASSERT_GT(smtp->puerto(), 0);
        this->Ajustar(QStringLiteral("PuertoSmtpOtro"), QString::number(smtp->puerto()));
        this->Sql(QStringLiteral("UPDATE ta_usuarios SET eMail_Server='Otro', email_usuario='%1', email_Password='%2', "
                                 "email_ServerOtro='127.0.0.1', email_De='%1' WHERE Nombre='demo'")
                      .arg(kLogin, kClave));
    }
    void TearDown() override {
        qunsetenv("KV_SMTP_CA_FILE");
        Base::TearDown();
    }
    // STARTTLS with the account's own credentials, which is the setup the tests use for a working
    // server.
    static kvtest::OpcionesSmtp Opciones() {
        kvtest::OpcionesSmtp o;
        o.tls = QStringLiteral("starttls");
        o.usuario = kLogin;
        o.password = kClave;
        return o;
    }
};

using ConReporteYCorreo = ConCorreo<ConReporte>;
using ConCorreoEnVentana = ConCorreo<ConVentana>;

// Clicking MENSAJE on the report opens FrmEnviar as a dialog, and the handler plays the operator.
// Message boxes are counted and accepted, any dialog other than FrmEnviar is rejected, and the
// sending window is filled in and sent with F2.
TEST_F(ConReporteYCorreo, MensajeSendsThePdfToEachRecipient) {
    Servidor(Opciones());
    QString pdf, shaPdf;
    int avisos = 0;
    ui::testing::SetDialogHandler([&](QDialog& d) {
        if (qobject_cast<FrmMsgBox*>(&d)) {
            ++avisos;
            return int(QDialog::Accepted);
        }
        auto* f = qobject_cast<FrmEnviar*>(&d);
        if (!f) return int(QDialog::Rejected);
        f->show();
        QApplication::processEvents();
        pdf = f->txtAttach->text();
        shaPdf = Sha(pdf);  // the temporary PDF goes once the window closes
        EXPECT_EQ(f->Texto(QStringLiteral("De")), kLogin);
        // The empty entry between ";;" and the trailing ";" must be skipped: the server is
        // expected to get exactly two messages.
        f->SetTexto(QStringLiteral("Para"), QStringLiteral("compras@delta.example;;obras@ohiggins.example;"));
        f->SetTexto(QStringLiteral("Mensaje"), QStringLiteral("Adjunto el listado.\r\nSaludos"));
        // F2 in the second field sends the message; the dialog's result is then handed back to the
        // code that opened it.
        QTest::keyClick(f->txtfields()[1], Qt::Key_F2);
        return f->result();
    });
    w->TBarRep1_ButtonClick(QStringLiteral("MENSAJE"));

    const auto recibidos = smtp->mensajes();
    // If the count is wrong, the number of boxes shown is printed to help find the error.
    ASSERT_EQ(recibidos.size(), 2) << ui::testing::Shown().size();
    const QStringList para{QStringLiteral("compras@delta.example"), QStringLiteral("obras@ohiggins.example")};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject& r = recibidos[i];
        // Each message carries exactly one recipient, in the same order as in the Para field.
        EXPECT_EQ(r[QStringLiteral("rcpt_tos")].toArray(), QJsonArray{para[i]});
        EXPECT_EQ(Q(r[QStringLiteral("login")]), kLogin);
        EXPECT_TRUE(r[QStringLiteral("tls")].toBool());
        const QJsonObject m = r[QStringLiteral("message")].toObject();
        EXPECT_EQ(Q(m[QStringLiteral("subject")]), QStringLiteral("Control de Quevandil por Proveedor"));
        EXPECT_EQ(Q(m[QStringLiteral("from")]), kLogin);
        QStringList adjuntos, textos;
        for (const QJsonValue& p : m[QStringLiteral("parts")].toArray()) {
            const QJsonObject o = p.toObject();
            if (Q(o[QStringLiteral("disposition")]) == QLatin1String("attachment")) {
                adjuntos << Q(o[QStringLiteral("filename")]);
                EXPECT_EQ(Q(o[QStringLiteral("content_type")]), QStringLiteral("application/pdf"));
                EXPECT_EQ(Q(o[QStringLiteral("sha256")]), shaPdf);
            } else if (o.contains(QStringLiteral("text"))) {
                textos << Q(o[QStringLiteral("text")]);
            }
        }
        // Exactly one attachment per message, named like the temporary PDF and with the same
        // content hash.
        EXPECT_EQ(adjuntos, QStringList{QFileInfo(pdf).fileName()});
        EXPECT_TRUE(textos.join(QString()).contains(QStringLiteral("Adjunto el listado.")))
            << textos.join("|").toStdString();
    }
    // Two message boxes were accepted during the sending.
    EXPECT_EQ(avisos, 2);
    // Two log rows, and the window closed itself after the sending.
    RecordsetPtr rs = Log();
    ASSERT_EQ(rs->RecordCount(), 2);
    for (int i = 0; i < 2; ++i, rs->MoveNext()) {
        EXPECT_EQ(rs->Text(QStringLiteral("Para")), para[i]);
        EXPECT_EQ(rs->Text(QStringLiteral("Status")), QStringLiteral("OK"));
        EXPECT_EQ(rs->Text(QStringLiteral("adjunto")), pdf);
        EXPECT_EQ(rs->Text(QStringLiteral("CuentaEmail")), kLogin);
    }
    FrmEnviar& f = frmEnviar();
    EXPECT_FALSE(f.Cargado());
    EXPECT_TRUE(f.pSalir);
    // After the sending, the account's address is stored as email_de, and the message text is
    // stored under "UM_" followed by the user and the executable name, with its "\r\n" kept.
    EXPECT_EQ(Trim(Cfg(QStringLiteral("email_de"))), kLogin);
    QString aux;
    Cfg(QStringLiteral("UM_") + Trim(objConexion().Usuario) + NombreEjecutable(), &aux);
    EXPECT_EQ(aux, QStringLiteral("Adjunto el listado.\r\nSaludos"));
}

// One failure scenario. For clave and host an empty string keeps the account's working value; for
// detalle an empty string adds no check, since every string contains it.
struct CasoFallo {
    const char* nombre;
    const char* rechazar;  // recipients refused by the server
    bool servidorCaido;
    const char* clave;  // the account's password ("" the right one)
    const char* para;
    bool adjuntoFaltante;
    const char* mensaje;  // start of the message shown
    const char* estado;   // the log row's Status
    const char* host;     // the account's SMTP host ("" the test server)
    const char* detalle;  // said further on in the message ("" nothing more)
};
// Makes gtest print the case name instead of the struct's raw bytes.
void PrintTo(const CasoFallo& c, std::ostream* os) { *os << c.nombre; }

class FalloCorreo : public ConCorreo<ConVentana>, public ::testing::WithParamInterface<CasoFallo> {};

TEST_P(FalloCorreo, NothingReportedAsSent) {
    const CasoFallo& c = GetParam();
    kvtest::OpcionesSmtp o = Opciones();
    o.rechazar = QString::fromUtf8(c.rechazar);
    Servidor(o);
    // Moves the configured port to a free one after the server has started, so the connection
    // attempt fails.
    if (c.servidorCaido) Ajustar(QStringLiteral("PuertoSmtpOtro"), QString::number(kvtest::PuertoLibre()));
    if (*c.clave)
        Sql(QStringLiteral("UPDATE ta_usuarios SET email_Password='%1' WHERE Nombre='demo'")
                .arg(QString::fromUtf8(c.clave)));
    if (*c.host)
        Sql(QStringLiteral("UPDATE ta_usuarios SET email_ServerOtro='%1' WHERE Nombre='demo'")
                .arg(QString::fromUtf8(c.host)));
    FrmEnviar& f = frmEnviar();
    f.MostrarAntes = true;
    const QString pdf = Archivo(pf.tempDir() + QStringLiteral("listado.pdf"));
    f.txtfields();
    f.SetTexto(QStringLiteral("Para"), QString::fromUtf8(c.para));
    // The second attachment is a name in the temporary folder that no file was ever written to.
    f.txtAttach->setText(c.adjuntoFaltante ? pdf + QStringLiteral(";") + pf.tempDir() + QStringLiteral("falta.pdf")
                                           : pdf);
    Control<QPushButton>(f, "cmdSend")->click();

    // No case delivers anything: in RecipientRefused the only recipient is the refused one.
    EXPECT_TRUE(smtp->mensajes().isEmpty());
    ASSERT_FALSE(ui::testing::Shown().empty());
    // The first box must start with the case's message and contain its detail; the same pair is
    // then checked against the log row.
    EXPECT_TRUE(ui::testing::Shown()[0].prompt.startsWith(QString::fromUtf8(c.mensaje)))
        << ui::testing::Shown()[0].prompt.toStdString();
    EXPECT_TRUE(ui::testing::Shown()[0].prompt.contains(QString::fromUtf8(c.detalle)))
        << ui::testing::Shown()[0].prompt.toStdString();
    RecordsetPtr rs = Log();
    ASSERT_EQ(rs->RecordCount(), 1);
    // The log row says what failed and why (the server's own words).
    EXPECT_TRUE(rs->Text(QStringLiteral("Status")).startsWith(QString::fromUtf8(c.estado)))
        << rs->Text(QStringLiteral("Status")).toStdString();
    EXPECT_TRUE(rs->Text(QStringLiteral("Status")).contains(QString::fromUtf8(c.detalle)))
        << rs->Text(QStringLiteral("Status")).toStdString();
    EXPECT_TRUE(Control<QPushButton>(f, "cmdSend")->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // No password anywhere the operator or the log can see.
    for (const QString& clave : {kClave, QString::fromUtf8(c.clave)}) {
        if (clave.isEmpty()) continue;
        for (const auto& b : ui::testing::Shown()) EXPECT_FALSE(b.prompt.contains(clave));
        EXPECT_FALSE(LogErrores(pf).contains(clave));
        EXPECT_FALSE(rs->Text(QStringLiteral("Status")).contains(clave));
    }
    // Whatever the status says, the window and its buttons stay on the screen.
    f.show();
    QApplication::processEvents();
    // The window has to fit the available screen width; if it does not, the progress label's text
    // is printed, since its content is what varies between cases.
    const QRect pantalla = f.screen()->availableGeometry();
    EXPECT_LE(f.width(), pantalla.width()) << Control<QLabel>(f, "lblProgress")->text().toStdString();
    for (const char* boton : {"cmdSend", "cmdExit", "CmdAbrir"}) {
        const QWidget* b = Control<QWidget>(f, boton);
        // Each button's rectangle, mapped into window coordinates, must lie fully inside the
        // window.
        EXPECT_TRUE(f.rect().contains(QRect(b->mapTo(&f, QPoint(0, 0)), b->size()))) << boton;
    }
}

// In these cases both the box and the log Status begin with the same text.
const char* const kAutenticar =
    "No se ha podido autenticar en el server SMTP con los parametros indicados, verifiquelo y vuelva a intentarlo";
// A server that can't be reached is not a refused login: the message says which.
const char* const kConectar =
    "No se ha podido conectar con el server SMTP, verifique el nombre del servidor, el puerto y la "
    "conexión a internet, y vuelva a intentarlo";
const char* const kAdjuntar =
    "No se ha podido Adjuntar al correo con los parametros indicados, verifiquelo y vuelva a intentarlo";
// RecipientRefused is the one case where the box text is the log text with a prefix in front; its
// detail is the server's 550 reply.
INSTANTIATE_TEST_SUITE_P(
    FrmEnviar, FalloCorreo,
    ::testing::Values(CasoFallo{"ServerDown", "", true, "", "a@x.example", false, kConectar, kConectar, "",
                                "No se pudo conectar con el servidor SMTP 127.0.0.1:"},
                      CasoFallo{"HostUnknown", "", false, "", "a@x.example", false, kConectar, kConectar,
                                "no-existe.invalid", "No se encontró el servidor SMTP \"no-existe.invalid\""},
                      CasoFallo{"LoginRefused", "", false, "OtraClave9", "a@x.example", false, kAutenticar, kAutenticar,
                                "", "rechazó el usuario o la contraseña"},
                      CasoFallo{"RecipientRefused", "rechazado", false, "", "rechazado@x.example", false,
                                "El envío del Email falló por las posibles razones:: \r\nEl servidor de correo "
                                "rechazó la dirección rechazado@x.example",
                                "El servidor de correo rechazó la dirección rechazado@x.example", "",
                                "550 5.1.1 <rechazado@x.example>: Recipient address rejected"},
                      CasoFallo{"AttachmentMissing", "", false, "", "a@x.example", true, kAdjuntar, kAdjuntar, "",
                                ""}));

// A sending that fails keeps the window open with its message, and the box
// says the server's reason; a blank "De" sends with the account's address.
TEST_F(ConCorreoEnVentana, AFailedSendKeepsTheMessageAndSaysWhy) {
    // Only addresses matching the "^rechazado@" pattern are refused, so one of the two recipients
    // gets the message.
    kvtest::OpcionesSmtp o = Opciones();
    o.rechazar = QStringLiteral("^rechazado@");
    Servidor(o);
    // With a blank sender in the account, the envelope sender is still expected to be kLogin.
    Sql(QStringLiteral("UPDATE ta_usuarios SET email_De='' WHERE Nombre='demo'"));
    FrmEnviar& f = frmEnviar();
    f.MostrarAntes = true;
    const QString pdf = Archivo(pf.tempDir() + QStringLiteral("listado.pdf"));
    f.show();
    QApplication::processEvents();
    f.SetTexto(QStringLiteral("Para"), QStringLiteral("rechazado@x.example;bien@x.example"));
    f.SetTexto(QStringLiteral("Asunto"), QStringLiteral("Listado"));
    f.SetTexto(QStringLiteral("Mensaje"), QStringLiteral("Adjunto el listado."));
    f.txtAttach->setText(pdf);
    QTest::keyClick(f.txtfields()[1], Qt::Key_F2);

    // The one who could get it got it, from the account's address.
    ASSERT_EQ(smtp->mensajes().size(), 1);
    EXPECT_EQ(smtp->mensajes()[0][QStringLiteral("rcpt_tos")].toArray(), QJsonArray{QStringLiteral("bien@x.example")});
    EXPECT_EQ(Q(smtp->mensajes()[0][QStringLiteral("mail_from")]), kLogin);
    // The refused address is told as refused; the last word names who got it.
    ASSERT_EQ(ui::testing::Shown().size(), 2u);
    const QString caja = ui::testing::Shown()[0].prompt;
    EXPECT_TRUE(
        caja.startsWith(QStringLiteral("El envío del Email falló por las posibles razones:: \r\nEl servidor "
                                       "de correo rechazó la dirección rechazado@x.example: el correo no se "
                                       "envió a ese destinatario\r\n")))
        << caja.toStdString();
    EXPECT_TRUE(caja.contains(QStringLiteral("rechazó el destinatario rechazado@x.example"))) << caja.toStdString();
    EXPECT_EQ(ui::testing::Shown()[1].prompt,
              QStringLiteral("El mensaje no llegó a todos los destinatarios.\r\nEnviado a: bien@x.example\r\n"
                             "No enviado a: rechazado@x.example (dirección rechazada por el servidor)"));
    // The window stays with its message, for the recipient that did not get it.
    EXPECT_TRUE(f.Cargado());
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.pSalir);
    // Para keeps only the recipient that failed, and every other field keeps its value, so
    // resending reaches only that one.
    EXPECT_EQ(f.Texto(QStringLiteral("Para")), QStringLiteral("rechazado@x.example"));
    EXPECT_EQ(f.Texto(QStringLiteral("De")), kLogin);
    EXPECT_EQ(f.Texto(QStringLiteral("Asunto")), QStringLiteral("Listado"));
    EXPECT_EQ(f.Texto(QStringLiteral("Mensaje")), QStringLiteral("Adjunto el listado."));
    EXPECT_EQ(f.txtAttach->text(), pdf);
    EXPECT_TRUE(Control<QPushButton>(f, "cmdSend")->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    RecordsetPtr rs = Log();
    // One row per recipient; since rows come oldest first and the refused address was listed
    // first, the first row is the refusal.
    ASSERT_EQ(rs->RecordCount(), 2);
    // The log says it too, after the same text.
    const QString estado = rs->Text(QStringLiteral("Status"));
    EXPECT_TRUE(estado.startsWith(QStringLiteral("El servidor de correo rechazó la dirección rechazado@x.example: ")))
        << estado.toStdString();
    EXPECT_TRUE(estado.contains(QStringLiteral("rechazado@x.example"))) << estado.toStdString();

    // Mended, it goes, and the window closes.
    f.SetTexto(QStringLiteral("Para"), QStringLiteral("otro@x.example"));
    QTest::keyClick(f.txtfields()[1], Qt::Key_F2);
    ASSERT_EQ(smtp->mensajes().size(), 2);
    EXPECT_EQ(smtp->mensajes()[1][QStringLiteral("rcpt_tos")].toArray(), QJsonArray{QStringLiteral("otro@x.example")});
    EXPECT_FALSE(f.Cargado());
    EXPECT_TRUE(f.pSalir);
}

// ------------------------------------------------------------ WhatsApp

using ConDocumentos = ConServidorDocumentos<ConReporte>;

// Choosing the second send method uploads the PDF and builds the link. AlMostrarse records
// whether, at the moment any other window appeared during the upload, the wait panel was showing
// in place of the WhatsApp frame.
TEST_F(ConDocumentos, MensajeSendsAWhatsappLinkToTheUploadedPdf) {
    QString pdf, mensajeInicial, link, caption;
    QByteArray contenidoPdf;
    bool esperaDuranteSubida = false;
    ui::testing::SetDialogHandler([&](QDialog& d) {
        auto* f = qobject_cast<FrmEnviar*>(&d);
        if (!f) return int(QDialog::Rejected);
        f->show();
        QApplication::processEvents();
        pdf = f->txtAttach->text();
        contenidoPdf = kvtest::LeerArchivo(pdf);  // the temporary PDF goes once the window closes
        // The transfer's notification window shows while the upload runs:
        // the wait panel then stands in the WhatsApp frame's place.
        auto* espera = Control<QWidget>(*f, "frmEspera");
        auto* marco = Control<QWidget>(*f, "frameWhatsapp");
        AlMostrarse notificacion([&](QWidget& v) {
            // The sending window's own Show event is left out; the flag only ever turns true,
            // never back to false.
            if (&v != f) esperaDuranteSubida = esperaDuranteSubida || (espera->isVisible() && !marco->isVisible());
        });
        Control<QRadioButton>(*f, "optMetodoEnvio_1")->click();
        EXPECT_FALSE(espera->isVisible());
        EXPECT_TRUE(marco->isVisible());
        caption = f->windowTitle();
        link = f->LinkDocumento();
        mensajeInicial = Control<QPlainTextEdit>(*f, "txtMensajeWhatsapp")->toPlainText();
        f->txtParaWhatsapp->setText(QStringLiteral("+54 11-4444/5555"));
        Control<QPlainTextEdit>(*f, "txtMensajeWhatsapp")
            ->setPlainText(QStringLiteral("Precio & envío #3 + IVA 10%\nSaludos"));
        // F2 sends the link, and Escape then closes the window so the dialog can return its
        // result.
        QTest::keyClick(f->txtParaWhatsapp, Qt::Key_F2);
        QTest::keyClick(f->txtParaWhatsapp, Qt::Key_Escape);
        return f->result();
    });
    // Cleared so that only URLs opened by this sending are counted.
    ui::testing::Opened().clear();
    w->TBarRep1_ButtonClick(QStringLiteral("MENSAJE"));

    EXPECT_EQ(caption, QStringLiteral("Formulario Envio de Whatsapp"));
    EXPECT_TRUE(esperaDuranteSubida);
    const QStringList subidos = QDir(CarpetaMes()).entryList(QDir::Files);
    ASSERT_EQ(subidos.size(), 1) << CarpetaMes().toStdString();
    const QString nombre = subidos[0];
    // The uploaded name is eight digits, an underscore, nine to fourteen digits and ".PDF".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{8}_\\d{9,14}\\.PDF$")).match(nombre).hasMatch())
        << nombre.toStdString();
    EXPECT_EQ(kvtest::LeerArchivo(CarpetaMes() + u'/' + nombre), contenidoPdf);
    // The file lies under DOC_ONLINE/C0042 on the FTP side, while the link points to
    // Clientes/C0042 on the web side, using the same month and name.
    EXPECT_EQ(link, QStringLiteral("http://127.0.0.1/Clientes/C0042/") +
                        QDate::currentDate().toString(QStringLiteral("yyyyMM")) + u'/' + nombre);
    // The initial text is the report title, then "\nLink del documento : ", then the link.
    EXPECT_EQ(mensajeInicial, QStringLiteral("Control de Quevandil por Proveedor\nLink del documento : ") + link);
    EXPECT_FALSE(QFile::exists(pf.path() + nombre));  // the local copy is gone
    EXPECT_FALSE(QFile::exists(pf.tempDir() + nombre));

    ASSERT_EQ(ui::testing::Opened().size(), 1u);
    const QString abierto = ui::testing::Opened()[0];
    EXPECT_TRUE(abierto.startsWith(QStringLiteral("https://web.whatsapp.com/send?phone="))) << abierto.toStdString();
    // A single '&' separates phone from text, so the '&', '#', '+' and spaces in the message must
    // all arrive percent-encoded.
    EXPECT_EQ(abierto.count(u'&'), 1);
    EXPECT_FALSE(abierto.contains(u'#') || abierto.contains(u'+') || abierto.contains(u' '));
    const QUrlQuery q(QUrl(abierto).query(QUrl::FullyEncoded));
    // "+54 11-4444/5555" becomes "+541144445555": spaces, the hyphen and the slash are dropped,
    // and the leading plus is kept.
    EXPECT_EQ(q.queryItemValue(QStringLiteral("phone"), QUrl::FullyDecoded), QStringLiteral("+541144445555"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded),
              QStringLiteral("Precio & envío #3 + IVA 10%\nSaludos"));

    RecordsetPtr rs = Log();
    ASSERT_EQ(rs->RecordCount(), 1);
    // The number logged is the one the link was opened with.
    EXPECT_EQ(rs->Text(QStringLiteral("Para")), q.queryItemValue(QStringLiteral("phone"), QUrl::FullyDecoded));
    EXPECT_EQ(rs->Text(QStringLiteral("CuentaEmail")), QStringLiteral("Whatsapp"));
    EXPECT_EQ(rs->Text(QStringLiteral("Status")), QStringLiteral("OK"));
    // The logged message has the text's "\n" stored as "\r\n".
    EXPECT_EQ(rs->Text(QStringLiteral("Mensaje")), QStringLiteral("Precio & envío #3 + IVA 10%\r\nSaludos"));
    const QString clave = QLatin1String(kvtest::ServidorFTP::kClave);
    // The FTP password must not appear in the transfer's notification texts or in the error log.
    EXPECT_FALSE(ftp::TextosNotificacion().join(u'\n').contains(clave));
    EXPECT_FALSE(LogErrores(pf).contains(clave));
    EXPECT_TRUE(frmEnviar().pSalir);
}

// The program folder of an installed program can't be written: the working
// copy and the command file go to the temporary folder.
TEST_F(ConDocumentos, UploadsWithAReadOnlyProgramFolder) {
    // Works on the window directly, without showing it; setting archAdjunto is enough for the
    // upload.
    FrmEnviar& f = frmEnviar();
    f.archAdjunto = Archivo(pf.tempDir() + QStringLiteral("listado.pdf"), "%PDF-1.4 solo lectura\n");
    f.SetTexto(QStringLiteral("Asunto"), QStringLiteral("Listado"));
    // A document that already lies in the temporary folder under its upload name.
    const QString propio = Archivo(pf.tempDir() + QStringLiteral("propio.bmp"), "BM propio");
    const auto entradas = [&] {
        return QDir(pf.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const QStringList antes = entradas();
    const QFileDevice::Permissions permisos = QFile::permissions(pf.path());
    // Leaves only read and execute permissions on the program folder. Restaurar's destructor puts
    // the old permissions back even when an ASSERT ends the test early.
    ASSERT_TRUE(QFile::setPermissions(pf.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                     QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                     QFileDevice::ReadOther | QFileDevice::ExeOther));
    struct Restaurar {
        QString carpeta;
        QFileDevice::Permissions permisos;
        ~Restaurar() { QFile::setPermissions(carpeta, permisos); }
    } restaurar{pf.path(), permisos};

    // Choosing the second send method starts the upload.
    Control<QRadioButton>(f, "optMetodoEnvio_1")->click();
    const QStringList subidos = QDir(CarpetaMes()).entryList(QDir::Files);
    ASSERT_EQ(subidos.size(), 1) << CarpetaMes().toStdString();
    EXPECT_EQ(kvtest::LeerArchivo(CarpetaMes() + u'/' + subidos[0]), QByteArray("%PDF-1.4 solo lectura\n"));
    EXPECT_EQ(f.LinkDocumento(), QStringLiteral("http://127.0.0.1/Clientes/C0042/") + Mes() + u'/' + subidos[0]);
    // The streamed text is only built when the expectation fails, that is, when Shown holds at
    // least one box.
    EXPECT_TRUE(ui::testing::Shown().empty()) << ui::testing::Shown()[0].prompt.toStdString();
    // The command file and the copy served the upload only: both are gone.
    EXPECT_FALSE(QFile::exists(pf.tempDir() + QStringLiteral("ComandosI.txt")));
    EXPECT_FALSE(QFile::exists(pf.tempDir() + subidos[0]));

    QString nombre = QStringLiteral("propio"), ext = QStringLiteral(".bmp");
    // A file already named for upload is published under that same name, and the source file is
    // left in place.
    f.uploadAdjuntoWeb(propio, nombre, ext, true);
    EXPECT_EQ(kvtest::LeerArchivo(CarpetaMes() + QStringLiteral("/propio.bmp")), QByteArray("BM propio"));
    EXPECT_EQ(f.LinkDocumento(),
              QStringLiteral("http://127.0.0.1/Clientes/C0042/") + Mes() + QStringLiteral("/propio.bmp"));
    EXPECT_EQ(kvtest::LeerArchivo(propio), QByteArray("BM propio"));  // published as it is, and kept
    EXPECT_TRUE(ui::testing::Shown().empty());
    // The listing, hidden entries included, must match the one taken before the upload.
    EXPECT_EQ(entradas(), antes);  // nothing written into the program folder
}

TEST_F(ConDocumentos, FailedUploadGivesNoLink) {
    // A wrong FTP password makes the upload fail.
    Ajustar(QStringLiteral("DocumentosClave"), QStringLiteral("equivocada"));
    FrmEnviar& f = frmEnviar();
    f.archAdjunto = Archivo(pf.tempDir() + QStringLiteral("listado.pdf"));
    f.SetTexto(QStringLiteral("Asunto"), QStringLiteral("Listado"));
    f.show();
    // While the upload runs the wait panel stands in the WhatsApp frame's
    // place; a notice of the upload is shown over the fields, without it.
    bool esperaConAviso = true, camposConAviso = false;
    auto* espera = Control<QWidget>(f, "frmEspera");
    auto* marco = Control<QWidget>(f, "frameWhatsapp");
    // Runs at each box shown and records what was visible at that moment; it is removed right
    // after the click so later boxes do not overwrite the flags.
    ui::testing::SetBoxObserver([&](const ui::ShownBox&) {
        esperaConAviso = espera->isVisible();
        camposConAviso = marco->isVisible();
    });
    Control<QRadioButton>(f, "optMetodoEnvio_1")->click();
    ui::testing::SetBoxObserver(nullptr);
    EXPECT_FALSE(esperaConAviso);
    EXPECT_TRUE(camposConAviso);
    EXPECT_FALSE(espera->isVisible());
    EXPECT_TRUE(f.LinkDocumento().isEmpty());
    // With no link, the WhatsApp text is just the subject.
    EXPECT_EQ(Control<QPlainTextEdit>(f, "txtMensajeWhatsapp")->toPlainText(), QStringLiteral("Listado"));
    ASSERT_EQ(ui::testing::Shown().size(), 1u);
    EXPECT_TRUE(ui::testing::Shown()[0].prompt.startsWith(QStringLiteral("No se pudo subir el documento")));
    EXPECT_FALSE(ui::testing::Shown()[0].prompt.contains(QStringLiteral("equivocada")));
    RecordsetPtr rs = Log();
    ASSERT_EQ(rs->RecordCount(), 1);
    // The failed publication itself leaves one log row.
    EXPECT_TRUE(rs->Text(QStringLiteral("Status")).startsWith(QStringLiteral("No se pudo publicar el documento")));
    EXPECT_TRUE(QDir(CarpetaMes()).entryList(QDir::Files).isEmpty());
    // Without a phone nothing is opened nor logged.
    ui::testing::Opened().clear();
    // With no phone number there is only a box asking for it: nothing is opened, and the log stays
    // at one row.
    Control<QPushButton>(f, "cmdEnviarWhatsapp")->click();
    EXPECT_TRUE(ui::testing::Opened().empty());
    EXPECT_EQ(ui::testing::Shown().back().prompt, QStringLiteral("Debe informar el número de contacto"));
    EXPECT_EQ(Log()->RecordCount(), 1);
}

// A document that could not be published is said to be missing, and the
// message goes without it only when the operator says so; the log says so.
TEST_F(ConDocumentos, AMessageWithoutItsDocumentGoesOnlyWhenConfirmed) {
    // Covers both ways publication can fail: a wrong FTP password, or no client code. Each pass
    // resets the window, the boxes and the log table first.
    for (const char* causa : {"servidor", "codigo"}) {
        SCOPED_TRACE(causa);
        ConVentana::Reiniciar();
        ui::testing::Shown().clear();
        Sql(QStringLiteral("DELETE FROM v_ma_emailmov"));
        if (QByteArray(causa) == "servidor") Ajustar(QStringLiteral("DocumentosClave"), QStringLiteral("equivocada"));
        else GrabaCfgKV(QStringLiteral("FTP_CODIGOCTA"), QString(), QString(), false, QStringLiteral("DATOS"), true);
        FrmEnviar& f = frmEnviar();
        f.archAdjunto = Archivo(pf.tempDir() + QStringLiteral("listado.pdf"));
        f.SetTexto(QStringLiteral("Asunto"), QStringLiteral("Listado"));
        f.show();
        QTest::mouseClick(Control<QRadioButton>(f, "optMetodoEnvio_1"), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(f.LinkDocumento().isEmpty());
        auto* aviso = Control<QLabel>(f, "lblSinDocumento");
        EXPECT_TRUE(aviso->isVisible());
        EXPECT_TRUE(aviso->text().startsWith(QStringLiteral("El documento no está adjunto al mensaje")))
            << aviso->text().toStdString();
        // The failed publication leaves its own log row before anything is sent.
        EXPECT_EQ(Log()->RecordCount(), 1);
        f.txtParaWhatsapp->setText(QStringLiteral("11 4444 5555"));

        ui::testing::Opened().clear();
        const size_t antes = ui::testing::Shown().size();
        // Queues a No and then a Yes, pressing F2 once for each, so both answers meet the same
        // question.
        for (int respuesta : {int(ui::vbNo), int(ui::vbYes)}) {
            ui::testing::QueueAnswer(respuesta);
            QTest::keyClick(f.txtParaWhatsapp, Qt::Key_F2);
        }
        ASSERT_EQ(ui::testing::Shown().size(), antes + 2);
        for (size_t i = antes; i < antes + 2; ++i) {
            EXPECT_TRUE(ui::testing::Shown()[i].prompt.contains(QStringLiteral("sin el documento")))
                << ui::testing::Shown()[i].prompt.toStdString();
            // The low four bits of the style pick the buttons, and both prompts must offer Yes and
            // No.
            EXPECT_EQ(ui::testing::Shown()[i].style & 0xF, int(ui::vbYesNo));
        }
        // Opened once, for the answer yes, and logged as sent without it.
        ASSERT_EQ(ui::testing::Opened().size(), 1u);
        RecordsetPtr rs = Log();
        ASSERT_EQ(rs->RecordCount(), 2);
        // Skips the publication row to reach the row of the link that was sent.
        rs->MoveNext();
        EXPECT_EQ(rs->Text(QStringLiteral("CuentaEmail")), QStringLiteral("Whatsapp"));
        EXPECT_EQ(rs->Text(QStringLiteral("Status")),
                  QStringLiteral("Enviado sin el documento (no se pudo publicar): ") + f.archAdjunto);
        Control<QRadioButton>(f, "optMetodoEnvio_0")->click();
    }
}

}  // namespace
