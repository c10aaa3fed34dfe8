// Memory that runs out while the voucher command prints: a limit on the
// memory the command may take, stepped over the range where its fill, its
// layout or its PDF runs short. Every run either writes the PDF whole or
// ends with the want of memory told, logged once, and nothing written.
#include "support/fixtures.h"
#include "support/limite_memoria.h"
#include "support/reportes_prueba.h"

#include "outside/db/conexion.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace kvtest {

namespace {

class MemoriaInsuficiente : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kMemoriaLimitable) GTEST_SKIP() << "the sanitizers' memory can't be limited";
        CopiarFormularios(pf.path(), SourcePath(QStringLiteral("reports")));
    }

    // Runs the command on the program folder to the PDF, under a limit on
    // its memory (KB) when one is given; its exit code (-1 when it did not
    // end by itself), what it wrote in `salida` and `error`.
    int correr(qint64 limiteKb = 0) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("es_AR.UTF-8"));
        p.setProcessEnvironment(env);
        if (limiteKb > 0) LimitarMemoria(p, limiteKb * 1024);
        p.start(QStringLiteral(KV_TOOLS_DIR "/kv_comprobante"),
                {QStringLiteral("--carpeta"), pf.path(), demo, QStringLiteral("FC"), QStringLiteral("0001-00000101A"),
                 QStringLiteral("--pdf"), pdf});
        EXPECT_TRUE(p.waitForFinished(120000));
        salida = QString::fromLocal8Bit(p.readAllStandardOutput());
        error = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // Runs the command under each limit over the earlier PDF: the PDF
    // written whole (exit 0, `entero` checks it; the earlier one is put back
    // for the next limit), or the want of memory told on the standard error,
    // one line of the error log for it, the earlier PDF byte for byte and no
    // file beside it. Returns how many runs ran out of memory.
    int porLimite(const std::vector<qint64>& limitesKb, const std::function<void()>& entero) {
        const QByteArray anterior = ReadFile(pdf);
        const QString log = pf.tempDir() + QStringLiteral("KVERR.LOG");
        int sinMemoria = 0;
        for (qint64 kb : limitesKb) {
            SCOPED_TRACE(QStringLiteral("limit %1 KB").arg(kb).toStdString());
            QFile::remove(log);
            const int codigo = correr(kb);
            if (codigo == 0) {
                entero();
                WriteFile(pdf, anterior);
                continue;
            }
            ++sinMemoria;
            EXPECT_EQ(codigo, 1) << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("Memoria insuficiente"))) << error.toStdString();
            EXPECT_TRUE(salida.isEmpty()) << salida.toStdString();
            const QStringList lineas = ReadText(log).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            EXPECT_EQ(lineas.size(), 1) << lineas.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(lineas.filter(QStringLiteral("Memoria insuficiente")).size(), 1)
                << lineas.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(ReadFile(pdf), anterior);
            EXPECT_EQ(QDir(pf.tempDir()).entryList({QStringLiteral("factura*")}, QDir::Files | QDir::Hidden),
                      QStringList{QStringLiteral("factura.pdf")});
        }
        return sinMemoria;
    }

    const QString demo = QStringLiteral("@Server=SQLITE; @DbName=DEMO; @Usuario=demo; @Password=demo;");
    ProgramFolder pf{true};
    const QString pdf = pf.tempDir() + QStringLiteral("factura.pdf");
    QString salida, error;
};

}  // namespace

// An invoice of 20,001 lines (some 700 pages): memory runs out in its fill,
// while its pages are laid out and painted, or while its PDF is finished.
TEST_F(MemoriaInsuficiente, ABigInvoiceIsPrintedWholeOrNotAtAll) {
    ASSERT_EQ(correr(), 0) << error.toStdString();  // the earlier PDF, of the demo invoice
    constexpr int kLineas = 20001;
    pf.connect();
    kv::objConexion().Ejecutar(
        QStringLiteral("DELETE FROM V_MV_CPTEINSUMOS WHERE TC = 'FC' AND IDCOMPROBANTE = '000100000101A'"));
    kv::objConexion().Ejecutar(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, "
                       "idUnidad, CANTIDAD, Cantidadpreparada, CANTIDADAFACTURAR, CANTIDAD_ORIGEN, IMPORTE, "
                       "IMPORTE_S_IVA, AlicIVA, Total, Nro_Lote, Nro_Serie, PorcDto, Impuestos, ControladoPor, "
                       "CantidadUd, IdUnidadBase, Equiv_UDBase) SELECT 'FC', '000100000101A', 0, 'ART0006', "
                       "'Caño galvanizado, renglón ' || i, 'UN', 1, 1, 1, 1, 121, 100, 21, 121, '', '', 0, 0, 0, 1, "
                       "'UN', 1 FROM n")
            .arg(kLineas));
    const int sinMemoria = porLimite({120000, 130000, 136000, 142000, 148000, 156000}, [&] {
        const int paginas = PdfPages(pdf);
        EXPECT_GT(paginas, kLineas / 50);
        EXPECT_TRUE(PdfPageText(pdf, paginas).contains(QStringLiteral("TOTAL")));
    });
    EXPECT_GT(sinMemoria, 0);
}

// A company logo that takes 48 MB once decoded: memory that can't hold it
// in the fill's check or on the page is told as such, never as a damaged
// picture, and never leaves the logo out of a PDF that passes for printed.
TEST_F(MemoriaInsuficiente, APictureThatMemoryCannotHoldIsNotLeftOut) {
    const QString logo = pf.path() + QStringLiteral("logo.jpg");
    ASSERT_TRUE(QFileInfo::exists(logo));
    QImage imagen(6000, 2000, QImage::Format_RGB32);
    for (int y = 0; y < imagen.height(); ++y) {
        auto* fila = reinterpret_cast<QRgb*>(imagen.scanLine(y));
        for (int x = 0; x < imagen.width(); ++x) fila[x] = qRgb(x % 256, y % 256, (x + y) % 256);
    }
    ASSERT_TRUE(imagen.save(logo, "JPG", 80));
    ASSERT_EQ(correr(), 0) << error.toStdString();
    ASSERT_GT(QFileInfo(pdf).size(), QFileInfo(logo).size());  // the logo is in it
    std::vector<qint64> limites;
    for (qint64 kb = 110000; kb <= 165000; kb += 5000) limites.push_back(kb);
    const int sinMemoria = porLimite(limites, [&] { EXPECT_GT(QFileInfo(pdf).size(), QFileInfo(logo).size()); });
    EXPECT_GT(sinMemoria, 0);
}

}  // namespace kvtest
