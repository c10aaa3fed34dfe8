// The sending account cascade (user row, configuration, built-in account)
// and the sending log, on a real database.
#include "entorno.h"

#include "startup/consultas_comunes.h"
#include "startup/errores.h"

#include <QLineEdit>
#include <QPlainTextEdit>

using namespace kv;

namespace {

// One cascade case: SQL applied to the demo user's row and to TA_CONFIGURACION, then the account
// kind, login, port, server and From text the window must end up with.
struct CasoCuenta {
    const char* nombre;
    const char* usuario;  // UPDATE of the demo user's row ("" none; "-" no row)
    const char* config;   // INSERTs into TA_CONFIGURACION ("" none)
    const char* tipo;
    const char* login;
    const char* puerto;
    const char* servidor;
    const char* de;
};
// gtest prints a parameter through PrintTo, so a failing case is named by nombre instead of a byte
// dump.
void PrintTo(const CasoCuenta& c, std::ostream* os) { *os << c.nombre; }

class Cuenta : public ConVentana, public ::testing::WithParamInterface<CasoCuenta> {};

TEST_P(Cuenta, Cascade) {
    const CasoCuenta& c = GetParam();
    Ajustar(QStringLiteral("CorreoServidor"), QStringLiteral("smtp.propio.example"));
    Ajustar(QStringLiteral("CorreoUsuario"), QStringLiteral("envios@propio.example"));
    Ajustar(QStringLiteral("CorreoClave"), QStringLiteral("Cl4ve/Prop"));
    // "-" points the logged-in user at a name with no row, so no user row is found at all.
    if (QByteArray(c.usuario) == "-") gUsuarioLogeado = QStringLiteral("nadie");
    else if (*c.usuario)
        Sql(QStringLiteral("UPDATE ta_usuarios SET ") + QString::fromUtf8(c.usuario) +
            QStringLiteral(" WHERE Nombre = 'demo'"));
    if (*c.config) Sql(QString::fromUtf8(c.config));

    FrmEnviar f;  // a new window: no port kept from an earlier load
    // txtfields is called before cuentaCorreo so the account is read from the rows just written,
    // as ThePortStaysFromTheLoadBefore also relies on.
    f.txtfields();
    const CuentaCorreo& k = f.cuentaCorreo();
    EXPECT_EQ(k.TipoServidor, QString::fromUtf8(c.tipo));
    EXPECT_EQ(k.UsuarioCorreo, QString::fromUtf8(c.login));
    EXPECT_EQ(k.Puerto, QString::fromUtf8(c.puerto));
    EXPECT_EQ(k.ServidorOtro, QString::fromUtf8(c.servidor));
    EXPECT_EQ(f.Texto(QStringLiteral("De")), QString::fromUtf8(c.de));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Formulario Envio de eMail"));
    EXPECT_TRUE(ui::testing::Shown().empty());
}

// The cases show that a lowercase gmail kind gets port 465, and that Gmail without a login falls
// back to the built-in account as Otro on 25. An unknown kind gets no port. NULL columns read as
// empty and the configuration fills them, with " Hotmail " trimmed. With neither row nor
// configuration the built-in account is used.
INSTANTIATE_TEST_SUITE_P(
    FrmEnviar, Cuenta,
    ::testing::Values(
        CasoCuenta{"UserRowOtro",
                   "eMail_Server='Otro', email_usuario='ana@x.example', email_Password='p1', "
                   "email_ServerOtro='mail.x.example', email_De='Ana <ana@x.example>'",
                   "", "Otro", "ana@x.example", "25", "mail.x.example", "Ana <ana@x.example>"},
        CasoCuenta{"LowerCaseGmail", "eMail_Server='gmail', email_usuario='ana@gmail.example'", "", "gmail",
                   "ana@gmail.example", "465", "", ""},
        CasoCuenta{"GmailWithoutLoginFallsToBuiltIn", "eMail_Server='Gmail', email_usuario=''", "", "Otro",
                   "envios@propio.example", "25", "smtp.propio.example", ""},
        CasoCuenta{"UnknownKindKeepsNoPort", "eMail_Server='Yahoo', email_usuario='a@y.example'", "", "Yahoo",
                   "a@y.example", "", "", ""},
        CasoCuenta{"NullsReadAsEmptyAndConfigFills", "eMail_Server=NULL, email_usuario=NULL, email_De=NULL",
                   "INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('email_server', ' Hotmail '), "
                   "('email_usuario', 'cfg@h.example'), ('email_puerto', '2525'), ('eMail_De', 'ventas@h.example')",
                   "Hotmail", "cfg@h.example", "2525", "", "ventas@h.example"},
        CasoCuenta{"NoRowNoConfig", "-", "", "Otro", "envios@propio.example", "25", "smtp.propio.example", ""}));

// The window keeps the port between its loads: a kind that sets none leaves
// the one of the previous load.
TEST_F(ConVentana, ThePortStaysFromTheLoadBefore) {
    // The same window object is loaded twice; Form_Unload between the loads does not clear the
    // kept port.
    FrmEnviar f;
    Sql(QStringLiteral(
        "UPDATE ta_usuarios SET eMail_Server='Gmail', email_usuario='ana@gmail.example' WHERE Nombre = 'demo'"));
    f.txtfields();
    EXPECT_EQ(f.cuentaCorreo().Puerto, QStringLiteral("465"));
    f.Form_Unload();
    Sql(QStringLiteral(
        "UPDATE ta_usuarios SET eMail_Server='Yahoo', email_usuario='a@y.example' WHERE Nombre = 'demo'"));
    f.txtfields();
    EXPECT_EQ(f.cuentaCorreo().TipoServidor, QStringLiteral("Yahoo"));
    // Yahoo sets no port, so 465 from the Gmail load remains.
    EXPECT_EQ(f.cuentaCorreo().Puerto, QStringLiteral("465"));
    f.Form_Unload();
}

TEST_F(ConVentana, RememberedMessageAndCompanyName) {
    FrmEnviar& f = frmEnviar();
    // With nothing remembered, the message is two blank lines followed by the company name.
    EXPECT_EQ(f.Texto(QStringLiteral("Mensaje")), QStringLiteral("\r\n\r\nDistribuidora Kestrova S.A."));
    Reiniciar();
    // Stores a message under UM_ plus the trimmed connection user plus the executable name; the
    // next read of the field shows that text instead of the default.
    GrabaDfg(QStringLiteral("UM_") + Trim(objConexion().Usuario) + NombreEjecutable(), QString(),
             QStringLiteral("Saludos,\r\nCompras"), false, QStringLiteral("DATOS"), true);
    EXPECT_EQ(f.Texto(QStringLiteral("Mensaje")), QStringLiteral("Saludos,\r\nCompras"));
    Reiniciar();
    // A message set by the caller stays.
    f.SetTexto(QStringLiteral("Mensaje"), QStringLiteral("propio"));
    f.CargaMensaje();
    EXPECT_EQ(f.Texto(QStringLiteral("Mensaje")), QStringLiteral("propio"));
}

TEST_F(ConVentana, LogRowsOfMailAndWhatsapp) {
    FrmEnviar& f = frmEnviar();
    f.TC = QStringLiteral("FC");
    f.IdComprobante = QStringLiteral("0001000001234");
    f.Cuenta = QStringLiteral("1001");
    Sql(QStringLiteral(
        "UPDATE ta_usuarios SET eMail_Server='Otro', email_usuario='ana@x.example' WHERE Nombre='demo'"));
    f.SetTexto(QStringLiteral("De"), QStringLiteral("ana@x.example"));
    f.SetTexto(QStringLiteral("Para"), QStringLiteral("Seleccion Multiple"));
    f.SetTexto(QStringLiteral("Asunto"), QStringLiteral("Listado"));
    f.SetTexto(QStringLiteral("Mensaje"), QStringLiteral("Hola"));
    f.txtAttach->setText(QStringLiteral("/tmp/a.pdf;/tmp/b.pdf"));
    // The first call logs an email whose Status is the given failure text; the second, with its
    // last flag set, logs the WhatsApp fields and reads OK.
    f.RegistrarEnvio(true, QStringLiteral("No se pudo enviar el correo, verifique la configuracion de la cuenta"),
                     QString(), false);
    f.txtParaWhatsapp->setText(QStringLiteral("+54 11-4444/5555"));
    Control<QPlainTextEdit>(f, "txtMensajeWhatsapp")->setPlainText(QStringLiteral("Hola & chau"));
    f.RegistrarEnvio(false, QString(), QString(), true);

    RecordsetPtr rs = Log();
    ASSERT_EQ(rs->RecordCount(), 2);
    const QDateTime ahora = FechaServidor();
    // For the WhatsApp row, De holds the user name, Asunto is fixed, adjunto is empty, Para is the
    // normalised phone and CuentaEmail is "Whatsapp". Both rows carry Tipo E and the same TC,
    // IdComprobante and Cuenta.
    struct {
        const char* col;
        const char* mail;
        const char* wa;
    } esperado[] = {
        {"De", "ana@x.example", "demo"},
        {"Para", "Seleccion Multiple", "+541144445555"},
        {"Asunto", "Listado", "Enviado Via Whatsapp"},
        {"Mensaje", "Hola", "Hola & chau"},
        {"adjunto", "/tmp/a.pdf;/tmp/b.pdf", ""},
        {"Usuario", "demo", "demo"},
        {"TC", "FC", "FC"},
        {"IdComprobante", "0001000001234", "0001000001234"},
        {"Status", "No se pudo enviar el correo, verifique la configuracion de la cuenta", "OK"},
        {"Cuenta", "1001", "1001"},
        {"CuentaEmail", "ana@x.example", "Whatsapp"},
        {"Tipo", "E", "E"},
    };
    for (int fila = 0; fila < 2; ++fila) {
        for (const auto& e : esperado)
            EXPECT_EQ(rs->Text(QLatin1String(e.col)), QString::fromUtf8(fila ? e.wa : e.mail))
                << e.col << " row " << fila;
        const QDateTime cuando = rs->Field(QStringLiteral("FechaHora")).toDateTime();
        // FechaHora must lie within two minutes of the server clock, on either side.
        EXPECT_LE(std::abs(cuando.secsTo(ahora)), 120) << rs->Text(QStringLiteral("FechaHora")).toStdString();
        rs->MoveNext();
    }
}

TEST_F(ConVentana, ALogThatCannotBeWrittenSaysSo) {
    FrmEnviar& f = frmEnviar();
    f.txtfields();
    Sql(QStringLiteral("PRAGMA query_only = ON"));  // every write is refused
    // The error box that follows takes Abort from the queue instead of waiting for an answer.
    ui::testing::QueueAnswer(ui::vbAbort);
    f.RegistrarEnvio(false, QString(), QString(), false);
    // Writes are turned back on before any assertion, so an early return from ASSERT_EQ cannot
    // leave the database read-only.
    Sql(QStringLiteral("PRAGMA query_only = OFF"));
    ASSERT_EQ(ui::testing::Shown().size(), 1u);
    EXPECT_TRUE(ui::testing::Shown()[0].prompt.contains(
        QStringLiteral("No se pudo grabar el envío en el registro de envíos (v_ma_emailmov).")))
        << ui::testing::Shown()[0].prompt.toStdString();
    EXPECT_TRUE(ui::testing::Shown()[0].title.contains(QStringLiteral("RegistrarEnvio")));
    EXPECT_TRUE(kvtest::ReadText(pf.tempDir() + QStringLiteral("KVERR.LOG"))
                    .contains(QStringLiteral(" Rutina: - RegistrarEnvio Mensaje Ha ocurrido el Siguiente Error")));
    // The refused insert left no row behind.
    EXPECT_EQ(Log()->RecordCount(), 0);
}

TEST_F(ConVentana, AnsweredMarkUsesLiterals) {
    // 'x''1' is the escaped SQL form of x'1, so the first row's uidl holds a quote.
    Sql(QStringLiteral("INSERT INTO v_ma_emailmov (Status, uidl) VALUES ('OK', 'x''1'), ('OK', 'x2')"));
    FrmEnviar& f = frmEnviar();
    // The padded name is stored trimmed and the quoted uidl matches literally. A blank uidl and a
    // value shaped like an SQL condition match no row, so the second row keeps OK and an empty
    // contestadopor.
    f.ActualizaContestado(QStringLiteral("  O'Brien "), QStringLiteral("x'1"), QString());
    f.ActualizaContestado(QStringLiteral("ana"), QStringLiteral("   "), QString());
    f.ActualizaContestado(QStringLiteral("ana"), QStringLiteral("x' OR '1'='1"), QString());
    RecordsetPtr rs = Log();
    EXPECT_EQ(rs->Text(QStringLiteral("Status")), QStringLiteral("HTML"));
    EXPECT_EQ(rs->Text(QStringLiteral("contestadopor")), QStringLiteral("O'Brien"));
    rs->MoveNext();
    EXPECT_EQ(rs->Text(QStringLiteral("Status")), QStringLiteral("OK"));
    EXPECT_EQ(rs->Text(QStringLiteral("contestadopor")), QString());
}

TEST(FrmEnviarUtilidades, ColourAndFileUrl) {
    // 255 comes out red and 16711680 (0xFF0000) blue: the low byte of the number is taken as red,
    // so the bytes come out reversed in #RRGGBB.
    EXPECT_EQ(FrmEnviar::ColorARGB(QStringLiteral("255")), QStringLiteral("#FF0000"));
    EXPECT_EQ(FrmEnviar::ColorARGB(QStringLiteral("16711680")), QStringLiteral("#0000FF"));
    QString v = QStringLiteral("a%20b/c");
    // v is changed in place: %20 becomes a space and / becomes a backslash; the returned text also
    // has the space as an underscore.
    EXPECT_EQ(FrmEnviar::GetStringFile(v, false), QStringLiteral("a_b\\c"));
    EXPECT_EQ(v, QStringLiteral("a b\\c"));
    v = QStringLiteral("50%25+x%41");
    // With true, %25 gives %, %41 gives A, and + comes out as an underscore.
    EXPECT_EQ(FrmEnviar::GetStringFile(v, true), QStringLiteral("50%_xA"));
}

// A number written with its country code keeps it; "549" goes only in front
// of numbers without one.
TEST(FrmEnviarUtilidades, WhatsappPhone) {
    const std::pair<const char*, const char*> casos[] = {
        {"+54 11-4444/5555", "+541144445555"},  {"+1 (415) 555-0100", "+1(415)5550100"},
        {"0054 11 4444 5555", "+541144445555"}, {"11 4444-5555", "+5491144445555"},
        {"549 11 4444 5555", "+5491144445555"}, {"  +598 99 123 456 ", "+59899123456"},
    };
    // Spaces, dashes and slashes are removed and parentheses kept; a leading 00 becomes +, and a
    // number without a country code gets +549 in front.
    for (const auto& [escrito, telefono] : casos)
        EXPECT_EQ(FrmEnviar::TelefonoWhatsapp(QString::fromUtf8(escrito)), QString::fromUtf8(telefono)) << escrito;
}

}  // namespace
