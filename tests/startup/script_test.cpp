/*
 * Tests GActualizarDatoScript. It joins statement texts into one transaction script, runs and
 * commits it, and on failure rolls back, records the failure in AUX_ERR and either tells the
 * operator or hands back the plain text. The Script fixture holds the output variables, starting
 * from values that show whether a run touched them. Run passes them with the flags for
 * duplicate-key text, reference text and showing messages. OtroPrograma holds a read transaction
 * on a second connection to the same file, and LimiteArchivos caps file size, so that commits and
 * writes can be refused.
 */
#include "helpers.h"
#include "limite_archivos.h"
#include "outside/vb/seams.h"
#include "startup/sentencias.h"
#include "support/fixtures.h"

#include "outside/db/sql_adapter.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// The first statement of most scripts here. Its row being absent after a failure shows the whole
// script was rolled back.
const QString kInsertA = QStringLiteral("INSERT INTO TA_MENU (Clave, Proceso, Nombre) VALUES ('A', 'P', 'Tarea A')");

// Another program on the same database file, through a connection of its
// own: while it reads inside a transaction it keeps the database, so a commit
// of ours cannot take its write lock ("database is locked").
class OtroPrograma {
public:
    // Each instance registers under a fresh UUID name, so its QSqlDatabase connection cannot clash
    // with another named one.
    explicit OtroPrograma(const QString& archivo) : nombre_(QUuid::createUuid().toString()) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre_);
        db.setDatabaseName(archivo);
        db.open();
        // The family's collation and functions, as every program has them.
        QVariant h = db.driver()->handle();
        // The driver's handle QVariant holds the sqlite3 pointer, and its data is read as that
        // pointer to register the extensions.
        sql::RegisterExtensions(*static_cast<sqlite3* const*>(h.data()));
    }
    // Any held transaction is committed before the connection closes and its name is removed.
    ~OtroPrograma() {
        Soltar();
        QSqlDatabase::database(nombre_, false).close();
        QSqlDatabase::removeDatabase(nombre_);
    }
    // In SQLite a plain BEGIN takes no lock. The SELECT inside the transaction takes the shared
    // lock that keeps our commit from writing until Soltar.
    void Tomar() {
        QSqlQuery q(QSqlDatabase::database(nombre_, false));
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN")));
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM TA_MENU")) && q.next());
        tomada_ = true;
    }
    void Soltar() {
        // Calling it without Tomar, or twice, does nothing.
        if (!tomada_) return;
        QSqlQuery(QSqlDatabase::database(nombre_, false)).exec(QStringLiteral("COMMIT"));
        tomada_ = false;
    }
    // What the file holds, as this program sees it.
    int Contar(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(nombre_, false));
        // Returns -1 when the query fails or gives no row, so a count of 0 means the file truly
        // lacks the rows.
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }

private:
    QString nombre_;
    bool tomada_ = false;
};

struct Script : ::testing::Test {
    kvtest::ProgramFolder folder{true};
    // These start values differ from anything a run writes: fallo true, numero -1 and the texts
    // "sin tocar". A test can therefore tell which outputs a run left alone.
    bool fallo = true;
    long numero = -1;
    QString script = QStringLiteral("sin tocar"), error = QStringLiteral("sin tocar");
    void SetUp() override { folder.connect(); }
    void Run(const QStringList& l, bool dup = false, bool ref = false, bool mostrar = true) {
        GActualizarDatoScript(l, fallo, numero, dup, ref, script, error, mostrar);
    }
};

// A list of only empty or blank texts returns with fallo cleared and leaves the other outputs
// alone. It writes no AUX_ERR row and shows nothing.
TEST_F(Script, OnlyEmptyElementsSendNothing) {
    Run({QString(), QStringLiteral("   "), QString()});
    EXPECT_FALSE(fallo);
    EXPECT_EQ(numero, -1);
    EXPECT_EQ(script, QStringLiteral("sin tocar"));
    EXPECT_EQ(error, QStringLiteral("sin tocar"));
    EXPECT_EQ(kvtest::Count(QStringLiteral("AUX_ERR")), 0);
    EXPECT_TRUE(ui::testing::Shown().empty());
}

TEST_F(Script, StatementsCommitAsOneScript) {
    const QString b = QStringLiteral(" INSERT INTO TA_MENU (Clave) VALUES ('B') ");
    Run({QString(), kInsertA, QString(), b, QString()});
    EXPECT_FALSE(fallo);
    EXPECT_EQ(numero, 0);
    // The script handed back is compared character for character, carriage returns and b's
    // surrounding spaces included. numero 0 marks success.
    EXPECT_EQ(script,
              QStringLiteral("BEGIN TRANSACTION \r\r\r") + kInsertA + QStringLiteral("\r") + b + QStringLiteral("\r"));
    EXPECT_EQ(kvtest::Scalar(QStringLiteral("SELECT COUNT(*) FROM TA_MENU WHERE Clave IN ('A', 'B')")).toInt(), 2);
    EXPECT_TRUE(ui::testing::Shown().empty());
}

