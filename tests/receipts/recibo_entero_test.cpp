// A receipt's print buffer is filled whole or not at all: a failing disk, a
// full disk or a killed process leave the user's earlier rows as they were.
// The demo's receipt of customer C001 on a real SQLite file.
#include "outside/db/conexion.h"
#include "outside/vb/seams.h"
#include "receipts/recibos.h"
#include "startup/config.h"
#include "startup/helpers.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kv;
namespace uit = kv::ui::testing;

namespace {

const QString kPuesto = QStringLiteral("PUESTO1|ANA");

// A function of the engine that fails as a disk does.
void fallaDeDisco(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_error(ctx, "disk I/O error", -1);
    sqlite3_result_error_code(ctx, SQLITE_IOERR);
}

struct ReciboEntero : ::testing::Test {
    kvtest::ProgramFolder folder{true};
    kvtest::LocaleScope locale{Regional::commaDecimal()};

    void SetUp() override {
        folder.connect();
        gSeccionIni = kPuesto;
        // An unattended caller: every question is answered by leaving.
        uit::SetBoxHandler([](const ui::ShownBox&) { return int(ui::vbAbort); });
    }
    void TearDown() override { uit::Reset(); }

    void crudo(const QString& s) {
        QSqlQuery q(objConexion().Db());
        ASSERT_TRUE(q.exec(s)) << q.lastError().text().toStdString() << " " << s.toStdString();
    }
    qlonglong pragma(const QString& s) {
        QSqlQuery q(objConexion().Db());
        EXPECT_TRUE(q.exec(s) && q.next()) << q.lastError().text().toStdString();
        return q.value(0).toLongLong();
    }
    // Every row of the user, whole, in its order.
    QStringList filas() {
        RecordsetPtr rs;
        objConexion().AbrirConValores(
            QStringLiteral("SELECT ID || '/' || TC || '/' || IdComprobante || '/' || Tipo || '/' || "
                           "IFNULL(Columna2, '~') || '/' || IFNULL(Columna4, '~') || '/' || IFNULL(Columna8, '~') "
                           "FROM Aux_MV_Cpte WHERE Usuario = ? ORDER BY ID"),
            {kPuesto}, rs);
        QStringList l;
        for (; !rs->Eof(); rs->MoveNext()) l << rs->Field(0).toString();
        return l;
    }
    ResumenRecibo llenar(long copias, long items) {
        QStringList parametros{QString()};
        return GeneraAuxiliarRecibo_PagoCobranza("CB", "0002", "00000001", "X", "", parametros, copias, items);
    }
};

}  // namespace

// An I/O error at one statement: the fill stops, nothing of it stays.
TEST_F(ReciboEntero, AFailingDiskLeavesTheEarlierRows) {
    QVariant h = objConexion().Db().driver()->handle();
    sqlite3* db = *static_cast<sqlite3* const*>(h.data());
    ASSERT_EQ(sqlite3_create_function(db, "falla_de_disco", 0, SQLITE_UTF8, nullptr, fallaDeDisco, nullptr, nullptr),
              SQLITE_OK);
    const char* casos[] = {
        // the first row of the receipt
        "NEW.Tipo = '1' AND NEW.Columna4 IS NOT '  '",
        // a blank row far into the fill
        "NEW.Tipo = '1' AND NEW.Columna4 = '  ' AND (SELECT COUNT(*) FROM Aux_MV_Cpte WHERE Usuario = NEW.Usuario) > "
        "1500",
        // the second copy
        "NEW.Tipo = '2'",
    };
    for (const char* cuando : casos) {
        SCOPED_TRACE(cuando);
        crudo("DROP TRIGGER IF EXISTS falla");
        ASSERT_TRUE(llenar(1, 12).Completo());
        const QStringList antes = filas();
        ASSERT_FALSE(antes.isEmpty());
        crudo(QStringLiteral("CREATE TRIGGER falla BEFORE INSERT ON Aux_MV_Cpte WHEN %1 BEGIN SELECT falla_de_disco(); "
                             "END")
                  .arg(QLatin1String(cuando)));
        const ResumenRecibo r = llenar(2, 3000);
        EXPECT_FALSE(r.terminado);
        EXPECT_FALSE(r.Completo());
        ASSERT_FALSE(r.errores.empty());
        EXPECT_TRUE(r.errores.back().description().contains(QStringLiteral("disk I/O error")));
        EXPECT_FALSE(objConexion().TransaccionAbierta());
        EXPECT_EQ(filas(), antes);
    }
    crudo("DROP TRIGGER falla");
    // The disk mended, the same fill is whole.
    EXPECT_TRUE(llenar(2, 3000).Completo());
    EXPECT_EQ(filas().size(), 6000);
}

