// Start-up, configuration store, error dialog and log, error rows, skins.
#include "fixtures.h"
#include "outside/db/conexion.h"
#include "outside/utilidades.h"
#include "outside/vb/seams.h"
#include "outside/widgets/dialogos.h"
#include "startup/config.h"
#include "startup/errores.h"
#include "startup/inicio.h"
#include "startup/skin.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QWidget>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

using namespace kv;

namespace {
// A start-up command line of "@Key=value;" pairs: server, database, credentials, logged user and
// till number.
const QString kDemo =
    QStringLiteral("@Server=SQLITE; @DbName=DEMO; @Usuario=demo; @Password=demo; @UsuarioLogeado=ana; @Caja=2;");

}  // namespace

// The key is searched without regard to case, and the value stops at ";" or the end and is
// trimmed. Every "=" is dropped, and a missing key gives an empty string. For example, with
// "@Usuario" the first match lies inside "@UsuarioLogeado", the text up to ";" is "Logeado=X", and
// without "=" it becomes "LogeadoX".
TEST(StartupParameters, PairsAndServers) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"@Server = SRV01 ; @Caja=2;", "@Server", "SRV01"}, {"@Caja = 2 ;", "@Caja", "2"},
        {"@Password=a=b=c;", "@Password", "abc"},           {"@UsuarioLogeado=X; @Usuario=Y;", "@Usuario", "LogeadoX"},
        {"@server=a; orbe@ ;@MENU=m1;", "@Menu", "m1"},     {"@Caja=12", "@Caja", "12"},
        {"@Server=SERVIDOR01", "@Server", "SERVID"},        {"@Caja=1;", "@Menu", ""},
    };
    for (auto& [text, key, want] : cases)
        EXPECT_EQ(LeerParametro(QString::fromUtf8(text), QString::fromUtf8(key)), QString::fromUtf8(want)) << text;
    // The server keeps the part after "/" and drops a ":port" suffix, while a backslash instance
    // name stays whole.
    const std::pair<const char*, const char*> servers[] = {
        {"SRV01", "SRV01"},
        {"sa/SRV01:1433", "SRV01"},
        {"SRV01\\INST", "SRV01\\INST"},
        {"a:b/c", "c"},
    };
    for (auto& [in, out] : servers) EXPECT_EQ(ExtraerServidor(QString::fromUtf8(in)), QString::fromUtf8(out));
}

// A full start-up opens both the main and the statistics connections and fills the global start-up
// values.
TEST(Startup, ConnectsAndFillsTheStartupValues) {
    kvtest::ProgramFolder pf(true);
    QString cadena;
    IniciarConexion(false, kDemo, cadena, 3);
    ASSERT_TRUE(objConexion().Conectado());
    EXPECT_TRUE(objConexionEstadisticas().Conectado());
    EXPECT_EQ(gCaja, QStringLiteral("2"));
    EXPECT_EQ(gUsuarioLogeado, QStringLiteral("demo"));  // the connection's user replaces @UsuarioLogeado
    // The INI section joins the computer name and the upper-cased @UsuarioLogeado with "|". This
    // is taken before the connection's user replaces the logged user.
    EXPECT_EQ(gSeccionIni, QStringLiteral("PUESTO1|ANA"));
    // The report connection string is rebuilt from DbName, Usuario and Password in DSN form.
    EXPECT_EQ(gConexionReporte, QStringLiteral("DSN=DEMO; UID=demo; PWD=demo"));
    EXPECT_EQ(gFlatToolbars.toDouble(), 1.0);
    EXPECT_EQ(gTimeOut, 360);
    EXPECT_EQ(gColorFondo, 16776960);  // the configuration load: no "CFondo" on the demo database
    // The missing TimeOut key is stored as 0 for later editing.
    EXPECT_EQ(CfgKV(QStringLiteral("timeout")), QStringLiteral("0"));
    // A successful start shows no message box.
    EXPECT_TRUE(ui::testing::Shown().empty());
}