TEST_F(Script, ApostropheValueIsStoredWhole) {
    // AgregaCampoSentencia collects fields into gCampos, and ArmaSentencia turns them into an
    // INSERT in lista. The quote in O'Brien must survive into the stored row.
    AgregaCampoSentencia(QStringLiteral("Clave"), QStringLiteral("OB"), QStringLiteral("'"), true);
    AgregaCampoSentencia(QStringLiteral("Nombre"), QStringLiteral("O'Brien"), QStringLiteral("'"), false);
    QStringList lista{QString()};
    QString cond;
    ArmaSentencia(gCampos, lista, QStringLiteral("TA_MENU"), false, cond, false);
    Run(lista);
    EXPECT_FALSE(fallo);
    EXPECT_EQ(kvtest::Scalar(QStringLiteral("SELECT Nombre FROM TA_MENU WHERE Clave = 'OB'")).toString(),
              QStringLiteral("O'Brien"));
}

// A refused second statement leaves the first one unwritten, records the
// failure and tells the operator once, or hands the plain text back.
TEST_F(Script, RefusedStatementRollsBackEverything) {
    // dup and ref ask for the plain text on a duplicate or a reference error. In that case no box
    // is shown, error holds the database's text without a "number : " prefix, and Descripcion
    // stays empty. Any other error, or a case without the flag, shows one critical box whose
    // prompt is error. A numero of 0 in a case means any nonzero number.
    struct Case {
        const char* nombre;
        QString segunda;
        bool dup, ref;
        long numero;
        bool mensaje;
    };
    const Case cases[] = {
        {"duplicate", QStringLiteral("INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('NOMBRE', 'x')"), false,
         false, 2627, true},
        {"plain duplicate", QStringLiteral("INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('NOMBRE', 'x')"), true,
         false, 2627, false},
        {"reference", QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, CUENTAPROVEEDOR) VALUES ('Z1', '9999')"),
         false, false, 547, true},
        {"plain reference",
         QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, CUENTAPROVEEDOR) VALUES ('Z1', '9999')"), false, true,
         547, false},
        {"plain duplicate, other error", QStringLiteral("INSERT INTO NO_EXISTE (X) VALUES (1)"), true, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nombre);
        ui::testing::Reset();
        // AUX_ERR is emptied per case, so the single row checked below belongs to this run.
        kv::objConexion().Ejecutar(QStringLiteral("DELETE FROM AUX_ERR"));
        Run({QString(), kInsertA, QString(), c.segunda, QString()}, c.dup, c.ref);
        EXPECT_TRUE(fallo);
        if (c.numero) EXPECT_EQ(numero, c.numero);
        else EXPECT_NE(numero, 0);
        // The first statement succeeded on its own, yet its row is gone: the rollback covers the
        // whole script.
        EXPECT_EQ(kvtest::Scalar(QStringLiteral("SELECT COUNT(*) FROM TA_MENU WHERE Clave = 'A'")).toInt(), 0);
        ASSERT_EQ(kvtest::Count(QStringLiteral("AUX_ERR")), 1);
        EXPECT_EQ(kvtest::Scalar(QStringLiteral("SELECT Error FROM AUX_ERR")).toLongLong(), numero);
        // The AUX_ERR row keeps the error number and the full script as it was run.
        EXPECT_EQ(kvtest::Scalar(QStringLiteral("SELECT sql FROM AUX_ERR")).toString(), script);
        const QString fila = Trim(kvtest::Scalar(QStringLiteral("SELECT Descripcion FROM AUX_ERR")).toString());
        if (c.mensaje) {
            EXPECT_TRUE(error.startsWith(QString::number(numero) + QStringLiteral(" : ")));
            EXPECT_EQ(error.count(QStringLiteral("\r\n")), 1);
            EXPECT_TRUE(error.endsWith(QStringLiteral("\r\n")));
            EXPECT_EQ(fila, Trim(error));
            ASSERT_EQ(ui::testing::Shown().size(), 1u);
            EXPECT_EQ(ui::testing::Shown()[0].title, QStringLiteral("Aviso al Operador!"));
            EXPECT_EQ(ui::testing::Shown()[0].style, ui::vbCritical);
            EXPECT_EQ(ui::testing::Shown()[0].prompt, error);
        } else {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_FALSE(error.contains(QStringLiteral(" : ")));
            EXPECT_TRUE(fila.isEmpty());
            EXPECT_TRUE(ui::testing::Shown().empty());
        }
    }
}

TEST_F(Script, ClosedConnectionIsAFailure) {
    kv::objConexion().Cerrar();
    Run({QString(), kInsertA, QString()}, false, false, true);
    EXPECT_TRUE(fallo);
    // A closed connection fails with 3704, put in front of error, and one box is shown.
    EXPECT_EQ(numero, 3704);
    EXPECT_TRUE(error.startsWith(QStringLiteral("3704 : ")));
    EXPECT_EQ(ui::testing::Shown().size(), 1u);
}