// The database's page limit reached anywhere along a fill of about 6,000
// rows: afterwards the buffer holds the whole receipt or the earlier rows.
TEST_F(ReciboEntero, AFullDiskLeavesTheWholeReceiptOrTheEarlierRows) {
    int llenas = 0, vueltas = 0;
    for (int extra = 0; extra < 2000 && llenas == 0; extra += 9) {
        SCOPED_TRACE(extra);
        ASSERT_TRUE(llenar(1, 12).Completo());
        const QStringList antes = filas();
        crudo("VACUUM");
        pragma(QStringLiteral("PRAGMA max_page_count = %1").arg(pragma("PRAGMA page_count") + extra));
        const ResumenRecibo r = llenar(2, 3000);
        pragma("PRAGMA max_page_count = 1073741823");
        EXPECT_FALSE(objConexion().TransaccionAbierta());
        const QStringList despues = filas();
        if (r.Completo()) {
            EXPECT_EQ(despues.size(), 6000);
            ++llenas;
        } else {
            EXPECT_FALSE(r.errores.empty());
            EXPECT_EQ(despues, antes) << despues.size() << " rows";
            ++vueltas;
        }
    }
    EXPECT_EQ(llenas, 1);
    EXPECT_GT(vueltas, 3);
}

// The program that fills the receipt is killed while it writes: the next
// program finds the user's earlier rows.
TEST_F(ReciboEntero, AKilledFillLeavesTheEarlierRows) {
    // The voucher command fills the receipt with the configured copies and
    // items: 20,000 rows, a fill that lasts.
    const int filasEnteras = 20000;
    objConexion().Ejecutar("UPDATE TA_CONFIGURACION SET Valor = '10000' WHERE Clave = 'CobranzasItems'");
    objConexion().Ejecutar("UPDATE TA_CONFIGURACION SET Valor = '2' WHERE Clave = 'CobranzasCopiasPorPagina'");
    for (const QString& f : QDir(kvtest::SourcePath(QStringLiteral("reports"))).entryList({"*.rpt"}))
        QFile::copy(kvtest::SourcePath(QStringLiteral("reports/") + f), folder.path() + f);
    const QString diario = folder.dbFile() + QStringLiteral("-journal");
    int muertos = 0;
    for (int vuelta = 0; vuelta < 3; ++vuelta) {
        SCOPED_TRACE(vuelta);
        ASSERT_TRUE(llenar(1, 12).Completo());
        const QStringList antes = filas();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("es_AR.UTF-8"));
        env.insert(QStringLiteral("KV_USUARIO"), QStringLiteral("ANA"));
        p.setProcessEnvironment(env);
        p.start(
            QStringLiteral(KV_TOOLS_DIR "/kv_comprobante"),
            {QStringLiteral("--carpeta"), folder.path(),
             QStringLiteral("@Server=SQLITE; @DbName=DEMO; @Usuario=demo; @Password=demo;"), QStringLiteral("CB"),
             QStringLiteral("0002-00000001X"), QStringLiteral("--pdf"), folder.tempDir() + QStringLiteral("r.pdf")});
        ASSERT_TRUE(p.waitForStarted(30000));
        // Killed in the middle of its fill: once some of its rows are in the
        // database, or while its transaction lasts (its journal stays).
        for (int seguidas = 0; p.state() != QProcess::NotRunning;) {
            seguidas = QFileInfo::exists(diario) ? seguidas + 1 : 0;
            const int n = filas().size();
            if (seguidas >= 10 || (n != antes.size() && n != filasEnteras)) {
                p.kill();
                ++muertos;
                break;
            }
            p.waitForFinished(1);
        }
        p.waitForFinished(60000);
        const QStringList despues = filas();
        // Killed while it wrote: the earlier rows; ended on its own: the whole receipt.
        if (despues.size() != filasEnteras) { EXPECT_EQ(despues, antes) << despues.size() << " rows"; }
    }
    EXPECT_GT(muertos, 0);
}