// A TIMEOUT row in the statistics configuration table replaces the default 360. It is applied in
// seconds as the command timeout and, for SQLite, in milliseconds as busy_timeout: 120 s gives
// 120000.
TEST(Startup, TimeOutFromStatistics) {
    kvtest::ProgramFolder pf(true);
    // The statistics schema must exist before the TIMEOUT row can be inserted.
    kvtest::RunScript(pf.statsFile(), kvtest::SourcePath(QStringLiteral("db/estadisticas.sql")));
    {
        // The QFile closes at the end of this block, so the script is fully written before
        // RunScript reads it.
        QFile f(pf.path() + QStringLiteral("t.sql"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('TIMEOUT', '120');");
    }
    kvtest::RunScript(pf.statsFile(), pf.path() + QStringLiteral("t.sql"));
    QString cadena;
    IniciarConexion(false, kDemo, cadena, 3);
    EXPECT_EQ(gTimeOut, 120);
    EXPECT_EQ(objConexion().CommandTimeout(), 120);
    // It is the engine's own wait, not only a remembered number.
    RecordsetPtr rs;
    objConexion().AbrirRecordset(QStringLiteral("PRAGMA busy_timeout"), rs);
    EXPECT_EQ(rs->Field(0).toInt(), 120000);
}

// kestrova.conf is read as the family reads its INI files: a value is the
// whole text after the first "=", blanks around it trimmed; ";", ",", "#"
// and "\\" are the value's own; double quotes around it go; a line that
// begins with ";" or "#" is a comment.
TEST(Settings, ReadAsWritten) {
    kvtest::ProgramFolder pf;
    struct Caso {
        const char* linea;
        const char* clave;
        const char* valor;
    };
    QFile::remove(pf.path() + QStringLiteral("kestrova.conf"));  // the name is found without regard to case
    const Caso casos[] = {
        {"CorreoClave=a,b;c", "CorreoClave", "a,b;c"},
        {"DocumentosClave=p\\q#r;s", "DocumentosClave", "p\\q#r;s"},
        {"DocumentosUsuario=u;v, w", "DocumentosUsuario", "u;v, w"},
        {"DocumentosEquiposLocales=PC1,PC2", "DocumentosEquiposLocales", "PC1,PC2"},
        {"  correoservidor  =  smtp = 1 ;x  ", "CorreoServidor", "smtp = 1 ;x"},
        {"PrefijoAdmin=\"  ADMIN.dbo.  \"", "PrefijoAdmin", "  ADMIN.dbo.  "},
        {"WhatsappWeb=\"a;b\"", "WhatsappWeb", "a;b"},
        {"UsuarioIni=\"", "UsuarioIni", "\""},
        {"ClaveIni=", "ClaveIni", ""},
        {"; BaseEstadisticas=COMENTADA", "BaseEstadisticas", "JI_IAAXXUOARQBG"},
        {"#BaseEstadisticas=COMENTADA", "BaseEstadisticas", "JI_IAAXXUOARQBG"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linea);
        // The file name is written upper case, and the same key sits under [Otra] with "no", so a
        // match proves both the case-free file lookup and that only [Ajustes] is read.
        kvtest::WriteFile(pf.path() + QStringLiteral("KESTROVA.CONF"),
                          QByteArray("; settings\r\n[Otra]\r\n") + c.clave + "=no\r\n[Ajustes]\r\n" + c.linea + "\r\n");
        // The second argument is what comes back when the key is absent or only commented out.
        EXPECT_EQ(Ajuste(QString::fromUtf8(c.clave), QStringLiteral("JI_IAAXXUOARQBG")), QString::fromUtf8(c.valor));
    }
    QFile::remove(pf.path() + QStringLiteral("KESTROVA.CONF"));

    // What the program writes reads back as it was written, whatever it holds.
    const QString valores[] = {QStringLiteral("a,b;c"), QStringLiteral("p\\q#r;s"), QStringLiteral(" u;v, w "),
                               QStringLiteral("\"x\""), QStringLiteral("=;#[x]"),   QStringLiteral("ñandú"),
                               QStringLiteral(""),      QStringLiteral("\"")};
    // Each value is written and read back unchanged, even with edge blanks, quotes, separators or
    // non-ASCII text. The writer must therefore store it in a form the reader undoes.
    for (const QString& v : valores) {
        SCOPED_TRACE(v.toStdString());
        ASSERT_TRUE(EscribirAjuste(QStringLiteral("CorreoClave"), v));
        EXPECT_EQ(Ajuste(QStringLiteral("CorreoClave"), QStringLiteral("otro")), v);
    }
    // A value of two lines can't be written as one: refused, the file as it was.
    const QByteArray antes = kvtest::ReadFile(pf.path() + QStringLiteral("kestrova.conf"));
    EXPECT_FALSE(EscribirAjuste(QStringLiteral("CorreoClave"), QStringLiteral("a\nDocumentosClave=b")));
    EXPECT_EQ(kvtest::ReadFile(pf.path() + QStringLiteral("kestrova.conf")), antes);
    // The refused write created no DocumentosClave key, so the default comes back.
    EXPECT_EQ(Ajuste(QStringLiteral("DocumentosClave"), QStringLiteral("ninguna")), QStringLiteral("ninguna"));
}

// The PrefijoAdmin setting is trimmed and given to both connections. ResolverAdmin replaces
// "@Admin_" in SQL with that prefix.
TEST(Startup, AdminPrefixIsASetting) {
    kvtest::ProgramFolder pf(true);
    ASSERT_TRUE(EscribirAjuste(QStringLiteral("PrefijoAdmin"), QStringLiteral(" ADMIN.dbo. ")));
    QString cadena;
    IniciarConexion(false, kDemo, cadena, 3);
    EXPECT_EQ(objConexion().PrefijoAdmin, QStringLiteral("ADMIN.dbo."));
    EXPECT_EQ(objConexion().ResolverAdmin(QStringLiteral("SELECT * FROM @Admin_T")),
              QStringLiteral("SELECT * FROM ADMIN.dbo.T"));
    EXPECT_EQ(objConexionEstadisticas().PrefijoAdmin, QStringLiteral("ADMIN.dbo."));
}

// A failed connection shows its reason once, writes a log line, calls the end handler with code 0
// and throws ProgramEnded. The test can go on only because the handler replaces ending the
// process.
TEST(Startup, NoConnectionEndsTheProgram) {
    kvtest::ProgramFolder pf;
    int ended = -1;
    ui::testing::SetEndHandler([&](int code) { ended = code; });
    QString cadena;
    EXPECT_THROW(IniciarConexion(false, QStringLiteral("@Server=SQLITE; @DbName=NOEXISTE; @Usuario=demo; @Password=x;"),
                                 cadena, 3),
                 ui::ProgramEnded);
    EXPECT_EQ(ended, 0);
    ASSERT_EQ(ui::testing::Shown().size(), 1u);  // the reason, once
    EXPECT_TRUE(ui::testing::Shown()[0].prompt.contains(QStringLiteral("NOEXISTE")));
    // and in the error log, on one line
    const QString log = kvtest::ReadText(pf.tempDir() + QStringLiteral("KVERR.LOG"));
    // The log line is a dd-mm-yyyy date and a time, then the routine, the message and the answer,
    // with one CRLF at the end. The answer is empty because the reason box offers no choice.
    const QRegularExpression linea(
        QStringLiteral("^\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d Rutina: - Conectar "
                       "Mensaje No se pudo conectar con la base de datos\\. "
                       "[^\\r\\n]*NOEXISTE[^\\r\\n]* Respondió : \\r\\n$"));
    EXPECT_TRUE(linea.match(log).hasMatch()) << log.toStdString();
}

// An empty command line opens the login dialog. The handler fills its fields by object name, with
// a wrong password the first time and the right one the second.
TEST(Startup, EmptyCommandLineAsksForTheLogin) {
    kvtest::ProgramFolder pf(true);
    int dialogs = 0;
    ui::testing::SetDialogHandler([&](QDialog& d) {
        ++dialogs;
        // As wide as its title, with room for the title bar's icon and buttons.
        d.show();
        QFont negrita = d.font();
        negrita.setBold(true);
        // The dialog must be at least the title's bold text width plus 120 pixels.
        EXPECT_GE(d.width(), QFontMetrics(negrita).horizontalAdvance(d.windowTitle()) + 120) << d.width();
        d.findChild<QLineEdit*>(QStringLiteral("servidor"))->setText(QStringLiteral("SQLITE"));
        d.findChild<QLineEdit*>(QStringLiteral("base"))->setText(QStringLiteral("DEMO"));
        d.findChild<QLineEdit*>(QStringLiteral("usuario"))->setText(QStringLiteral("demo"));
        d.findChild<QLineEdit*>(QStringLiteral("clave"))
            ->setText(dialogs == 1 ? QStringLiteral("mala") : QStringLiteral("demo"));
        return int(QDialog::Accepted);
    });
    QString cadena;
    IniciarConexion(false, QString(), cadena, 3);
    EXPECT_EQ(dialogs, 2);  // a refused login is told and the dialog offered again
    EXPECT_TRUE(objConexion().Conectado());
    EXPECT_EQ(objConexion().Usuario, QStringLiteral("demo"));
    // The refusal is in the error log too, without the password.
    const QString log = kvtest::ReadText(pf.tempDir() + QStringLiteral("KVERR.LOG"));
    // Only the refused attempt is logged, once, and the password typed for it never reaches the
    // log.
    EXPECT_EQ(log.count(QStringLiteral(" Rutina: - Conectar Mensaje No se pudo conectar con la base de datos. ")), 1)
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("mala")));
}

