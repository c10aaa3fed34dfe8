// The automatic mailing end to end: demo vouchers printed by their forms,
// exported to PDF and mailed to the account's contacts through a real SMTP
// server, with and without the operator.
#include "entorno_envio.h"

#include <QCryptographicHash>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

using namespace kv;
using namespace kvtest;

namespace {

QString Sha(const QString& ruta) {
    QFile f(ruta);
    f.open(QIODevice::ReadOnly);
    return QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
}

struct CasoEnvio {
    const char* tc;
    const char* id;
    const char* cuenta;
    std::vector<const char*> para;  // one message each
    const char* numero;             // what the attachment's text shows
    const char* total;
};

class EnvioSinConfirmacion : public EnvioTest, public ::testing::WithParamInterface<CasoEnvio> {};

}  // namespace

// A rule marked SinConfirmacion: one message per contact address, each with
// the voucher's PDF, and the window never shown.
TEST_P(EnvioSinConfirmacion, SendsThePdfToEveryContactWithoutTheWindow) {
    const CasoEnvio& c = GetParam();
    Servidor();
    Regla(QStringLiteral("FC NC ND CB CBCT PG"), true);
    QString cuenta = QString::fromUtf8(c.cuenta);
    bool porPantalla = false;
    VerificaeMail(cuenta, QString::fromUtf8(c.tc), QString::fromUtf8(c.id), porPantalla);

    const QStringList archivos = ArchivosEnviados();
    const QString stem = QString::fromUtf8(c.cuenta);
    EXPECT_EQ(Nombres(archivos), (QStringList{stem + QStringLiteral("1.PDF"), stem + QStringLiteral("1.RPT")}));
    const QString pdf = archivos.value(0);
    const QString texto = PdfText(pdf);
    EXPECT_TRUE(texto.contains(QString::fromUtf8(c.numero))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QString::fromUtf8(c.total))) << texto.toStdString();

    const auto recibidos = smtp->mensajes();
    ASSERT_EQ(recibidos.size(), int(c.para.size()))
        << (ui::testing::Shown().empty() ? std::string() : ui::testing::Shown()[0].prompt.toStdString());
    for (int i = 0; i < recibidos.size(); ++i) {
        const QJsonObject& r = recibidos[i];
        EXPECT_EQ(r[QStringLiteral("rcpt_tos")].toArray(), QJsonArray{QString::fromUtf8(c.para[i])});
        EXPECT_TRUE(r[QStringLiteral("tls")].toBool());
        EXPECT_EQ(Q(r[QStringLiteral("login")]), kLogin);
        const QJsonObject m = r[QStringLiteral("message")].toObject();
        EXPECT_EQ(Q(m[QStringLiteral("subject")]),
                  QStringLiteral("Su comprobante (%1 %2)").arg(QString::fromUtf8(c.tc), QString::fromUtf8(c.id)));
        EXPECT_EQ(Q(m[QStringLiteral("from")]), QStringLiteral("ventas@kestrova.example"));
        const auto adjuntos = Adjuntos(r);
        ASSERT_EQ(adjuntos.size(), 1);
        EXPECT_EQ(adjuntos[0].first, stem + QStringLiteral("1.PDF"));
        EXPECT_EQ(adjuntos[0].second, Sha(pdf));
    }
    // One OK row per address, the window never shown and unloaded.
    RecordsetPtr rs = Log();
    ASSERT_EQ(rs->RecordCount(), int(c.para.size()));
    for (; !rs->Eof(); rs->MoveNext()) {
        EXPECT_EQ(rs->Text(QStringLiteral("Status")), QStringLiteral("OK"));
        EXPECT_EQ(rs->Text(QStringLiteral("TC")), QString::fromUtf8(c.tc));
        EXPECT_EQ(rs->Text(QStringLiteral("IdComprobante")), QString::fromUtf8(c.id));
    }
    EXPECT_EQ(ventanas, 0);
    EXPECT_TRUE(ui::testing::Shown().empty()) << ui::testing::Shown()[0].prompt.toStdString();
    EXPECT_FALSE(frmEnviar().isVisible());
    EXPECT_FALSE(frmEnviar().Cargado());
}

