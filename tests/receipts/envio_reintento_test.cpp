// The mailing's print refused because another program of the same
// workstation and user took the print buffer between the fill and the print:
// the mailing fills again and prints again; only when every try was refused
// does it fail, with a reason that says what happened. The other program is
// played by the report driver's observer, which fills or empties the
// buffer's rows of the key just before chosen prints read them.
#include "entorno_envio.h"

#include "vouchers/sello_buffer.h"

#include "outside/db/sql_adapter.h"
#include "vouchers/buffer.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <set>
#include <sqlite3.h>

using namespace kv;
using namespace kvtest;

namespace {

// What the other program does to the key's rows.
enum class Otro { Llena, Vacia };

const QString kClaveBuffer = QStringLiteral("PUESTO1|ANA");

void Interferir(Otro otro) {
    ClsConexion& cn = objConexion();
    cn.EjecutarConValores(QStringLiteral("DELETE FROM Aux_MV_Cpte WHERE Usuario = ?"), {kClaveBuffer});
    if (otro == Otro::Llena)
        cn.EjecutarConValores(QStringLiteral("INSERT INTO Aux_MV_Cpte (TC, Usuario, Tipo, IdComprobante) "
                                             "VALUES ('FC  ', ?, '', '000100000102B')"),
                              {kClaveBuffer});
}

}  // namespace

// Refused once, or at every try but the last: the buffer is filled again and
// the prints not made yet are made; the voucher is sent whole, once.
TEST_F(EnvioTest, APrintRefusedBecauseAnotherProgramTookTheBufferIsMadeAgain) {
    Servidor();
    Regla(QStringLiteral("FC CB"), true);
    // Each try that is refused is refused at its first print: the prints
    // before which the other program goes at every try but the last.
    std::set<int> todasMenosLaUltima;
    for (int i = 1; i < vouchers::kIntentosDelBuffer; ++i) todasMenosLaUltima.insert(i);
    struct Caso {
        const char* nombre;
        const char* tc;
        const char* id;
        Otro otro;
        std::set<int> antesDe;  // the prints (1, 2, ...) the other program goes before
        const char* numero;     // the voucher's number as its page shows it
    } casos[] = {
        {"refilled before the first print only", "FC", "000100000101A", Otro::Llena, {1}, "0001-00000101"},
        {"refilled before the attachment's print only", "FC", "000100000101A", Otro::Llena, {2}, "0001-00000101"},
        {"a receipt, emptied before its first print", "CB", "000200000001X", Otro::Vacia, {1}, "0002-00000001"},
        {"refilled at every try but the last", "FC", "000100000101A", Otro::Llena, todasMenosLaUltima, "0001-00000101"},
    };
    // The account of both vouchers, Construcciones Delta: its contacts.
    const QStringList para{QStringLiteral("administracion@delta.example"), QStringLiteral("jquiroga@delta.example")};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        NadieDebePreguntar();
        Sql("DELETE FROM v_ma_emailmov");
        QDir(pf.tempDir() + QStringLiteral("E-MAILS")).removeRecursively();
        const int antes = int(smtp->mensajes().size());
        int impresiones = 0;
        objReporte().Observador = [&](const LlamadaReporte& l) {
            if (l.tipo == LlamadaReporte::Imprimir && c.antesDe.count(++impresiones)) Interferir(c.otro);
            return false;
        };
        Enviar(c.tc, c.id, "");
        objReporte().Observador = nullptr;

        // Sent whole, once, to the account's contacts.
        const QList<QJsonObject> mensajes = smtp->mensajes().mid(antes);
        EXPECT_EQ(Destinatarios(mensajes), para);
        for (const QJsonObject& m : mensajes) EXPECT_EQ(Adjuntos(m).size(), 1);
        RecordsetPtr rs = Log();
        EXPECT_EQ(rs->RecordCount(), para.size());
        for (; !rs->Eof(); rs->MoveNext()) EXPECT_EQ(rs->Text(QStringLiteral("Status")), QStringLiteral("OK"));
        // The attachment is the voucher's own.
        QStringList pdfs;
        for (const QString& a : ArchivosEnviados())
            if (a.endsWith(QLatin1String(".PDF"))) pdfs << a;
        ASSERT_EQ(pdfs.size(), 1);
        const QString texto = PdfText(pdfs[0]);
        EXPECT_TRUE(texto.contains(QLatin1String(c.numero))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QLatin1String("0001-00000102"))) << texto.toStdString();
    }
}

