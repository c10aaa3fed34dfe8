// A disk that fills up while the voucher command writes: the PDF it prints
// and the attachment of the mailing never pass for written documents. The
// full disk is a limit on the size of the files the command writes (no root
// needed), stepped over the document's length, and a small file system where
// the test may mount one.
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
#include <QSqlQuery>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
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
                QStringList{QStringLiteral("--carpeta"), pf.path(), demo, QStringLiteral("FC"),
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

    const QString demo = QStringLiteral("@Server=SQLITE; @DbName=DEMO; @Usuario=demo; @Password=demo;");
    ProgramFolder pf{true};
    QString salida, error;
};

// The sending log's rows after the one given: their statuses.
QStringList EstadosDesde(const QString& base, int desde) {
    QStringList estados;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("registro"));
        db.setDatabaseName(base);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT Status FROM v_ma_emailmov WHERE IdEmailMov > %1 ORDER BY IdEmailMov")
                       .arg(desde));
            while (q.next()) estados << q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("registro"));
    return estados;
}

int UltimaFila(const QString& base) {
    int n = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("registro"));
        db.setDatabaseName(base);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT COALESCE(MAX(IdEmailMov), 0) FROM v_ma_emailmov")) && q.next())
                n = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("registro"));
    return n;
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
    ASSERT_TRUE(QDir().mkpath(punto));
    if (::mount("tmpfs", QFile::encodeName(punto).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") != 0)
        GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
    struct Desmontar {
        QByteArray punto;
        ~Desmontar() { ::umount2(punto.constData(), MNT_DETACH); }
    } desmontar{QFile::encodeName(punto)};

    const QString pdf = punto + QStringLiteral("/factura.pdf");
    ASSERT_EQ(correr({QStringLiteral("--pdf"), pdf}), 0) << error.toStdString();
    const QByteArray primero = ReadFile(pdf);
    const QString relleno = punto + QStringLiteral("/relleno");
    for (qint64 libres : {4, 16, 32, 60}) {
        SCOPED_TRACE(libres);
        struct statvfs fs {};
        ASSERT_EQ(::statvfs(QFile::encodeName(punto).constData(), &fs), 0);
        WriteFile(relleno, QByteArray(qsizetype(fs.f_bavail * fs.f_frsize) - libres * 1024, '\0'));
        ASSERT_EQ(QFileInfo(relleno).size(), qint64(fs.f_bavail * fs.f_frsize) - libres * 1024);
        EXPECT_EQ(correr({QStringLiteral("--pdf"), pdf}), 1) << salida.toStdString();
        EXPECT_TRUE(
            error.contains(QStringLiteral("No se pudo escribir el archivo %1: no queda espacio en el disco").arg(pdf)))
            << error.toStdString();
        EXPECT_EQ(ReadFile(pdf), primero);
        EXPECT_EQ(archivosDe(punto), (QStringList{QStringLiteral("factura.pdf"), QStringLiteral("relleno")}));
        QFile::remove(relleno);
    }
}

}  // namespace kvtest
