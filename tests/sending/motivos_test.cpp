// A failed mail or publish says what happened, in Spanish: the window's
// notice and the sending log's row read the reason (the server's own reply
// only when it refused), the progress line no longer claims a step under way,
// and the error log's one line carries the transfer library's words after the
// reason. Real peers on loopback: a relay that is down, never greets, has a
// certificate of its own, refuses the login or a recipient, or cuts the
// connection after MAIL; an FTP server that is down, refuses the login, is
// full, or cuts the connection when the upload begins or between the upload
// and the rename that gives the file its name; an upload account that may
// not make folders (the upload claims its name with one) or rename files; a
// server whose disk is full when a folder is made.
#include "entorno.h"

#include "report_window/aviso.h"
#include "servidor_ftp.h"
#include "servidor_prueba.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

using namespace kv;

namespace {

const QString kLogin = QStringLiteral("ana@kestrova.example");
const QString kClave = QStringLiteral("Cl4ve/Smtp");

// Words of the transfer library's own messages: none reaches the operator or
// the sending log.
const QRegularExpression kPalabrasBiblioteca(
    QStringLiteral("\\b(Failed|Failure|Could|Couldn't|timed out|denied|after \\d+ ms|peer|Detalle)\\b"));

QString LogErrores(const kvtest::ProgramFolder& pf) {
    return kvtest::ReadText(pf.tempDir() + QStringLiteral("KVERR.LOG"));
}

// What a failure left: the boxes, the rows' reasons, the error log's lines.
struct Resultado {
    std::vector<ui::ShownBox> cajas;
    QStringList progresoEnCaja;  // the progress line while each box was up
};

// Every place that must read `motivo` does, the library's words only in the
// error log's one line, after the reason.
void ComprobarMotivo(const Resultado& r, const QStringList& estados, const QString& log, const QString& motivo,
                     bool citaRespuesta) {
    ASSERT_EQ(r.cajas.size(), 1u);
    const QString caja = r.cajas[0].prompt;
    EXPECT_TRUE(caja.contains(motivo)) << caja.toStdString();
    EXPECT_FALSE(kPalabrasBiblioteca.match(caja).hasMatch()) << caja.toStdString();
    EXPECT_EQ(caja.contains(QStringLiteral("Respuesta del servidor: ")), citaRespuesta) << caja.toStdString();
    ASSERT_FALSE(estados.isEmpty());
    for (const QString& estado : estados) {
        EXPECT_TRUE(estado.contains(motivo)) << estado.toStdString();
        EXPECT_FALSE(kPalabrasBiblioteca.match(estado).hasMatch()) << estado.toStdString();
    }
    const QStringList lineas = log.split(QLatin1Char('\n')).filter(motivo);
    ASSERT_EQ(lineas.size(), 1) << log.toStdString();
    const qsizetype detalle = lineas[0].indexOf(QStringLiteral(" Detalle: "));
    EXPECT_GT(detalle, lineas[0].indexOf(motivo)) << lineas[0].toStdString();
    EXPECT_GT(lineas[0].size(), detalle + 12) << lineas[0].toStdString();
}

QStringList Estados() {
    QStringList r;
    for (RecordsetPtr rs = ConVentana::Log(); !rs->Eof(); rs->MoveNext()) r << rs->Text(QStringLiteral("Status"));
    return r;
}

// ------------------------------------------------------------ mail

enum class Relevo { Caido, Mudo, NombreDesconocido, CertificadoPropio, ClaveMala, CortaTrasMail, RechazaDestinatario };

struct CasoCorreo {
    const char* nombre;
    Relevo relevo;
    const char* motivo;  // "%1": the relay's port
    bool citaRespuesta;  // the server refused: its reply is quoted
};
void PrintTo(const CasoCorreo& c, std::ostream* os) { *os << c.nombre; }

class MotivoCorreo : public ConVentana, public ::testing::WithParamInterface<CasoCorreo> {
protected:
    void TearDown() override {
        qunsetenv("KV_SMTP_CA_FILE");
        qunsetenv("KV_SMTP_TIMEOUT");
        ConVentana::TearDown();
    }
};

TEST_P(MotivoCorreo, TheReasonIsSpanishAndTheLibraryWordsGoToTheErrorLogOnly) {
    const CasoCorreo& c = GetParam();
    // The demo user's account, with a login over STARTTLS.
    kvtest::OpcionesSmtp o;
    o.tls = QStringLiteral("starttls");
    o.usuario = kLogin;
    o.password = kClave;
    if (c.relevo == Relevo::CortaTrasMail) o.cortarEn = QStringLiteral("RCPT");
    if (c.relevo == Relevo::RechazaDestinatario) o.rechazar = QStringLiteral("^a@");
    kvtest::ServidorSmtpPrueba smtp(o);
    ASSERT_GT(smtp.puerto(), 0);
    kvtest::ServidorMudo mudo;
    int puerto = smtp.puerto();
    if (c.relevo == Relevo::Caido) puerto = kvtest::PuertoLibre();
    if (c.relevo == Relevo::Mudo) {
        puerto = mudo.puerto();
        qputenv("KV_SMTP_TIMEOUT", "1");
    }
    if (c.relevo != Relevo::CertificadoPropio)
        qputenv("KV_SMTP_CA_FILE", kvtest::CertificadoPrueba().cert.toLocal8Bit());
    Ajustar(QStringLiteral("PuertoSmtpOtro"), QString::number(puerto));
    Sql(QStringLiteral("UPDATE ta_usuarios SET eMail_Server='Otro', email_usuario='%1', email_Password='%2', "
                       "email_ServerOtro='%3', email_De='%1' WHERE Nombre='demo'")
            .arg(kLogin, c.relevo == Relevo::ClaveMala ? QStringLiteral("OtraClave9") : kClave,
                 c.relevo == Relevo::NombreDesconocido ? QStringLiteral("no-existe.invalid")
                                                       : QStringLiteral("127.0.0.1")));

    FrmEnviar& f = frmEnviar();
    f.MostrarAntes = true;
    Resultado r;
    auto* progreso = Control<QLabel>(f, "lblProgress");
    ui::testing::SetBoxHandler([&](const ui::ShownBox& b) {
        r.cajas.push_back(b);
        r.progresoEnCaja << progreso->text();
        return int(ui::vbOK);
    });
    f.show();
    QApplication::processEvents();
    f.SetTexto(QStringLiteral("Para"), QStringLiteral("a@x.example"));
    f.SetTexto(QStringLiteral("Asunto"), QStringLiteral("Listado"));
    f.txtAttach->setText(Archivo(pf.tempDir() + QStringLiteral("listado.pdf")));
    QTest::keyClick(f.txtfields()[1], Qt::Key_F2);

    EXPECT_TRUE(smtp.mensajes().isEmpty());
    ComprobarMotivo(r, Estados(), LogErrores(pf),
                    QString::fromUtf8(c.motivo).replace(QStringLiteral("%1"), QString::number(puerto)),
                    c.citaRespuesta);
    // Nothing is under way any more: the progress line says nothing, also
    // while the box is up; the status list keeps the reason.
    EXPECT_EQ(r.progresoEnCaja, QStringList{QString()});
    EXPECT_TRUE(progreso->text().isEmpty()) << progreso->text().toStdString();
    EXPECT_TRUE(f.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    FrmEnviar, MotivoCorreo,
    ::testing::Values(
        CasoCorreo{"RelayDown", Relevo::Caido,
                   "No se pudo conectar con el servidor SMTP 127.0.0.1:%1. Nadie atiende en ese servidor y puerto",
                   false},
        CasoCorreo{"NeverGreets", Relevo::Mudo, "El servidor SMTP 127.0.0.1:%1 no respondió a tiempo.", false},
        CasoCorreo{"HostNameNotFound", Relevo::NombreDesconocido,
                   "No se encontró el servidor SMTP \"no-existe.invalid\": el nombre no existe", false},
        CasoCorreo{"CertificateRefused", Relevo::CertificadoPropio,
                   "No se pudo establecer una conexión segura con el servidor SMTP 127.0.0.1:%1: su certificado no "
                   "es de confianza",
                   false},
        CasoCorreo{"LoginRefused", Relevo::ClaveMala,
                   "El servidor SMTP 127.0.0.1:%1 rechazó el usuario o la contraseña de la cuenta "
                   "\"ana@kestrova.example\". Respuesta del servidor: 535",
                   true},
        CasoCorreo{"DroppedAfterMail", Relevo::CortaTrasMail,
                   "Se cortó la conexión con el servidor SMTP 127.0.0.1:%1 antes de terminar.", false},
        CasoCorreo{"RecipientRefused", Relevo::RechazaDestinatario,
                   "El servidor SMTP rechazó el destinatario a@x.example. Respuesta del servidor: 550 5.1.1", true}),
    [](const auto& info) { return std::string(info.param.nombre); });

// ------------------------------------------------------------ publish

enum class Servidor {
    Caido,
    ClaveMala,
    Lleno,
    CortaAlSubir,
    CortaAntesDeRenombrar,
    SinCarpetas,
    SinEspacioParaCarpetas,
    SinRenombrar
};

struct CasoPublicacion {
    const char* nombre;
    Servidor servidor;
    const char* motivo;  // "%1": the server's port
    bool citaRespuesta;
};
void PrintTo(const CasoPublicacion& c, std::ostream* os) { *os << c.nombre; }

class MotivoPublicacion : public ConVentana, public ::testing::WithParamInterface<CasoPublicacion> {};

TEST_P(MotivoPublicacion, TheNoticeAndTheLogLineSayWhy) {
    const CasoPublicacion& c = GetParam();
    kvtest::AjustesAislados ajustes;
    QStringList extra;
    if (c.servidor == Servidor::Lleno) extra << QStringLiteral("--full");
    if (c.servidor == Servidor::CortaAlSubir) extra << QStringLiteral("--drop-on-stor");
    if (c.servidor == Servidor::CortaAntesDeRenombrar) extra << QStringLiteral("--gone-after-stor");
    if (c.servidor == Servidor::SinCarpetas) extra << QStringLiteral("--perm") << QStringLiteral("elradfw");
    if (c.servidor == Servidor::SinEspacioParaCarpetas)
        extra << QStringLiteral("--refuse") << QStringLiteral("MKD") << QStringLiteral("550 No space left on device.");
    if (c.servidor == Servidor::SinRenombrar) extra << QStringLiteral("--perm") << QStringLiteral("elradmw");
    kvtest::ServidorFTP ftp(extra);
    ASSERT_GT(ftp.Puerto(), 0);
    Ajustar(QStringLiteral("DocumentosServidor"), QStringLiteral("127.0.0.1"));
    Ajustar(QStringLiteral("DocumentosPuerto"), ftp.PuertoTexto());
    Ajustar(QStringLiteral("DocumentosUsuario"), QLatin1String(kvtest::ServidorFTP::kUsuario));
    Ajustar(QStringLiteral("DocumentosClave"), c.servidor == Servidor::ClaveMala
                                                   ? QStringLiteral("equivocada")
                                                   : QLatin1String(kvtest::ServidorFTP::kClave));
    GrabaCfgKV(QStringLiteral("FTP_CODIGOCTA"), QStringLiteral("C0042"), QString(), false, QStringLiteral("DATOS"),
               true);
    if (c.servidor == Servidor::Caido) ftp.Detener();
    // The month's folder is there already (the server would not make it).
    if (c.servidor == Servidor::SinCarpetas || c.servidor == Servidor::SinEspacioParaCarpetas) {
        ASSERT_TRUE(QDir().mkpath(
            ftp.Ruta(QStringLiteral("DOC_ONLINE/C0042/") + QDate::currentDate().toString(QStringLiteral("yyyyMM")))));
    }

    FrmEnviar& f = frmEnviar();
    f.archAdjunto = Archivo(pf.tempDir() + QStringLiteral("listado.pdf"));
    f.SetTexto(QStringLiteral("Asunto"), QStringLiteral("Listado"));
    f.show();
    Resultado r;
    ui::testing::SetBoxHandler([&](const ui::ShownBox& b) {
        r.cajas.push_back(b);
        return int(ui::vbOK);
    });
    Control<QRadioButton>(f, "optMetodoEnvio_1")->click();

    EXPECT_TRUE(f.LinkDocumento().isEmpty());
    const QString motivo = QString::fromUtf8(c.motivo).replace(QStringLiteral("%1"), ftp.PuertoTexto());
    ComprobarMotivo(r, Estados(), LogErrores(pf), motivo, c.citaRespuesta);
    ASSERT_EQ(r.cajas.size(), 1u);
    EXPECT_TRUE(r.cajas[0].prompt.startsWith(QStringLiteral("No se pudo subir el documento al servidor web:\r\n")))
        << r.cajas[0].prompt.toStdString();
    EXPECT_FALSE(r.cajas[0].prompt.contains(QStringLiteral("equivocada")));
    EXPECT_FALSE(LogErrores(pf).contains(QStringLiteral("equivocada")));
    // The command file served that upload only.
    EXPECT_FALSE(QFile::exists(pf.tempDir() + QStringLiteral("ComandosI.txt")));
}

INSTANTIATE_TEST_SUITE_P(
    FrmEnviar, MotivoPublicacion,
    ::testing::Values(
        CasoPublicacion{"ServerDown", Servidor::Caido, "No se pudo conectar con el servidor FTP 127.0.0.1:%1.", false},
        CasoPublicacion{"LoginRefused", Servidor::ClaveMala,
                        "El servidor FTP 127.0.0.1:%1 rechazó el usuario o la contraseña de la cuenta \"operador\". "
                        "Respuesta del servidor: 530",
                        true},
        CasoPublicacion{"DiskFull", Servidor::Lleno,
                        "El servidor FTP 127.0.0.1:%1 no tiene espacio para guardarlo (disco o casilla llenos). "
                        "Respuesta del servidor: 552",
                        true},
        CasoPublicacion{"DroppedWhileUploading", Servidor::CortaAlSubir,
                        "Se cortó la conexión con el servidor FTP 127.0.0.1:%1 antes de terminar.", false},
        CasoPublicacion{"DroppedBeforeTheRename", Servidor::CortaAntesDeRenombrar,
                        "Se cortó la conexión con el servidor FTP 127.0.0.1:%1 antes de terminar.", false},
        CasoPublicacion{"AccountMayNotMakeFolders", Servidor::SinCarpetas,
                        "El servidor FTP 127.0.0.1:%1 no dejó crear una carpeta: la cuenta de subida necesita permiso "
                        "para crear y borrar carpetas",
                        true},
        CasoPublicacion{"NoSpaceForAFolder", Servidor::SinEspacioParaCarpetas,
                        "El servidor FTP 127.0.0.1:%1 no tiene espacio para guardarlo (disco o casilla llenos). "
                        "Respuesta del servidor: 550 No space left on device.",
                        true},
        CasoPublicacion{"AccountMayNotRename", Servidor::SinRenombrar,
                        "El servidor FTP 127.0.0.1:%1 no dejó renombrar la copia subida: la cuenta de subida necesita "
                        "permiso para renombrar archivos",
                        true}),
    [](const auto& info) { return std::string(info.param.nombre); });

// ------------------------------------------------------------ opening the attachment

// "Abrir" when no program of the desktop can open the document: the operator
// is told which one, and the error log has the notice once.
TEST_F(ConVentana, AbrirSaysWhenNoProgramCanOpenTheDocument) {
    FrmEnviar& f = frmEnviar();
    f.txtfields();
    const QString pdf = Archivo(pf.tempDir() + QStringLiteral("listado.pdf"));
    f.txtAttach->setText(pdf);
    ui::testing::SetOpenHandler([](const QString&) { return false; });
    Control<QPushButton>(f, "CmdAbrir")->click();

    ASSERT_EQ(ui::testing::Opened().size(), 1u);
    ASSERT_EQ(ui::testing::Shown().size(), 1u);
    const ui::ShownBox& b = ui::testing::Shown()[0];
    EXPECT_TRUE(b.prompt.startsWith(QStringLiteral("No hay ningún programa que pueda abrir el documento:\r\n") + pdf))
        << b.prompt.toStdString();
    EXPECT_EQ(b.style, ui::vbExclamation);
    EXPECT_EQ(LogErrores(pf).count(QStringLiteral("No hay ningún programa que pueda abrir el documento")), 1)
        << LogErrores(pf).toStdString();

    // A document that opens says nothing.
    ui::testing::SetOpenHandler(nullptr);
    Control<QPushButton>(f, "CmdAbrir")->click();
    EXPECT_EQ(ui::testing::Opened().size(), 2u);
    EXPECT_EQ(ui::testing::Shown().size(), 1u);
}

}  // namespace
