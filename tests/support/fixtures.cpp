/*
 * Test helpers that read and write files, capture the standard output of the pdftotext and pdfinfo
 * tools, run SQL scripts on SQLite files, and clear the program's global state. ProgramFolder is a
 * scope guard: its constructor clears the globals, builds the main and statistics databases from
 * the project's scripts in a temporary folder, copies resources there and points the program
 * folder and environment at it. connect() is a separate step that opens both connection managers
 * on those files. The destructor clears the globals again. ZonaHoraria swaps the TZ variable for
 * its scope and puts it back afterwards.
 */
#include "fixtures.h"

#include <QApplication>

#include "outside/db/conexion.h"
#include "outside/db/sql_adapter.h"
#include "outside/vb/seams.h"
#include "startup/config.h"
#include "startup/inicio.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <ctime>
#include <sqlite3.h>

namespace kvtest {

// KV_SOURCE_DIR is a string literal joined at compile time, so "db/schema.sql" becomes "<source
// dir>/db/schema.sql".
QString SourcePath(const QString& relative) { return QStringLiteral(KV_SOURCE_DIR "/") + relative; }

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    // A missing or unreadable file gives an empty array, the same result as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString ReadText(const QString& path) { return QString::fromUtf8(ReadFile(path)); }

void WriteFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    // ASSERT_TRUE returns from this void function on failure, so nothing is written; the failure
    // message carries the path.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(data);
}

QString ProgramOutput(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    // The wait is at most 20 seconds and the exit code is not checked; a program that can't start
    // gives an empty string.
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString PdfText(const QString& pdf) {
    // The "-" output name makes pdftotext write to standard output, which ProgramOutput captures.
    return ProgramOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

QString PdfPageText(const QString& pdf, int page) {
    const QString n = QString::number(page);
    // Setting both -f and -l to the same number extracts exactly that one page.
    return ProgramOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), n,
                                                       QStringLiteral("-l"), n, pdf, QStringLiteral("-")});
}

int PdfPages(const QString& pdf) {
    for (const QString& linea : ProgramOutput(QStringLiteral("pdfinfo"), {pdf}).split(u'\n'))
        if (linea.startsWith(QLatin1String("Pages:"))) return linea.mid(6).trimmed().toInt();
    return 0;
}