INSTANTIATE_TEST_SUITE_P(
    Comprobantes, EnvioSinConfirmacion,
    ::testing::Values(
        // An invoice goes to every contact marked for mail with an address.
        CasoEnvio{"FC",
                  "000100000101A",
                  "C001",
                  {"administracion@delta.example", "jquiroga@delta.example"},
                  "Nº 0001-00000101",
                  "1,633.50"},
        // A receipt and a payment order, by the receipt buffer.
        CasoEnvio{"CB",
                  "000200000001X",
                  "C001",
                  {"administracion@delta.example", "jquiroga@delta.example"},
                  "Nº 0002-00000001",
                  "3,515.00"},
        CasoEnvio{"PG", "000200000001X", "1001", {"marta@acerosdelplata.example"}, "Nº 0002-00000001", "5,761.00"}),
    [](const ::testing::TestParamInfo<CasoEnvio>& i) { return std::string(i.param.tc); });

// Without SinConfirmacion the window is shown and the mailing waits until
// the operator sends (F2); the message arrives and the window is unloaded.
TEST_F(EnvioTest, TheOperatorSendsFromTheShownWindow) {
    Servidor();
    Regla(QStringLiteral("FC"), false);
    FrmEnviar& f = frmEnviar();
    QString para, asunto, whatsapp;
    bool esperando = false, previa = true;
    ui::testing::SetWindowHandler([&](QWidget& w) {
        ++ventanas;
        ASSERT_EQ(&w, &f);
        // The key arrives once the window is up and the mailing waits on it.
        QMetaObject::invokeMethod(
            &f,
            [&] {
                esperando = f.EnEspera();
                previa = f.WebBrowser1->isVisible();
                para = f.Texto(QStringLiteral("Para"));
                asunto = f.Texto(QStringLiteral("Asunto"));
                whatsapp = f.txtParaWhatsapp->text();
                f.SetTexto(QStringLiteral("Para"), QStringLiteral("pagos@delta.example"));
                QTest::keyClick(f.txtfields()[1], Qt::Key_F2);
            },
            Qt::QueuedConnection);
    });
    QString cuenta = QStringLiteral("C001");
    bool porPantalla = false;
    VerificaeMail(cuenta, QStringLiteral("FC"), QStringLiteral("000100000101A"), porPantalla);

    EXPECT_EQ(ventanas, 1);
    EXPECT_TRUE(esperando);
    EXPECT_FALSE(previa);  // the message takes the frame's height
    EXPECT_EQ(para, QStringLiteral("administracion@delta.example;jquiroga@delta.example"));
    EXPECT_EQ(asunto, QStringLiteral("Su comprobante (FC 000100000101A)"));
    EXPECT_EQ(whatsapp, QStringLiteral("11 5555-0101"));
    const auto recibidos = smtp->mensajes();
    ASSERT_EQ(recibidos.size(), 1);
    EXPECT_EQ(recibidos[0][QStringLiteral("rcpt_tos")].toArray(), QJsonArray{QStringLiteral("pagos@delta.example")});
    EXPECT_EQ(Adjuntos(recibidos[0]).value(0).first, QStringLiteral("C0011.PDF"));
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.Cargado());
    EXPECT_FALSE(f.EnEspera());
    RecordsetPtr rs = Log();
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Text(QStringLiteral("Status")), QStringLiteral("OK"));
}

// While a mailing waits on the window, neither another mailing nor the
// report window's hand-off may take it: the operator is told, the refused
// mailing leaves its failure row; closing the window (Esc) ends the wait
// without a mail.
TEST_F(EnvioTest, TheWaitingWindowCannotBeReentered) {
    Servidor();
    Regla(QStringLiteral("FC"), false);
    FrmEnviar& f = frmEnviar();
    QString paraDuranteEspera;
    ui::testing::SetWindowHandler([&](QWidget&) {
        ++ventanas;
        QMetaObject::invokeMethod(
            &f,
            [&] {
                QString otra = QStringLiteral("C002");
                bool pantalla = false;
                VerificaeMail(otra, QStringLiteral("FC"), QStringLiteral("000100000102B"), pantalla);
                EnviarArchivo(QStringLiteral("/no/existe.pdf"), QStringLiteral("Otro"));
                paraDuranteEspera = f.Texto(QStringLiteral("Para"));
                QTest::keyClick(f.txtfields()[1], Qt::Key_Escape);
            },
            Qt::QueuedConnection);
    });
    QString cuenta = QStringLiteral("C001");
    bool porPantalla = false;
    VerificaeMail(cuenta, QStringLiteral("FC"), QStringLiteral("000100000101A"), porPantalla);

    EXPECT_EQ(ventanas, 1);
    ASSERT_EQ(ui::testing::Shown().size(), 2u);
    for (const auto& b : ui::testing::Shown())
        EXPECT_TRUE(b.prompt.contains(QStringLiteral("esperando"))) << b.prompt.toStdString();
    EXPECT_EQ(paraDuranteEspera, QStringLiteral("administracion@delta.example;jquiroga@delta.example"));
    EXPECT_TRUE(smtp->mensajes().isEmpty());
    RecordsetPtr rs = Log();
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_TRUE(rs->Text(QStringLiteral("Status")).contains(QStringLiteral("en uso")));
    EXPECT_EQ(rs->Text(QStringLiteral("IdComprobante")), QStringLiteral("000100000102B"));
    EXPECT_FALSE(f.Cargado());
    EXPECT_FALSE(f.EnEspera());
}