// A commit refused because another program holds the database: Retry
// commits for real (the row is there for everyone afterwards), Abort rolls
// back and leaves the connection ready for the next script.
TEST_F(Script, CommitRefusedWhileAnotherProgramHoldsTheDatabase) {
    const QString kInsertB =
        QStringLiteral("INSERT INTO TA_MENU (Clave, Proceso, Nombre) VALUES ('B', 'P', 'Tarea B')");
    const QString filaA = QStringLiteral("SELECT COUNT(*) FROM TA_MENU WHERE Clave = 'A'");
    // A one-unit command timeout keeps the wait on the other program's lock short.
    objConexion().SetCommandTimeout(1);
    struct Caso {
        const char* nombre;
        int respuesta;
    };
    for (const Caso& c : {Caso{"retry", ui::vbRetry}, Caso{"abort", ui::vbAbort}}) {
        SCOPED_TRACE(c.nombre);
        ui::testing::Reset();
        objConexion().Ejecutar(QStringLiteral("DELETE FROM TA_MENU"));
        objConexion().Ejecutar(QStringLiteral("DELETE FROM AUX_ERR"));
        OtroPrograma otro(folder.dbFile());
        otro.Tomar();
        int dialogos = 0;
        // The handler plays the operator. It checks that the low three bits of the style ask
        // Abort/Retry/Ignore and that the prompt mentions the lock. It releases the other
        // program's transaction before answering, so that a Retry finds the database free.
        ui::testing::SetBoxHandler([&](const ui::ShownBox& b) {
            ++dialogos;
            EXPECT_EQ(b.style & 7, ui::vbAbortRetryIgnore);
            EXPECT_TRUE(b.prompt.contains(QStringLiteral("locked"))) << b.prompt.toStdString();
            otro.Soltar();  // the other program ends its work meanwhile
            return c.respuesta;
        });
        Run({QString(), kInsertA, QString()});
        EXPECT_EQ(dialogos, 1);
        if (c.respuesta == ui::vbRetry) {
            EXPECT_FALSE(fallo);
            EXPECT_EQ(numero, 0);
            // Counts are read through the other connection, so they show what was really committed
            // to the file.
            EXPECT_EQ(otro.Contar(filaA), 1);
            EXPECT_EQ(kvtest::Count(QStringLiteral("AUX_ERR")), 0);
        } else {
            EXPECT_TRUE(fallo);
            EXPECT_NE(numero, 0);
            EXPECT_EQ(otro.Contar(filaA), 0);
            // On Abort the script is rolled back, yet its AUX_ERR row is committed and visible to
            // the other program.
            EXPECT_EQ(otro.Contar(QStringLiteral("SELECT COUNT(*) FROM AUX_ERR")), 1);
        }
        // Nothing is left open: the next script goes through and stays.
        ui::testing::SetBoxHandler(nullptr);
        // A second script must commit with no further dialog, showing that no transaction or lock
        // was left open.
        Run({QString(), kInsertB, QString()});
        EXPECT_FALSE(fallo);
        EXPECT_EQ(otro.Contar(QStringLiteral("SELECT COUNT(*) FROM TA_MENU WHERE Clave = 'B'")), 1);
        EXPECT_EQ(dialogos, 1);
    }
}

// A script whose writes the system refuses (the limit on the size of
// files: at its statement, or at its commit): the operator is told once,
// the reason before the database's words, and nothing of it is written.
TEST_F(Script, AWriteTheSystemRefusesIsToldWithItsReason) {
    // The prompt must give the system's reason before the database's own words.
    const QString motivo =
        QStringLiteral("el archivo supera el tamaño máximo que el sistema permite escribir: disk I/O error");
    struct Caso {
        qint64 limite;
        int estilo;  // the statement's failure is told as such, the commit's under the error dialog
    };
    // A limit of 1 refuses the statement itself, told in a plain critical box. 16384 lets the
    // statement run but refuses the commit, which goes through the Abort/Retry/Ignore error
    // dialog.
    for (const Caso& c : {Caso{1, ui::vbCritical}, Caso{16384, ui::vbAbortRetryIgnore | ui::vbCritical}}) {
        SCOPED_TRACE(c.limite);
        ui::testing::Reset();
        {
            // The limit lasts only for this block, so the checks below read the database without
            // it.
            const kvtest::LimiteArchivos limite(c.limite);
            Run({QString(), kInsertA, QString()});
        }
        EXPECT_TRUE(fallo);
        ASSERT_EQ(ui::testing::Shown().size(), 1u);
        EXPECT_EQ(ui::testing::Shown()[0].style, c.estilo);
        // The reason appears exactly once, even when both the write and the commit failed.
        EXPECT_EQ(ui::testing::Shown()[0].prompt.count(motivo), 1) << ui::testing::Shown()[0].prompt.toStdString();
        EXPECT_EQ(kvtest::Scalar(QStringLiteral("SELECT COUNT(*) FROM TA_MENU WHERE Clave = 'A'")).toInt(), 0);
    }
}

}  // namespace
