// A disk that fills up while the voucher command writes: the PDF it prints
// and the attachment of the mailing never pass for written documents, and
// a database that cannot write the print buffer is told as such. The
// full disk is a limit on the size of the files the command writes (no root
// needed), stepped over the document's length, and a small file system where
// the test may mount one.
#include "outside/db/sql_adapter.h"
#include "startup/inicio.h"
#include "support/fixtures.h"
#include "support/limite_archivos.h"
#include "support/reportes_prueba.h"
#include "support/servidor_prueba.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace kvtest {

namespace {

class DiscoLleno : public ::testing::Test {
protected:
    void SetUp() override { CopiarFormularios(pf.path(), SourcePath(QStringLiteral("reports"))); }

    // The invoice's form with a wide picture in its page header, a file
    // beside the form: one row of noise repeated, a small file (PNG filters
    // rows) that the PDF keeps whole, so that the PDF is longer than the
    // database, whose writes a limit under the PDF's length must not stop.
    void AgrandarFactura() {
        QImage imagen(40000, 40, QImage::Format_Grayscale8);
        QRandomGenerator azar(7);
        for (int x = 0; x < imagen.width(); ++x) imagen.scanLine(0)[x] = uchar(azar.bounded(256));
        for (int y = 1; y < imagen.height(); ++y) std::memcpy(imagen.scanLine(y), imagen.scanLine(0), imagen.width());
        ASSERT_TRUE(imagen.save(pf.path() + QStringLiteral("relleno.png")));
        ASSERT_LT(QFileInfo(pf.path() + QStringLiteral("relleno.png")).size(), 200 * 1024);
        const QString form = pf.path() + QStringLiteral("Factura.rpt");
        QString texto = ReadText(form);
        const QString encabezado = QStringLiteral("[EncabezadoPagina]\nAlto = 66\n");
        const qsizetype donde = texto.indexOf(encabezado);
        ASSERT_GE(donde, 0);
        texto.insert(donde + encabezado.size(), QStringLiteral("Imagen    0  0   5  1 | relleno.png\n"));
        WriteFile(form, texto.toUtf8());
    }

    // Runs the command on the program folder, under a limit on the size of
    // the files it writes when one is given; its exit code, and what it
    // wrote in `salida` and `error`.
    int correr(const QStringList& args, qint64 limite = 0, SenalDeLimite senal = SenalDeLimite::Ignorada) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("es_AR.UTF-8"));
        p.setProcessEnvironment(env);
        if (limite > 0) LimitarArchivos(p, limite, senal);
        p.start(QStringLiteral(KV_TOOLS_DIR "/kv_comprobante"),
                QStringList{QStringLiteral("--carpeta"), pf.path(), parametros, QStringLiteral("FC"),
                            QStringLiteral("0001-00000101A")} +
                    args);
        EXPECT_TRUE(p.waitForFinished(120000));
        salida = QString::fromLocal8Bit(p.readAllStandardOutput());
        error = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    QStringList archivosDe(const QString& carpeta) const {
        return QDir(carpeta).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    // The databases of the program folder, or of the folder named as the server.
    QString parametros = QStringLiteral("@Server=SQLITE; @DbName=DEMO; @Usuario=demo; @Password=demo;");
    ProgramFolder pf{true};
    QString salida, error;
};

// A small file system mounted on the folder while the object lives, where
// the test may mount one.
class DiscoChico {
public:
    DiscoChico(const QString& punto, const char* tamano) : punto_(QFile::encodeName(punto)) {
        QDir().mkpath(punto);
        if (::mount("tmpfs", punto_.constData(), "tmpfs", MS_NOSUID | MS_NODEV, tamano) == 0) montado_ = true;
        else motivo_ = std::strerror(errno);
    }
    ~DiscoChico() {
        if (montado_) ::umount2(punto_.constData(), MNT_DETACH);
    }
    DiscoChico(const DiscoChico&) = delete;
    DiscoChico& operator=(const DiscoChico&) = delete;
    bool montado() const { return montado_; }
    const char* motivo() const { return motivo_; }
    // Fills the file system with the file, but the space given.
    void Llenar(const QString& relleno, qint64 libres) const {
        struct statvfs fs {};
        ASSERT_EQ(::statvfs(punto_.constData(), &fs), 0);
        const qint64 largo = qint64(fs.f_bavail * fs.f_frsize) - libres;
        WriteFile(relleno, QByteArray(qsizetype(largo), '\0'));
        ASSERT_EQ(QFileInfo(relleno).size(), largo);
    }

private:
    QByteArray punto_;
    bool montado_ = false;
    const char* motivo_ = "";
};

// The first column of a query's rows on a database file, read apart with
// the family's collation and functions.
QStringList Valores(const QString& base, const QString& sql) {
    QStringList valores;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("registro"));
        db.setDatabaseName(base);
        if (db.open()) {
            kv::sql::RegisterExtensions(*static_cast<sqlite3* const*>(db.driver()->handle().data()));
            QSqlQuery q(db);
            q.exec(sql);
            while (q.next()) valores << q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("registro"));
    return valores;
}
QString Valor(const QString& base, const QString& sql) { return Valores(base, sql).value(0); }