// On screen: the voucher is shown (twice, one per print) whatever the
// attachment format, and nothing is written, mailed or logged; without a
// rule nothing is shown, and no mail was asked for: nothing is logged.
TEST_F(EnvioTest, OnScreenPrintsAndSendsNothing) {
    struct Caso {
        const char* formato;
        bool regla;
        int ventanas;
    };
    Servidor();
    for (const Caso& c : {Caso{"", true, 2}, Caso{"DOC", true, 2}, Caso{"", false, 0}}) {
        SCOPED_TRACE(std::string(c.formato) + (c.regla ? " with a rule" : " without a rule"));
        Sql("DELETE FROM v_ma_email");
        if (c.regla) Regla(QStringLiteral("FC"), true);
        Cfg(QStringLiteral("eMail_formatoadjunto"), QString::fromUtf8(c.formato));
        ventanas = 0;
        QString cuenta = QStringLiteral("C001");
        bool porPantalla = true;
        VerificaeMail(cuenta, QStringLiteral("FC"), QStringLiteral("000100000101A"), porPantalla);
        EXPECT_EQ(ventanas, c.ventanas);
        EXPECT_TRUE(ui::testing::Shown().empty());
        EXPECT_TRUE(ArchivosEnviados().isEmpty());
        EXPECT_TRUE(smtp->mensajes().isEmpty());
        EXPECT_EQ(Log()->RecordCount(), 0);
        EXPECT_FALSE(frmEnviar().isVisible());
    }
}

// Forced: no rule is read; the window is filled from the configuration and
// the contacts and shown; a blank account becomes the voucher's own.
TEST_F(EnvioTest, ForcedShowsTheWindowFilledFromTheContacts) {
    Servidor();
    Cfg(QStringLiteral("email_de"), QStringLiteral("facturacion@kestrova.example"));
    FrmEnviar& f = frmEnviar();
    QString de, para, asunto, adjunto;
    ui::testing::SetWindowHandler([&](QWidget&) {
        ++ventanas;
        QMetaObject::invokeMethod(
            &f,
            [&] {
                de = f.Texto(QStringLiteral("De"));
                para = f.Texto(QStringLiteral("Para"));
                asunto = f.Texto(QStringLiteral("Asunto"));
                adjunto = f.txtAttach->text();
                QTest::keyClick(f.txtfields()[1], Qt::Key_Escape);
            },
            Qt::QueuedConnection);
    });
    QString cuenta = QStringLiteral(" ");
    bool porPantalla = true;
    VerificaeMail(cuenta, QStringLiteral("FC"), QStringLiteral("000100000101A"), porPantalla, true);
    EXPECT_FALSE(porPantalla);
    EXPECT_EQ(cuenta, QStringLiteral("C001"));
    EXPECT_EQ(ventanas, 1);
    // The sending account's sender was loaded first; the recipients are the account's contacts.
    EXPECT_EQ(de, kLogin);
    EXPECT_EQ(para, QStringLiteral("administracion@delta.example;jquiroga@delta.example"));
    EXPECT_EQ(asunto, QStringLiteral("FC 000100000101A"));
    EXPECT_TRUE(adjunto.endsWith(QStringLiteral("/C0011.PDF"))) << adjunto.toStdString();
    EXPECT_TRUE(smtp->mensajes().isEmpty());
}

