// The voucher command's PDF never takes the place of anything but an
// earlier PDF of the program's, and only when the new one was printed whole:
// the database, a form and the settings named as the PDF are refused and
// kept, and a print that fails keeps the earlier PDF.
#include "support/fixtures.h"
#include "support/reportes_prueba.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace kvtest {

namespace {

class DestinoPdf : public ::testing::Test {
protected:
    void SetUp() override { CopiarFormularios(pf.path(), SourcePath(QStringLiteral("reports"))); }
    // Prints a voucher to `pdf` from the program folder as the working
    // folder (a relative name is one of the program folder); the exit code,
    // the standard error in `error`.
    int imprimir(const QString& voucher, const QString& pdf) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("es_AR.UTF-8"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(pf.path());
        p.start(QStringLiteral(KV_TOOLS_DIR "/kv_comprobante"),
                {QStringLiteral("--carpeta"), pf.path(),
                 QStringLiteral("@Server=SQLITE; @DbName=DEMO; @Usuario=demo; @Password=demo;"), QStringLiteral("FC"),
                 voucher, QStringLiteral("--pdf"), pdf});
        EXPECT_TRUE(p.waitForFinished(120000));
        error = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitCode();
    }
    ProgramFolder pf{true};
    QString error;
};

}  // namespace

TEST_F(DestinoPdf, TheDatabaseAFormAndTheSettingsAreNeverReplaced) {
    const struct {
        const char* que;
        QString archivo;  // as given on the command line
        QString ruta;     // the file
    } casos[] = {
        {"the database", pf.dbFile(), pf.dbFile()},
        {"a form, by a relative name", QStringLiteral("Factura.rpt"), pf.path() + QStringLiteral("Factura.rpt")},
        {"the settings", pf.path() + QStringLiteral("kestrova.conf"), pf.path() + QStringLiteral("kestrova.conf")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        const QByteArray antes = ReadFile(c.ruta);
        ASSERT_FALSE(antes.isEmpty());
        EXPECT_EQ(imprimir(QStringLiteral("0001-00000101A"), c.archivo), 1);
        EXPECT_TRUE(error.contains(QStringLiteral("No se reemplaza el archivo ") + c.ruta)) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("No se imprimió el comprobante."))) << error.toStdString();
        // The database takes the print buffer's rows on every print: it stays a
        // database (and serves the print below); the others stay as they were.
        if (c.ruta == pf.dbFile()) EXPECT_TRUE(ReadFile(c.ruta).startsWith(QByteArray("SQLite format 3\0", 16)));
        else EXPECT_EQ(ReadFile(c.ruta), antes);
    }
    // The database and the forms still serve.
    const QString pdf = pf.tempDir() + QStringLiteral("factura.pdf");
    ASSERT_EQ(imprimir(QStringLiteral("0001-00000101A"), pdf), 0) << error.toStdString();
    EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("0001-00000101"))) << PdfText(pdf).toStdString();
}

TEST_F(DestinoPdf, AFailedPrintKeepsTheEarlierPdfAndAWholeOneReplacesIt) {
    const QString pdf = pf.tempDir() + QStringLiteral("factura.pdf");
    ASSERT_EQ(imprimir(QStringLiteral("0001-00000101A"), pdf), 0) << error.toStdString();
    const QByteArray primero = ReadFile(pdf);
    ASSERT_TRUE(primero.startsWith("%PDF-"));

    // The invoice form missing: the print fails, the earlier PDF stays.
    const QString form = pf.path() + QStringLiteral("Factura.rpt");
    ASSERT_TRUE(QFile::rename(form, form + QStringLiteral(".aparte")));
    EXPECT_EQ(imprimir(QStringLiteral("0001-00000102B"), pdf), 1);
    EXPECT_EQ(ReadFile(pdf), primero);
    EXPECT_EQ(QDir(pf.tempDir()).entryList({QStringLiteral("factura*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("factura.pdf")});

    // With the form back, the next invoice takes its place.
    ASSERT_TRUE(QFile::rename(form + QStringLiteral(".aparte"), form));
    ASSERT_EQ(imprimir(QStringLiteral("0001-00000102B"), pdf), 0) << error.toStdString();
    const QString texto = PdfText(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("0001-00000102"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("0001-00000101"))) << texto.toStdString();
}

}  // namespace kvtest