// The sending log's rows after the one given: their statuses.
QStringList EstadosDesde(const QString& base, int desde) {
    return Valores(
        base, QStringLiteral("SELECT Status FROM v_ma_emailmov WHERE IdEmailMov > %1 ORDER BY IdEmailMov").arg(desde));
}

int UltimaFila(const QString& base) {
    return Valor(base, QStringLiteral("SELECT COALESCE(MAX(IdEmailMov), 0) FROM v_ma_emailmov")).toInt();
}

}  // namespace

// `kv_comprobante --pdf` over an earlier PDF of its own: under each limit it
// fails with the reason, the earlier PDF stays byte for byte and nothing is
// left beside it; where nothing limits it, the PDF is written whole.
TEST_F(DiscoLleno, TheVoucherCommandNeverLeavesATruncatedPdf) {
    AgrandarFactura();
    const QString pdf = pf.tempDir() + QStringLiteral("factura.pdf");
    ASSERT_EQ(correr({QStringLiteral("--pdf"), pdf}), 0) << error.toStdString();
    const QByteArray primero = ReadFile(pdf);
    const qint64 largo = primero.size();
    EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("0001-00000101")));
    ASSERT_GT(largo - 400000, QFileInfo(pf.dbFile()).size() + 200 * 1024);
    struct Caso {
        qint64 menos;
        SenalDeLimite senal;  // the system's signal for the limit left as it is: the same failure, told
    } casos[] = {{1, SenalDeLimite::Ignorada},
                 {6000, SenalDeLimite::Ignorada},
                 {40000, SenalDeLimite::Ignorada},
                 {400000, SenalDeLimite::Ignorada},
                 {6000, SenalDeLimite::PorDefecto}};
    for (const Caso& c : casos) {
        const qint64 menos = c.menos;
        SCOPED_TRACE(largo - menos);
        SCOPED_TRACE(c.senal == SenalDeLimite::Ignorada ? "signal ignored" : "signal left at its default");
        EXPECT_EQ(correr({QStringLiteral("--pdf"), pdf}, largo - menos, c.senal), 1) << salida.toStdString();
        EXPECT_TRUE(
            error.contains(QStringLiteral("No se pudo escribir el archivo %1: el archivo supera el tamaño").arg(pdf)))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("No se imprimió el comprobante."))) << error.toStdString();
        EXPECT_TRUE(salida.isEmpty()) << salida.toStdString();
        EXPECT_EQ(ReadFile(pdf), primero);
        EXPECT_EQ(QDir(pf.tempDir()).entryList({QStringLiteral("factura*")}, QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("factura.pdf")});
    }
}

// The automatic mailing under each limit sends nothing: its rows in the
// sending log are failures that give the reason, and the command says so.
TEST_F(DiscoLleno, TheMailingSendsNoTruncatedAttachment) {
    AgrandarFactura();
    ServidorSmtpPrueba smtp;
    ASSERT_GT(smtp.puerto(), 0);
    ASSERT_TRUE(kv::EscribirAjuste(QStringLiteral("CorreoServidor"), QStringLiteral("127.0.0.1")));
    ASSERT_TRUE(kv::EscribirAjuste(QStringLiteral("CorreoClave"), QString()));
    ASSERT_TRUE(kv::EscribirAjuste(QStringLiteral("PuertoSmtpOtro"), QString::number(smtp.puerto())));
    // The attachment's length, from a mailing where nothing limits it.
    ASSERT_EQ(correr({QStringLiteral("--mail")}), 0) << salida.toStdString() << error.toStdString();
    const int enviados = int(smtp.mensajes().size());
    ASSERT_EQ(enviados, 2);
    QDirIterator pdfs(pf.tempDir() + QStringLiteral("E-MAILS"), {QStringLiteral("*.PDF")}, QDir::Files,
                      QDirIterator::Subdirectories);
    ASSERT_TRUE(pdfs.hasNext());
    const qint64 largo = QFileInfo(pdfs.next()).size();
    ASSERT_GT(largo - 400000, QFileInfo(pf.dbFile()).size() + 200 * 1024);
    for (qint64 menos : {1, 6000, 400000}) {
        SCOPED_TRACE(largo - menos);
        const int fila = UltimaFila(pf.dbFile());
        EXPECT_EQ(correr({QStringLiteral("--mail")}, largo - menos), 1) << salida.toStdString();
        EXPECT_EQ(smtp.mensajes().size(), enviados);
        const QStringList estados = EstadosDesde(pf.dbFile(), fila);
        ASSERT_FALSE(estados.isEmpty());
        for (const QString& e : estados) {
            EXPECT_NE(e, QStringLiteral("OK"));
            EXPECT_TRUE(e.contains(QStringLiteral("supera el tamaño"))) << e.toStdString();
        }
        EXPECT_FALSE(salida.contains(QStringLiteral(": OK"))) << salida.toStdString();
        EXPECT_TRUE(salida.contains(QStringLiteral("supera el tamaño"))) << salida.toStdString();
    }
}

