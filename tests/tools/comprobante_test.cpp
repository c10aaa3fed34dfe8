// The voucher command run as an integrator runs it: a program folder with
// the demo database and the program's forms, the voucher printed to a PDF
// read back as text.
#include "support/fixtures.h"

#include "outside/db/conexion.h"
#include "support/reportes_prueba.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace kvtest {

class Comprobante : public ::testing::Test {
protected:
    void SetUp() override { CopiarFormularios(pf.path(), SourcePath(QStringLiteral("reports"))); }
    // Runs the command; returns its exit code, standard error in `error`.
    int correr(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("es_AR.UTF-8"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KV_TOOLS_DIR "/kv_comprobante"),
                QStringList{QStringLiteral("--carpeta"), pf.path()} + args);
        EXPECT_TRUE(p.waitForFinished(120000));
        error = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitCode();
    }
    const QString demo = QStringLiteral("@Server=SQLITE; @DbName=DEMO; @Usuario=demo; @Password=demo;");
    ProgramFolder pf{true};
    QString error;
};

TEST_F(Comprobante, PrintsTheDemoInvoiceToAPdf) {
    const QString archivo = pf.tempDir() + QStringLiteral("factura.pdf");
    ASSERT_EQ(correr({demo, QStringLiteral("FC"), QStringLiteral("0001-00000101A"), QStringLiteral("--pdf"), archivo}),
              0)
        << error.toStdString();
    const QString texto = PdfText(archivo);
    EXPECT_TRUE(texto.contains(QStringLiteral("0001-00000101"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("1.633,50"))) << texto.toStdString();
}

// A voucher that does not exist, a database that does not open and a call
// without its arguments end with a reason and no file.
TEST_F(Comprobante, FailuresSayWhyAndWriteNothing) {
    const QString archivo = pf.tempDir() + QStringLiteral("nada.pdf");
    struct Caso {
        QStringList args;
        int codigo;
    } casos[] = {
        {{demo, QStringLiteral("FC"), QStringLiteral("0001-99999999A"), QStringLiteral("--pdf"), archivo}, 1},
        {{QStringLiteral("@Server=SQLITE; @DbName=NOEXISTE; @Usuario=demo; @Password=demo;"), QStringLiteral("FC"),
          QStringLiteral("0001-00000101A"), QStringLiteral("--pdf"), archivo},
         1},
        {{demo, QStringLiteral("FC"), QStringLiteral("0001-00000101A")}, 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(correr(c.args), c.codigo);
        EXPECT_FALSE(error.trimmed().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(archivo));
    }
}

// A database of another schema: each failure is told once on the standard
// error and written once to the error log, however often it is met.
TEST_F(Comprobante, ADatabaseOfAnotherSchemaTellsEachFailureOnce) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("otro"));
        db.setDatabaseName(pf.path() + QStringLiteral("OTRO.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE OTRA (A TEXT)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("otro"));
    const QString archivo = pf.tempDir() + QStringLiteral("otro.pdf");
    EXPECT_EQ(correr({QStringLiteral("@Server=SQLITE; @DbName=OTRO; @Usuario=demo; @Password=demo;"),
                      QStringLiteral("FC"), QStringLiteral("0001-00000101A"), QStringLiteral("--pdf"), archivo}),
              1);
    EXPECT_FALSE(QFileInfo::exists(archivo));
    const auto repetidas = [](const QStringList& lineas) {
        QStringList r;
        QSet<QString> vistas;
        for (QString l : lineas) {
            l = l.mid(l.indexOf(QLatin1String("Rutina:")) + 1);  // a log line without its date and time
            if (!l.trimmed().isEmpty() && vistas.contains(l)) r << l;
            vistas.insert(l);
        }
        return r;
    };
    EXPECT_TRUE(error.contains(QStringLiteral("no such table: ta_configuracion"))) << error.toStdString();
    EXPECT_EQ(repetidas(error.split(QLatin1Char('\n'))), QStringList());
    const QString log = ReadText(pf.tempDir() + QStringLiteral("KVERR.LOG"));
    EXPECT_TRUE(log.contains(QStringLiteral("no such table: ta_configuracion"))) << log.toStdString();
    EXPECT_EQ(repetidas(log.split(QLatin1Char('\n'))), QStringList());
}

// A retention certificate asked for by its tax: the tax the payment order
// retained prints; one it did not retain writes nothing and says why.
TEST_F(Comprobante, ACertificateOfATaxNotRetainedSaysWhyAndWritesNothing) {
    const QString archivo = pf.tempDir() + QStringLiteral("certificado.pdf");
    EXPECT_EQ(
        correr({demo, QStringLiteral("SUSS"), QStringLiteral("0002-00000002X"), QStringLiteral("--pdf"), archivo}), 0)
        << error.toStdString();
    EXPECT_TRUE(PdfText(archivo).contains(QStringLiteral("48,40")));
    for (const char* impuesto : {"IBR", "IVA", "GAN"}) {
        SCOPED_TRACE(impuesto);
        QFile::remove(archivo);
        EXPECT_EQ(correr({demo, QString::fromLatin1(impuesto), QStringLiteral("0002-00000002X"),
                          QStringLiteral("--pdf"), archivo}),
                  1);
        EXPECT_TRUE(error.contains(QStringLiteral("La orden de pago PG 0002-00000002X no retuvo")))
            << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(archivo));
    }
}

// Every voucher of the demo prints through the command to a PDF: the voucher
// headers (sales, receipts, payment orders), the purchase, stock and
// accounting vouchers, and the certificate of each tax a payment order
// retained.
TEST_F(Comprobante, EveryDemoVoucherPrints) {
    pf.connect();
    kv::RecordsetPtr rs;
    kv::objConexion().AbrirRecordset(
        QStringLiteral("SELECT TC, IDCOMPROBANTE FROM V_MV_CPTE UNION ALL SELECT TC, IDCOMPROBANTE FROM C_MV_CPTE "
                       "UNION ALL SELECT DISTINCT s.TC, s.IDCOMPROBANTE FROM V_MV_STOCK s JOIN V_TA_CPTE t ON "
                       "t.Codigo = s.TC WHERE t.SISTEMA = 'STOCK' UNION ALL SELECT DISTINCT a.TC, a.SUCURSAL || "
                       "a.NUMERO || a.LETRA FROM MV_ASIENTOS a JOIN V_TA_CPTE t ON t.Codigo = a.TC WHERE t.SISTEMA "
                       "= 'CONTABLE' UNION ALL SELECT CASE a.CUENTA WHEN t.PG_RETIVA THEN 'IVA' WHEN t.PG_RETGAN "
                       "THEN 'GAN' WHEN t.PG_RETIB THEN 'IBR' ELSE 'SUSS' END, a.SUCURSAL || a.NUMERO || a.LETRA FROM "
                       "MV_ASIENTOS a JOIN TA_CUENTASIVA t ON a.CUENTA IN (t.PG_RETIVA, t.PG_RETGAN, t.PG_RETIB, "
                       "t.PG_RETSUSS) WHERE a.TC = 'PG'"),
        rs);
    QStringList vouchers;
    for (; !rs->Eof(); rs->MoveNext())
        vouchers << rs->Text(QStringLiteral("TC")).trimmed() + QLatin1Char(' ') + rs->Field(1).toString();
    // Sales, receipts, payment orders, purchases, stock, entries, certificates.
    ASSERT_GT(vouchers.size(), 40);
    for (const QString& v : vouchers) {
        SCOPED_TRACE(v.toStdString());
        const QString archivo =
            pf.tempDir() + v.section(QLatin1Char(' '), 0, 0) + v.section(QLatin1Char(' '), 1) + QStringLiteral(".pdf");
        EXPECT_EQ(correr({demo, v.section(QLatin1Char(' '), 0, 0), v.section(QLatin1Char(' '), 1),
                          QStringLiteral("--pdf"), archivo}),
                  0)
            << error.toStdString();
        EXPECT_GT(QFileInfo(archivo).size(), 0);
    }
}

}  // namespace kvtest