// With the INI flag, the login comes from the section named by computer and user plus
// "BaseDeDatos". Usuario and UserPassWord are stored ciphered with Cifrar and deciphered on
// reading.
TEST(Startup, IniPathDeciphersTheLogin) {
    kvtest::ProgramFolder pf(true);
    QFile ini(pf.path() + QStringLiteral("RM407ts.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[PUESTO1|ANABaseDeDatos]\nServidor=SQLITE\nDbName=DEMO\nUsuario=%1\nUserPassWord=%2\n")
                  .arg(Cifrar(QStringLiteral("demo")), Cifrar(QStringLiteral("de|mo")))
                  .toUtf8());
    ini.close();
    QString cadena;
    IniciarConexion(true, QString(), cadena, 3);
    EXPECT_TRUE(objConexion().Conectado());
    EXPECT_EQ(objConexion().Password, QStringLiteral("demo"));  // "|" removed
}

// The INI file and kestrova.conf of a shop's Windows computers are in
// windows-1252; the program's own may be UTF-8 (with or without a BOM).
// Either way the computer's section, an accented database folder and an
// accented password reach the connection as written.
TEST(Startup, TheIniFilesAreReadInTheirCodePage) {
    // Each case writes the same INI and settings files in one encoding, with or without a BOM and
    // with CRLF or LF endings.
    struct Caso {
        const char* nombre;
        QByteArray bom, o, O, n, fin;  // "ó", "Ó", "ñ" and the line end in the file
    };
    const Caso casos[] = {
        {"UTF-8 with a BOM, CRLF", "\xEF\xBB\xBF", "\xC3\xB3", "\xC3\x93", "\xC3\xB1", "\r\n"},
        {"UTF-8, LF", "", "\xC3\xB3", "\xC3\x93", "\xC3\xB1", "\n"},
        {"windows-1252, CRLF", "", "\xF3", "\xD3", "\xF1", "\r\n"},
        {"windows-1252, LF", "", "\xF3", "\xD3", "\xF1", "\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        kvtest::ProgramFolder pf(true);
        // KV_EQUIPO gives the computer an accented name. The section header in the file is upper
        // case, so the lookup must decode the file before comparing.
        qputenv("KV_EQUIPO", QStringLiteral("Facturación").toUtf8());
        pf.connect();
        // The login row stores a salted hash of the accented password with 1000 rounds. Only a
        // correctly decoded ClaveIni can match it.
        objConexion().Ejecutar(QStringLiteral("INSERT INTO KV_LOGINS VALUES ('cajero', 'sal', '%1')")
                                   .arg(claves::Hash(QStringLiteral("contraseña"), QStringLiteral("sal"), 1000)));
        objConexion().Cerrar();
        // The database files are copied into an accented folder, and Servidor points there, so a
        // wrong decoding would not find the files.
        const QString carpeta = pf.path() + QStringLiteral("Facturación/");
        ASSERT_TRUE(QDir().mkpath(carpeta));
        ASSERT_TRUE(QFile::copy(pf.dbFile(), carpeta + QStringLiteral("DEMO.db")));
        ASSERT_TRUE(QFile::copy(pf.statsFile(), carpeta + QStringLiteral("JI_IAAXXUOARQBG.db")));
        kvtest::WriteFile(pf.path() + QStringLiteral("RM407ts.INI"),
                          c.bom + "[FACTURACI" + c.O + "N|ANABaseDeDatos]" + c.fin + "Servidor=" +
                              QFile::encodeName(pf.path()) + "Facturaci" + c.o + "n" + c.fin + "DbName=DEMO" + c.fin);
        kvtest::WriteFile(
            pf.path() + QStringLiteral("kestrova.conf"),
            c.bom + "[Ajustes]" + c.fin + "UsuarioIni=cajero" + c.fin + "ClaveIni=contrase" + c.n + "a" + c.fin);
        QString cadena;
        EXPECT_NO_THROW(IniciarConexion(true, QString(), cadena, 3));
        EXPECT_TRUE(objConexion().Conectado());
        // Servidor is the folder path without its trailing slash.
        EXPECT_EQ(objConexion().Servidor, carpeta.chopped(1));
        EXPECT_EQ(objConexion().Usuario, QStringLiteral("cajero"));
        EXPECT_EQ(objConexion().Password, QStringLiteral("contraseña"));
        EXPECT_TRUE(ui::testing::Shown().empty());
    }
}

// Cfg looks up a key in TA_CONFIGURACION without regard to case. An unknown key returns " " and
// clears the optional aux output.
TEST(ConfigStore, ReadsAndWritesOneKey) {
    kvtest::ProgramFolder pf(true);
    pf.connect();
    EXPECT_EQ(Cfg(QStringLiteral("nombre")), QStringLiteral("Distribuidora Kestrova S.A."));
    EXPECT_EQ(gTablaConfiguracion, QStringLiteral("TA_CONFIGURACION"));
    QString aux = QStringLiteral("x");
    EXPECT_EQ(Cfg(QStringLiteral("NO_EXISTE"), &aux), QStringLiteral(" "));
    EXPECT_EQ(aux, QString());
    // A value of blanks written this way reads back as "1".
    GrabaDfg(QStringLiteral("theme"), QStringLiteral("  "), QString(), false, QStringLiteral("DATOS"), true);
    EXPECT_EQ(Cfg(QStringLiteral("theme")), QStringLiteral("1"));
    EXPECT_EQ(Cfg(QStringLiteral(" THEME")), QString());  // found, but no default
    // A numeric value is stored as its text, and the aux text is stored trimmed.
    GrabaDfg(QStringLiteral("clave'rara"), 360, QStringLiteral(" aux "), true, QStringLiteral("G"), false);
    EXPECT_EQ(Cfg(QStringLiteral("CLAVE'RARA"), &aux), QStringLiteral("360"));
    EXPECT_EQ(aux, QStringLiteral("aux"));
    GrabaDfg(QStringLiteral("CLAVE'RARA"), QStringLiteral(" v "), QString(), false, QStringLiteral("G"), false);
    EXPECT_EQ(Cfg(QStringLiteral("clave'rara"), &aux), QStringLiteral(" v "));
    EXPECT_EQ(aux, QStringLiteral("aux"));  // an empty aux keeps the stored one
    RecordsetPtr rs;
    // Keys are stored upper case whatever case they were written in.
    objConexion().AbrirRecordset(QStringLiteral("SELECT Clave FROM TA_CONFIGURACION WHERE Clave = 'theme'"), rs);
    EXPECT_EQ(rs->Text(QStringLiteral("Clave")), QStringLiteral("THEME"));
    objConexion().Cerrar();
    // Once the connection is closed, Cfg returns an empty string instead of the earlier value.
    EXPECT_EQ(Cfg(QStringLiteral("NOMBRE")), QString());
}

// Writes made before any read are still there when the keys are read later, through both the KV
// and the plain store.
TEST(ConfigStore, AWriteBeforeAnyReadIsKept) {
    kvtest::ProgramFolder pf;
    pf.connect();
    GrabaCfgKV(QStringLiteral("FTP_CODIGOCTA"), QStringLiteral("C0042"), QString(), false, QStringLiteral("DATOS"),
               true);
    GrabaDfg(QStringLiteral("email_de"), QStringLiteral("ana@kestrova.example"), QString(), false,
             QStringLiteral("DATOS"), true);
    EXPECT_EQ(CfgKV(QStringLiteral("FTP_CODIGOCTA")), QStringLiteral("C0042"));
    EXPECT_EQ(Cfg(QStringLiteral("email_de")), QStringLiteral("ana@kestrova.example"));
}

TEST(ConfigStore, ReaderErrorsGoToTheDialog) {
    kvtest::ProgramFolder pf;
    pf.connect();
    // Pointing the store at a table that does not exist makes the read fail into the error dialog.
    gTablaConfiguracion = QStringLiteral("NO_HAY_TABLA");
    // The readers go on (Ignore) or leave; they offer no Retry they would not do.
    ui::testing::QueueAnswer(ui::vbAbort);
    EXPECT_EQ(Cfg(QStringLiteral("X")), QString());
    ASSERT_EQ(ui::testing::Shown().size(), 1u);
    EXPECT_TRUE(ui::testing::Shown()[0].title.contains(QStringLiteral("- Cfg")));
    EXPECT_EQ(ui::testing::Shown()[0].style, ui::vbAbortIgnore | ui::vbCritical);
    EXPECT_TRUE(kvtest::ReadText(pf.tempDir() + QStringLiteral("KVERR.LOG"))
                    .endsWith(QStringLiteral("Respondió : Abortar\r\n")));
}

// The prompt shows the error number and the trimmed description. The title joins the source and
// the routine, and the style goes through unchanged. The log records the chosen answer in words,
// here Ignorar.
TEST(ErrorDialog, ShowsLogsAndAnswers) {
    kvtest::ProgramFolder pf;
    ui::testing::QueueAnswer(ui::vbIgnore);
    int r = ManejaError(VbError(-2147217900, QStringLiteral("  Sintaxis incorrecta  "), QStringLiteral("Prog")), 18,
                        QStringLiteral("Cfg"));
    EXPECT_EQ(r, ui::vbIgnore);
    const ui::ShownBox& box = ui::testing::Shown().back();
    EXPECT_EQ(box.prompt, QStringLiteral("Ha ocurrido el Siguiente Error (-2147217900) Sintaxis incorrecta"));
    EXPECT_EQ(box.title, QStringLiteral("Prog - Cfg Aviso al operador!!! - 2 "));
    EXPECT_EQ(box.style, 18);
    QString log = kvtest::ReadText(pf.tempDir() + QStringLiteral("KVERR.LOG"));
    EXPECT_TRUE(
        log.contains(QStringLiteral(" Rutina: - Cfg Mensaje Ha ocurrido el Siguiente Error (-2147217900) Sintaxis "
                                    "incorrecta Respondió : Ignorar\r\n")))
        << log.toStdString();

    // Every line names its routine: without one, the program or component
    // that raised the error.
    ui::testing::QueueAnswer(1);
    // Answer 1 is logged with no word. With no routine given, the source "P" takes its place in
    // both the log and the title.
    ManejaError(VbError(5, QString(), QStringLiteral("P")), 0);
    log = kvtest::ReadText(pf.tempDir() + QStringLiteral("KVERR.LOG"));
    EXPECT_TRUE(
        log.endsWith(QStringLiteral(" Rutina: - P Mensaje Ha ocurrido el Siguiente Error (5) Respondió : \r\n")));
    EXPECT_EQ(ui::testing::Shown().back().title, QStringLiteral("P Aviso al operador!!! - 2 "));
    // With nothing queued and no routine or source, the line names rp_quevandil and logs Abortar.
    ManejaError(VbError(5, QStringLiteral("x")));
    log = kvtest::ReadText(pf.tempDir() + QStringLiteral("KVERR.LOG"));
    EXPECT_TRUE(log.endsWith(
        QStringLiteral(" Rutina: - rp_quevandil Mensaje Ha ocurrido el Siguiente Error (5) x Respondió : Abortar\r\n")))
        << log.toStdString();

    size_t shown = ui::testing::Shown().size();
    // Error number 0 is no error: it returns 0 and shows nothing.
    EXPECT_EQ(ManejaError(VbError(0, QStringLiteral("nada"))), 0);
    EXPECT_EQ(ui::testing::Shown().size(), shown);
}

// GrabarError inserts one AUX_ERR row with the SQL, the computer, the user and the description cut
// to 250 characters (300 in, 250 stored), and it fills proceso.
TEST(ErrorRows, GrabarErrorWritesOneRow) {
    kvtest::ProgramFolder pf;
    pf.connect();
    QString proceso;
    GrabarError(QStringLiteral("INSERT X"), proceso, 2627, QString(300, QLatin1Char('d')));
    EXPECT_FALSE(proceso.isEmpty());
    RecordsetPtr rs;
    objConexion().AbrirRecordset(QStringLiteral("SELECT * FROM AUX_ERR"), rs);
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Text(QStringLiteral("Descripcion")).size(), 250);
    EXPECT_EQ(rs->Text(QStringLiteral("PC")), QStringLiteral("PUESTO1"));
    EXPECT_EQ(rs->Text(QStringLiteral("Usuario")), QStringLiteral("demo"));
    EXPECT_EQ(rs->Text(QStringLiteral("sql")), QStringLiteral("INSERT X"));
    objConexion().Cerrar();
    // With the connection closed, no row is written and no message is shown.
    GrabarError(QStringLiteral("Y"), proceso, 1, QStringLiteral("z"));  // nothing, no message
    EXPECT_TRUE(ui::testing::Shown().empty());
}