// On a small file system (where the test may mount one) the PDF that no
// longer fits is refused with the full disk as the reason, whatever the
// space left, and the earlier PDF stays.
TEST_F(DiscoLleno, OnASmallFileSystemTheReasonIsTheFullDisk) {
    const QString punto = pf.tempDir() + QStringLiteral("chico");
    const DiscoChico disco(punto, "size=256k");
    if (!disco.montado()) GTEST_SKIP() << "no small file system can be mounted here: " << disco.motivo();

    const QString pdf = punto + QStringLiteral("/factura.pdf");
    ASSERT_EQ(correr({QStringLiteral("--pdf"), pdf}), 0) << error.toStdString();
    const QByteArray primero = ReadFile(pdf);
    const QString relleno = punto + QStringLiteral("/relleno");
    for (qint64 libres : {4, 16, 32, 60}) {
        SCOPED_TRACE(libres);
        disco.Llenar(relleno, libres * 1024);
        EXPECT_EQ(correr({QStringLiteral("--pdf"), pdf}), 1) << salida.toStdString();
        EXPECT_TRUE(
            error.contains(QStringLiteral("No se pudo escribir el archivo %1: no queda espacio en el disco").arg(pdf)))
            << error.toStdString();
        EXPECT_EQ(ReadFile(pdf), primero);
        EXPECT_EQ(archivosDe(punto), (QStringList{QStringLiteral("factura.pdf"), QStringLiteral("relleno")}));
        QFile::remove(relleno);
    }
}

// The voucher command whose database cannot write the print buffer: the
// limit on the size of files refuses the journal's first page, a full disk
// the database's own. It fails with the reason, in the operator's words
// before the database's, told once; it prints nothing, and the database is
// whole, without the fill's rows.
TEST_F(DiscoLleno, TheDatabaseThatCannotWriteTheBufferIsToldWithItsReason) {
    const QString pdf = pf.tempDir() + QStringLiteral("factura.pdf");
    const QString preparar = QStringLiteral("No se pudo preparar el comprobante FC 000100000101A: ");
    const QString filas = QStringLiteral("SELECT COUNT(*) FROM Aux_MV_Cpte");
    const QString antes = Valor(pf.dbFile(), filas);
    ASSERT_FALSE(antes.isEmpty());
    EXPECT_EQ(correr({QStringLiteral("--pdf"), pdf}, 4096), 1) << salida.toStdString();
    EXPECT_EQ(
        error.count(preparar + QStringLiteral("el archivo supera el tamaño máximo que el sistema permite escribir: "
                                              "disk I/O error\n")),
        1)
        << error.toStdString();
    EXPECT_TRUE(salida.isEmpty()) << salida.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(Valor(pf.dbFile(), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(Valor(pf.dbFile(), filas), antes);

    // The databases on a small file system that has no room for the fill.
    const QString punto = pf.tempDir() + QStringLiteral("chico");
    const DiscoChico disco(punto, "size=4m");
    if (!disco.montado()) GTEST_SKIP() << "no small file system can be mounted here: " << disco.motivo();
    for (const QString& base : {pf.dbFile(), pf.statsFile()})
        ASSERT_TRUE(QFile::copy(base, punto + QLatin1Char('/') + QFileInfo(base).fileName()));
    const QString lleno = punto + QStringLiteral("/DEMO.db");
    disco.Llenar(punto + QStringLiteral("/relleno"), 0);
    parametros = QStringLiteral("@Server=%1; @DbName=DEMO; @Usuario=demo; @Password=demo;").arg(punto);
    EXPECT_EQ(correr({QStringLiteral("--pdf"), pdf}), 1) << salida.toStdString();
    EXPECT_EQ(error.count(preparar + QStringLiteral("no queda espacio en el disco: database or disk is full\n")), 1)
        << error.toStdString();
    EXPECT_TRUE(salida.isEmpty()) << salida.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
    QFile::remove(punto + QStringLiteral("/relleno"));
    EXPECT_EQ(Valor(lleno, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(Valor(lleno, filas), antes);
}

}  // namespace kvtest