void RunScript(const QString& dbFile, const QString& scriptFile) {
    QFile f(scriptFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << scriptFile.toStdString();
    QByteArray sql = f.readAll();
    sqlite3* h = nullptr;
    // sqlite3_open creates the file when it is missing, so a fresh temporary path works.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(dbFile).constData(), &h), SQLITE_OK);
    // The project's extensions are registered on this handle before the script runs, so the script
    // can use whatever they add.
    kv::sql::RegisterExtensions(h);
    char* err = nullptr;
    int rc = sqlite3_exec(h, sql.constData(), nullptr, nullptr, &err);
    // The message is copied before sqlite3_free releases it, because the assertion is checked only
    // after the handle is closed.
    std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(h);
    // The check comes after sqlite3_close, so a failing script still leaves the database closed.
    ASSERT_EQ(rc, SQLITE_OK) << msg;
}

void ResetGlobals() {
    // Both connections are closed before their settings are cleared below.
    kv::objConexion().Cerrar();
    kv::objConexionEstadisticas().Cerrar();
    for (kv::ClsConexion* c : {&kv::objConexion(), &kv::objConexionEstadisticas()}) {
        c->Servidor.clear();
        c->BaseDeDatos.clear();
        c->Usuario.clear();
        c->Password.clear();
        c->DatoConexion.clear();
        c->PrefijoAdmin.clear();
        c->SetCommandTimeout(30);
    }
    kv::gSeccionIni.clear();
    kv::gUsuarioLogeado.clear();
    kv::gMenu.clear();
    kv::gParametroAdicional.clear();
    // The cash register global goes back to "1", not to empty.
    kv::gCaja = QStringLiteral("1");
    kv::gConexionReporte.clear();
    kv::gTimeOut = 0;
    kv::gFlatToolbars = QVariant();
    kv::gColorLetra = 0;
    kv::gColorFondo = 0;
    kv::gTablaConfiguracion.clear();
    kv::SetLineaDeComandos(QString());
    kv::ui::testing::Reset();
    // After the seam reset, the end handler becomes one that ignores its code and does nothing.
    kv::ui::testing::SetEndHandler([](int) {});
    // The skin is the whole program's: each test starts without one.
    if (qApp && !qApp->styleSheet().isEmpty()) qApp->setStyleSheet(QString());
}

ProgramFolder::ProgramFolder(bool demoData) {
    // Clearing first keeps state left by an earlier test out of this one.
    ResetGlobals();
    // QFile::copy does not create folders, so these must exist before the copies below.
    QDir(dir_.path()).mkpath(QStringLiteral("tmp"));
    QDir(dir_.path()).mkpath(QStringLiteral("Styles/iTunes"));
    // The schema runs before the demo data, which needs its tables.
    RunScript(dbFile(), SourcePath(QStringLiteral("db/schema.sql")));
    if (demoData) RunScript(dbFile(), SourcePath(QStringLiteral("db/demo.sql")));
    RunScript(statsFile(), SourcePath(QStringLiteral("db/estadisticas.sql")));
    // The result of each copy is not checked, so a missing resource goes unreported.
    for (const char* f :
         {"Styles/Vista.qss", "Styles/WinXP.Luna.qss", "Styles/WinXP.Royale.qss", "Styles/Office2007.qss",
          "Styles/iTunes/Normalitunes.qss", "kestrova.ico", "kestrova.conf", "AFIP.PNG", "logo.jpg"})
        QFile::copy(SourcePath(QStringLiteral("resources/programa/") + QString::fromLatin1(f)),
                    path() + QString::fromLatin1(f));
    kv::SetCarpetaPrograma(path());
    qputenv("TEMP", tempDir().toLocal8Bit());
    qputenv("KV_KEY_FILE", (path() + QStringLiteral("clave.key")).toLocal8Bit());
    qputenv("KV_EQUIPO", "PUESTO1");
    qputenv("KV_USUARIO", "ana");
    // With KV_DATA_DIR unset, XDG_DATA_HOME below decides the data folder.
    qunsetenv("KV_DATA_DIR");
    // The user's data folder of the test (application data location).
    qputenv("XDG_DATA_HOME", (path() + QStringLiteral("datos")).toLocal8Bit());
}

ProgramFolder::~ProgramFolder() {
    // The environment variables set by the constructor are not all removed here; only the program
    // folder, TEMP and XDG_DATA_HOME are undone.
    ResetGlobals();
    kv::SetCarpetaPrograma(QString());
    qunsetenv("TEMP");
    qunsetenv("XDG_DATA_HOME");
}

QString ProgramFolder::path() const { return dir_.path() + QLatin1Char('/'); }
QString ProgramFolder::dbFile() const { return path() + QStringLiteral("DEMO.db"); }
QString ProgramFolder::statsFile() const { return path() + QStringLiteral("JI_IAAXXUOARQBG.db"); }
QString ProgramFolder::tempDir() const { return path() + QStringLiteral("tmp/"); }

void ProgramFolder::connect() {
    kv::ClsConexion& cn = kv::objConexion();
    cn.Servidor = QStringLiteral("SQLITE");
    cn.BaseDeDatos = QStringLiteral("DEMO");
    cn.Usuario = QStringLiteral("demo");
    cn.Password = QStringLiteral("demo");
    // ASSERT_TRUE returns on failure, so the statistics connection is not attempted when the main
    // one fails.
    cn.Conectar(false, 3, QString(), true, false);
    ASSERT_TRUE(cn.Conectado());
    kv::ClsConexion& est = kv::objConexionEstadisticas();
    est.Servidor = QStringLiteral("SQLITE");
    // The database name matches statsFile()'s base name, and the user and password reuse it.
    est.BaseDeDatos = QStringLiteral("JI_IAAXXUOARQBG");
    est.Usuario = est.Password = est.BaseDeDatos;
    est.Conectar(false, 3, QString(), true, false);
    ASSERT_TRUE(est.Conectado());
}

// Whether TZ was set is kept apart from its value, because an unset TZ and an empty one differ.
ZonaHoraria::ZonaHoraria(const char* tz) : antes_(qgetenv("TZ")), habia_(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", tz);
    // tzset makes the C library read TZ again, so local time changes at once rather than at its
    // next lookup.
    tzset();
}

ZonaHoraria::~ZonaHoraria() {
    if (habia_) qputenv("TZ", antes_);
    else qunsetenv("TZ");
    // tzset runs again so the restored zone takes effect immediately.
    tzset();
}

}  // namespace kvtest