// Skin numbers map to a stylesheet file and its INI. An unknown number such as 0 falls back to the
// same file as 7.
TEST(Skins, ChosenByTheIniKey) {
    EXPECT_EQ(SkinDeNumero(4).archivo, QStringLiteral("Styles/iTunes/Normalitunes.qss"));
    EXPECT_EQ(SkinDeNumero(4).ini, QStringLiteral("Normalitunes.ini"));
    EXPECT_EQ(SkinDeNumero(7).archivo, QStringLiteral("Styles/Office2007.qss"));
    EXPECT_EQ(SkinDeNumero(0).archivo, QStringLiteral("Styles/Office2007.qss"));
    kvtest::ProgramFolder pf(true);
    pf.connect();
    QFile ini(pf.path() + QStringLiteral("rm407ts.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The section is the upper-cased user and the database name plus "Styles". Styles=1 picks the
    // Vista stylesheet.
    ini.write("[ANA_DEMOStyles]\nStyles=1\n");
    ini.close();
    QWidget w;
    AplicarSkin(&w);
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("Vista")));
    // If the chosen stylesheet file is missing, the next application raises VbError.
    QFile::remove(pf.path() + QStringLiteral("Styles/Vista.qss"));
    EXPECT_THROW(AplicarSkin(&w), VbError);
}

