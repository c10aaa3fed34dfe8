// The login against a damaged row of KV_LOGINS: refused at once, as a wrong
// password is, and the damage told in the error log.
#include "fixtures.h"
#include "outside/db/conexion.h"
#include "outside/db/sql_adapter.h"
#include "outside/vb/seams.h"
#include "startup/inicio.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kv;

namespace {
const QString kDemo =
    QStringLiteral("@Server=SQLITE; @DbName=DEMO; @Usuario=demo; @Password=demo; @UsuarioLogeado=ana; @Caja=2;");

void GuardarHash(const QString& archivo, const QString& hash) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(archivo).constData(), &db), SQLITE_OK);
    sql::RegisterExtensions(db);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE KV_LOGINS SET CLAVE_HASH = ? WHERE USUARIO = 'demo'", -1, &st, nullptr),
              SQLITE_OK);
    const QByteArray h = hash.toUtf8();
    sqlite3_bind_text(st, 1, h.constData(), int(h.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_close(db);
}
}  // namespace

// A row that asks a cost far above today's (computing it would hold the
// login for half a minute or more), or that is in no known form, refuses the
// right password without computing any hash; the operator reads the usual
// refusal and the log names the user and the damaged row, never the
// password nor the stored hash.
TEST(Login, ADamagedRowIsRefusedAtOnceAndLogged) {
    const struct {
        const char* hash;
        const char* motivo;  // in the log line
    } casos[] = {
        {"pbkdf2-sha256$100000000$Uzk0M0UUb0tHmPjHVPHDotOxO1mZXx2pHQSFqkAX06c", "pide 100000000 iteraciones"},
        {"pbkdf2-sha256$1000001$Uzk0M0UUb0tHmPjHVPHDotOxO1mZXx2pHQSFqkAX06c", "pide 1000001 iteraciones"},
        {"pbkdf2-sha256$200000$Uzk0M0UU", "no tiene una forma conocida"},
        {"pbkdf2-sha256$99999999999$Uzk0M0UUb0tHmPjHVPHDotOxO1mZXx2pHQSFqkAX06c", "pide 99999999999 iteraciones"},
        {"pbkdf2-sha256$0$Uzk0M0UUb0tHmPjHVPHDotOxO1mZXx2pHQSFqkAX06c", "pide 0 iteraciones"},
        {"md5$1000$Uzk0M0UUb0tHmPjHVPHDotOxO1mZXx2pHQSFqkAX06c", "no tiene una forma conocida"},
        {"", "no tiene una forma conocida"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.hash);
        kvtest::ProgramFolder pf(true);
        GuardarHash(pf.dbFile(), QString::fromUtf8(c.hash));
        const int antes = claves::HashesCalculados();
        ui::testing::SetEndHandler([](int) {});
        QString cadena;
        EXPECT_THROW(IniciarConexion(false, kDemo, cadena, 3), ui::ProgramEnded);
        EXPECT_FALSE(objConexion().Conectado());
        EXPECT_EQ(claves::HashesCalculados(), antes);  // nothing was computed
        ASSERT_EQ(ui::testing::Shown().size(), 1u);
        EXPECT_TRUE(ui::testing::Shown()[0].prompt.contains(QStringLiteral("Usuario o contraseña incorrectos.")))
            << ui::testing::Shown()[0].prompt.toStdString();
        const QString log = kvtest::ReadText(pf.tempDir() + QStringLiteral("KVERR.LOG"));
        const QRegularExpression linea(
            QStringLiteral(
                "(^|\\n)\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d Rutina: - Conectar Mensaje La fila de "
                "KV_LOGINS del usuario 'demo' está dañada: la clave guardada %1[^\\r\\n]* Respondió : \\r\\n")
                .arg(QRegularExpression::escape(QString::fromUtf8(c.motivo))));
        EXPECT_TRUE(linea.match(log).hasMatch()) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("Uzk0M0UU")));
    }
}

// A sound row of today's cost still opens, its one hash computed.
TEST(Login, ASoundRowStillOpens) {
    kvtest::ProgramFolder pf(true);
    const int antes = claves::HashesCalculados();
    QString cadena;
    IniciarConexion(false, kDemo, cadena, 3);
    EXPECT_TRUE(objConexion().Conectado());
    EXPECT_EQ(claves::HashesCalculados(), antes + 1);
    EXPECT_TRUE(ui::testing::Shown().empty());
    EXPECT_FALSE(QFile::exists(pf.tempDir() + QStringLiteral("KVERR.LOG")) &&
                 kvtest::ReadText(pf.tempDir() + QStringLiteral("KVERR.LOG")).contains(QStringLiteral("KV_LOGINS")));
}