// A mailing nobody watches keeps the buffer from its fill to its last print:
// another program that tries to fill it meanwhile finds the database's write
// lock taken (and would wait for it), and has it again once the mailing has
// printed.
TEST_F(EnvioTest, WhileNobodyWatchesAnotherProgramsFillWaitsForThePrints) {
    Servidor();
    Regla(QStringLiteral("FC"), true);
    NadieDebePreguntar();
    const QString nombre = QStringLiteral("otro programa");
    {
        QSqlDatabase otro = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        otro.setDatabaseName(pf.dbFile());
        otro.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        ASSERT_TRUE(otro.open());
    }
    // Whether the other program could begin a fill now (and gives it up).
    const auto otroLlena = [&] {
        QSqlQuery q(QSqlDatabase::database(nombre));
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) return false;
        q.exec(QStringLiteral("ROLLBACK"));
        return true;
    };
    std::vector<bool> pudo;
    objReporte().Observador = [&](const LlamadaReporte& l) {
        if (l.tipo == LlamadaReporte::Imprimir) pudo.push_back(otroLlena());
        return false;
    };
    Enviar("FC", "000100000101A", "C001");
    objReporte().Observador = nullptr;
    EXPECT_EQ(pudo, (std::vector<bool>{false, false}));  // both prints, the copy and the attachment
    EXPECT_TRUE(otroLlena());
    EXPECT_EQ(smtp->mensajes().size(), 2);
    QSqlDatabase::database(nombre, false).close();
    QSqlDatabase::removeDatabase(nombre);
}