// Without a user name in the environment the skin keys on the login user.
TEST(Skins, WithoutUserInTheEnvironmentTheLoginUserChooses) {
    kvtest::ProgramFolder pf(true);
    pf.connect();
    const struct passwd* pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    const QString login = QString::fromLocal8Bit(pw->pw_name);
    QFile ini(pf.path() + QStringLiteral("rm407ts.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write((QStringLiteral("[%1_DEMOStyles]\nStyles=1\n").arg(login.toUpper())).toUtf8());
    ini.close();
    const QByteArray user = qgetenv("USER"), logname = qgetenv("LOGNAME");
    // All three user variables are cleared, so the user name must come from the login account's
    // passwd entry.
    for (const char* v : {"KV_USUARIO", "USER", "LOGNAME"}) qunsetenv(v);
    const QString nombre = objEquipo().NombreUsuario();
    QWidget w;
    AplicarSkin(&w);
    // The environment is restored before any expectation runs, and KV_USUARIO is set again for the
    // tests that rely on it.
    if (!user.isNull()) qputenv("USER", user);
    if (!logname.isNull()) qputenv("LOGNAME", logname);
    qputenv("KV_USUARIO", "ana");
    EXPECT_EQ(nombre, login);
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("Vista")));
}

// A skin applied to one window must reach windows created afterwards. Each one should end with the
// skin's e8e8e8 window colour.
TEST(Skins, EveryWindowTakesTheSkin) {
    kvtest::ProgramFolder pf(true);
    pf.connect();
    QWidget principal;
    AplicarSkin(&principal);  // the default skin
    const QColor fondo(0xe8, 0xe8, 0xe8);
    // Windows opened later, which never saw the main window: a dialog, a
    // message box, a pick list.
    QDialog dialogo;
    QMessageBox caja;
    DlgFecha fecha(QDate(2026, 3, 1));
    for (QWidget* v : std::initializer_list<QWidget*>{&principal, &dialogo, &caja, &fecha}) {
        // Polishing applies the application stylesheet now, so the palette read next already
        // reflects it.
        v->ensurePolished();
        EXPECT_EQ(v->palette().color(QPalette::Window), fondo) << v->metaObject()->className();
    }
}