namespace {

struct CasoMalo {
    const char* nombre;
    const char* preparar;  // SQL run first (";"-separated), may be empty
    const char* formato;   // eMail_formatoadjunto
    const char* rechazar;  // recipients the server refuses
    bool regla;
    const char* estado;                 // start of the log row's status
    std::vector<const char*> archivos;  // left in the sending folder
};

class EnvioFallido : public EnvioTest, public ::testing::WithParamInterface<CasoMalo> {};

}  // namespace

// Nothing is reported as sent that wasn't: one failure row, the window
// unloaded, the sending folder with the printed files only.
TEST_P(EnvioFallido, LogsOneFailureAndSendsNothing) {
    const CasoMalo& c = GetParam();
    Servidor(QString::fromUtf8(c.rechazar));
    for (const QString& s : QString::fromUtf8(c.preparar).split(QLatin1Char(';'), Qt::SkipEmptyParts)) Sql(s);
    Cfg(QStringLiteral("eMail_formatoadjunto"), QString::fromUtf8(c.formato));
    if (c.regla) Regla(QStringLiteral("FC"), true);
    NadieDebePreguntar();
    QString cuenta = QStringLiteral("C001");
    bool porPantalla = false;
    VerificaeMail(cuenta, QStringLiteral("FC"), QStringLiteral("000100000101A"), porPantalla);

    EXPECT_TRUE(smtp->mensajes().isEmpty());
    RecordsetPtr rs = Log();
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_TRUE(rs->Text(QStringLiteral("Status")).contains(QString::fromUtf8(c.estado)))
        << rs->Text(QStringLiteral("Status")).toStdString();
    EXPECT_EQ(rs->Text(QStringLiteral("TC")), QStringLiteral("FC"));
    QStringList esperados;
    for (const char* a : c.archivos) esperados << QString::fromUtf8(a);
    EXPECT_EQ(Nombres(ArchivosEnviados()), esperados);
    EXPECT_EQ(ventanas, 0);
    EXPECT_FALSE(frmEnviar().Cargado());
    EXPECT_FALSE(frmEnviar().isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, EnvioFallido,
    ::testing::Values(
        CasoMalo{"SinRegla", "", "", "", false, "No hay una regla de envío activa", {}},
        CasoMalo{"FormatoDesconocido", "", "DOC", "", true, "Formato de adjunto no admitido: \"DOC\"", {}},
        CasoMalo{"CuentaSinDireccion",
                 "DELETE FROM ma_contactos WHERE cuentarel = 'C001';DELETE FROM ma_cuentasadic WHERE Codigo = 'C001'",
                 "PDF",
                 "",
                 true,
                 "no tiene dirección de correo",
                 {"C0011.PDF", "C0011.RPT"}},
        CasoMalo{"ServidorRechaza",
                 "DELETE FROM ma_contactos WHERE email = 'jquiroga@delta.example'",
                 "",
                 "delta",
                 true,
                 "550 5.1.1 <administracion@delta.example>: Recipient address rejected",
                 {"C0011.PDF", "C0011.RPT"}},
        // A form that can't be printed: the attachment is never made.
        CasoMalo{"FormularioRoto",
                 "UPDATE TA_REPORTES SET Archivo = 'Roto.rpt' WHERE NOMBRE = 'FC-A'",
                 "",
                 "",
                 true,
                 "no pertenece a los datos del reporte Roto.rpt",
                 {}}),
    [](const ::testing::TestParamInfo<CasoMalo>& i) { return std::string(i.param.nombre); });

// Other formats are printed straight into the attachment.
TEST_F(EnvioTest, OtherFormatsAreMailedAsPrinted) {
    Servidor();
    Regla(QStringLiteral("FC"), true);
    Sql("DELETE FROM ma_contactos WHERE email = 'jquiroga@delta.example'");
    Cfg(QStringLiteral("eMail_formatoadjunto"), QStringLiteral("html"));
    QString cuenta = QStringLiteral("C001");
    bool porPantalla = false;
    VerificaeMail(cuenta, QStringLiteral("fc"), QStringLiteral("000100000101A"), porPantalla);
    EXPECT_EQ(Nombres(ArchivosEnviados()), QStringList{QStringLiteral("C0011.html")});
    const auto recibidos = smtp->mensajes();
    ASSERT_EQ(recibidos.size(), 1);
    EXPECT_EQ(Adjuntos(recibidos[0]).value(0).first, QStringLiteral("C0011.html"));
}