// A fill, and a run nobody watches from its fill to its last print, keep no
// reader of the database waiting: a reader on another connection, which
// gives up at once when it meets a lock, reads all along (between the
// engine's steps of every statement, and at each print). The page cache is
// cut to a few pages, as a long voucher outgrows the usual one: SQLite would
// otherwise write the buffer's pages into the database before the commit,
// under the lock that keeps every reader out until the transaction ends.
TEST_F(EnvioTest, AFillAndAPrintNobodyWatchesKeepNoReaderWaiting) {
    Servidor();
    Regla(QStringLiteral("FC"), true);
    NadieDebePreguntar();
    struct Lector {
        sqlite3* propio = nullptr;
        sqlite3* escritor = nullptr;
        int lecturas = 0, esperas = 0;
        void leer() {
            const int rc = sqlite3_exec(propio, "SELECT count(*) FROM Aux_MV_Cpte", nullptr, nullptr, nullptr);
            ++(rc == SQLITE_OK ? lecturas : esperas);
        }
        // Called every few hundred steps of the engine on the connection under test.
        static int paso(void* p) {
            auto* l = static_cast<Lector*>(p);
            if (!sqlite3_get_autocommit(l->escritor)) l->leer();
            return 0;
        }
    } lector;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(pf.dbFile()).constData(), &lector.propio), SQLITE_OK);
    ASSERT_TRUE(sql::RegisterExtensions(lector.propio));  // the schema's collation
    const QVariant h = objConexion().Db().driver()->handle();
    lector.escritor = *static_cast<sqlite3* const*>(h.data());
    ASSERT_EQ(sqlite3_exec(lector.escritor, "PRAGMA cache_size=10", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_progress_handler(lector.escritor, 200, &Lector::paso, &lector);

    // A fill alone.
    QString tc = QStringLiteral("FC");
    EXPECT_EQ(vouchers::GeneraAuxiliarComprobante(tc, QStringLiteral("000100000101A")).comprobantes, 1);
    const int enElLlenado = lector.lecturas;
    EXPECT_GT(enElLlenado, 0);
    // The mailing that keeps the buffer from its fill to its last print.
    int impresiones = 0;
    objReporte().Observador = [&](const LlamadaReporte& l) {
        if (l.tipo == LlamadaReporte::Imprimir) {
            ++impresiones;
            lector.leer();
        }
        return false;
    };
    Enviar("FC", "000100000101A", "C001");
    objReporte().Observador = nullptr;
    sqlite3_progress_handler(lector.escritor, 0, nullptr, nullptr);
    sqlite3_exec(lector.escritor, "PRAGMA cache_size=-2000", nullptr, nullptr, nullptr);
    sqlite3_close(lector.propio);

    EXPECT_EQ(impresiones, 2);
    EXPECT_GT(lector.lecturas, enElLlenado + impresiones);
    EXPECT_EQ(lector.esperas, 0);
    EXPECT_EQ(smtp->mensajes().size(), 2);
}

// When every try was refused, nothing is sent and the failure row says what
// happened to the buffer, naming its key: filled again, or emptied. An
// operator watching is told once, at the last try.
TEST_F(EnvioTest, WhenEveryTryIsRefusedTheRowSaysWhatHappenedToTheBuffer) {
    Servidor();
    Regla(QStringLiteral("FC"), true);
    Regla(QStringLiteral("CB"), false);
    struct Caso {
        const char* tc;
        const char* id;
        Otro otro;
        bool atendido;
        const char* motivo;
    } casos[] = {
        {"FC", "000100000101A", Otro::Llena, false, "Otro programa volvió a llenar el buffer de impresión de la clave"},
        {"FC", "000100000101A", Otro::Vacia, false, "Otro programa vació el buffer de impresión de la clave"},
        {"CB", "000200000001X", Otro::Llena, true, "Otro programa volvió a llenar el buffer de impresión de la clave"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tc) + (c.otro == Otro::Llena ? " refilled" : " emptied"));
        ui::testing::Reset();
        if (!c.atendido) NadieDebePreguntar();
        Sql("DELETE FROM v_ma_emailmov");
        int impresiones = 0;
        objReporte().Observador = [&](const LlamadaReporte& l) {
            if (l.tipo == LlamadaReporte::Imprimir) {
                ++impresiones;
                Interferir(c.otro);
            }
            return false;
        };
        ventanas = 0;
        Enviar(c.tc, c.id, "");
        objReporte().Observador = nullptr;

        EXPECT_TRUE(smtp->mensajes().isEmpty());
        EXPECT_EQ(ventanas, 0);
        // Each try filled again and was refused at its first print.
        EXPECT_EQ(impresiones, vouchers::kIntentosDelBuffer);
        RecordsetPtr rs = Log();
        ASSERT_EQ(rs->RecordCount(), 1);
        const QString estado = rs->Text(QStringLiteral("Status"));
        const QString motivo = QString::fromUtf8(c.motivo) + QStringLiteral(" \"%1\"").arg(kClaveBuffer);
        EXPECT_TRUE(estado.contains(motivo)) << estado.toStdString();
        EXPECT_FALSE(estado.contains(QStringLiteral("mismo usuario ("))) << estado.toStdString();
        if (c.atendido) {
            ASSERT_EQ(ui::testing::Shown().size(), 1u);
            EXPECT_TRUE(ui::testing::Shown()[0].prompt.contains(motivo))
                << ui::testing::Shown()[0].prompt.toStdString();
        }
        EXPECT_FALSE(frmEnviar().Cargado());
    }
}

// Another failure of the print is not tried again: a form that can't be
// read fails at once, as before.
TEST_F(EnvioTest, OnlyTheRefusalForAnotherProgramIsTriedAgain) {
    Servidor();
    Regla(QStringLiteral("FC"), true);
    NadieDebePreguntar();
    Sql("UPDATE TA_REPORTES SET Archivo = 'Roto.rpt' WHERE NOMBRE = 'FC-A'");
    int impresiones = 0;
    objReporte().Observador = [&](const LlamadaReporte& l) {
        impresiones += l.tipo == LlamadaReporte::Imprimir;
        return false;
    };
    Enviar("FC", "000100000101A", "");
    objReporte().Observador = nullptr;
    EXPECT_EQ(impresiones, 1);
    EXPECT_TRUE(smtp->mensajes().isEmpty());
    RecordsetPtr rs = Log();
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_TRUE(rs->Text(QStringLiteral("Status")).contains(QStringLiteral("Roto.rpt")));
}
