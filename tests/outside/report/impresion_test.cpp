// Printing for real: the system's print queues by name through a private
// print scheduler with PDF queues (copies and the queue chosen checked on
// the files it writes and in its page log), a report that fails midway and
// never reaches the printer, and the PDF pseudo printer with copies.
#include "fixtures.h"
#include "limite_archivos.h"
#include "outside/archivo_entero.h"
#include "outside/db/conexion.h"
#include "outside/reporte.h"
#include "servidor_impresion.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>
#include <cerrno>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// A report of the print buffer whose title is the job's name; with error
// it fails on its 150th row, on its third page.
QString definicion(const QString& titulo, bool conError) {
    return QStringLiteral(R"(
[Reporte]
Titulo = %1
[Datos]
Origen = AUX_MV_CPTE
Orden = {AUX_MV_CPTE.ID}
[EncabezadoReporte]
Alto = 8
Especial 0 0 100 8 | Titulo | negrita tam=12
[Detalle]
Alto = 5
Campo  0 0 20 5 | {AUX_MV_CPTE.ID}
Campo 20 0 60 5 | {AUX_MV_CPTE.COLUMNA1}
%2
)")
        .arg(titulo, conError ? QStringLiteral("Campo 80 0 20 5 | 1 / ({AUX_MV_CPTE.ID} - 150)") : QString());
}

class Impresion : public ::testing::Test {
protected:
    void SetUp() override {
        carpeta_ = std::make_unique<kvtest::ProgramFolder>();
        carpeta_->connect();
        for (int i = 1; i <= 200; ++i)
            objConexion().Ejecutar(
                QStringLiteral("INSERT INTO Aux_MV_Cpte (ID, TC, Usuario, IdComprobante, Columna1) VALUES (%1, 'OT', "
                               "'PC1|ANA', '000100000001A', 'Renglon %1')")
                    .arg(i));
        marca_ = QUuid::createUuid().toString(QUuid::Id128).left(10);
        kvtest::WriteFile(carpeta_->path() + QStringLiteral("Lista.rpt"),
                          definicion(QStringLiteral("Lista ") + marca_, false).toUtf8());
        kvtest::WriteFile(carpeta_->path() + QStringLiteral("Falla.rpt"),
                          definicion(QStringLiteral("Falla ") + marca_, true).toUtf8());
        reporte_.RutaReportes = carpeta_->path();
        reporte_.Destino = ClsReporte::DestinoImpresora;
    }
    // One request: a print on the printer named, with copies.
    void imprimir(const QString& impresora, int copias, const QString& reporte = QStringLiteral("Lista"),
                  const QString& seleccion = QStringLiteral("{AUX_MV_CPTE.ID} <= 10")) {
        PedidoImpresion pedido(reporte_);
        reporte_.NombreImpresora = impresora;
        reporte_.DriverImpresora = impresora.section(QLatin1Char('|'), 0, 0);
        reporte_.PuertoImpresora = impresora.section(QLatin1Char('|'), 1);
        reporte_.Copias = int16_t(copias);
        reporte_.Imprimir(reporte, {}, seleccion);
        reporte_.AjustePosterior(30);
    }
    std::unique_ptr<kvtest::ProgramFolder> carpeta_;
    ClsReporte reporte_;
    QString marca_;
};

}  // namespace

TEST_F(Impresion, QueuesByNameWithTheirCopies) {
    kvtest::ServidorImpresion cups({{QStringLiteral("KV_FACTURAS"), QStringLiteral("Facturas del Mostrador")},
                                    {QStringLiteral("KV_REMITOS"), QString()}});
    if (!cups.disponible()) GTEST_SKIP() << cups.motivo().toStdString();
    EXPECT_EQ(ClsReporte::Impresoras().size(), 2);
    EXPECT_TRUE(ClsReporte::Impresoras().contains(QStringLiteral("KV_REMITOS")));

    struct Caso {
        QString nombre;  // as the voucher settings hold it
        int copias;
        QString cola;
    } casos[] = {
        {QStringLiteral("kv_remitos|LPT1"), 2, QStringLiteral("KV_REMITOS")},
        {QStringLiteral("Facturas del Mostrador"), 1, QStringLiteral("KV_FACTURAS")},
        {QStringLiteral("\\\\SERVIDOR\\KV_FACTURAS|"), 3, QStringLiteral("KV_FACTURAS")},
        {QStringLiteral("KV REMITOS"), 1, QStringLiteral("KV_REMITOS")},
    };
    for (const Caso& c : casos) imprimir(c.nombre, c.copias);
    // A printer that doesn't exist: the error names the queues there are.
    try {
        imprimir(QStringLiteral("HP LaserJet 1020|USB001"), 1);
        ADD_FAILURE() << "no error";
    } catch (const VbError& e) {
        EXPECT_TRUE(e.description().contains(
            QStringLiteral("No se encuentra la impresora \"HP LaserJet 1020\" en este equipo")));
        EXPECT_TRUE(e.description().contains(QStringLiteral("KV_FACTURAS"))) << e.description().toStdString();
    }
    // A job left midway by an error never reaches the printer: only the
    // next, good one does.
    EXPECT_THROW(imprimir(QStringLiteral("KV_FACTURAS"), 1, QStringLiteral("Falla"), QString()), VbError);
    imprimir(QStringLiteral("KV_FACTURAS"), 1, QStringLiteral("Lista"), QStringLiteral("{AUX_MV_CPTE.ID} > 190"));

    // Each print one job on the queue chosen, its copies in the page log and
    // in the file written (one page per copy); the job that failed midway
    // is not among them.
    const auto trabajos = cups.trabajos(5);
    ASSERT_EQ(trabajos.size(), 5u);
    for (size_t i = 0; i < trabajos.size(); ++i) {
        const int copias = i < 4 ? casos[i].copias : 1;
        SCOPED_TRACE(i);
        EXPECT_EQ(trabajos[i].cola, i < 4 ? casos[i].cola : QStringLiteral("KV_FACTURAS"));
        EXPECT_EQ(trabajos[i].copias, copias);
        EXPECT_EQ(trabajos[i].titulo, QStringLiteral("Lista ") + marca_);
        ASSERT_FALSE(trabajos[i].pdf.isEmpty());
        EXPECT_EQ(kvtest::PaginasPdf(trabajos[i].pdf), copias);
    }
    // The driver and port are the callers' own.
    EXPECT_EQ(reporte_.PuertoImpresora, QString());
    EXPECT_EQ(reporte_.DriverImpresora, QStringLiteral("KV_FACTURAS"));
}

// A queue that rejects jobs prints nothing and says why, in its
// administrator's words; a stopped queue takes the job, holds it and prints
// it once started again.
TEST_F(Impresion, ARejectingQueueSaysWhyAndAStoppedOneHoldsTheJob) {
    const QString rechaza = QStringLiteral("KV_RECHAZA"), detenida = QStringLiteral("KV_DETENIDA");
    kvtest::ServidorImpresion cups({{rechaza, QString()}, {detenida, QString()}});
    if (!cups.disponible()) GTEST_SKIP() << cups.motivo().toStdString();
    const QString motivo = QStringLiteral("Bandeja 2 sin papel: avise a Depósito");
    ASSERT_TRUE(cups.rechazar(rechaza, motivo)) << cups.motivo().toStdString();
    ASSERT_TRUE(cups.detener(detenida, QStringLiteral("Cambio de tóner"))) << cups.motivo().toStdString();
    try {
        imprimir(rechaza, 2);
        ADD_FAILURE() << "no error";
    } catch (const VbError& e) {
        EXPECT_TRUE(EsErrorImpresora(e));
        EXPECT_TRUE(e.description().contains(QStringLiteral("\"KV_RECHAZA\" no acepta trabajos")))
            << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(motivo)) << e.description().toStdString();
    }
    EXPECT_TRUE(cups.pendientes(rechaza).empty());
    imprimir(detenida, 1);
    EXPECT_EQ(cups.pendientes(detenida).size(), 1u);
    EXPECT_TRUE(cups.trabajos(0, 0).empty());
    // Started again, the held job prints; the other queue takes jobs again.
    ASSERT_TRUE(cups.reanudar(detenida) && cups.reanudar(rechaza)) << cups.motivo().toStdString();
    imprimir(rechaza, 1);
    const auto trabajos = cups.trabajos(2);
    ASSERT_EQ(trabajos.size(), 2u);
    EXPECT_EQ(trabajos[0].cola, detenida);
    EXPECT_EQ(trabajos[1].cola, rechaza);
    for (const auto& t : trabajos) EXPECT_EQ(t.titulo, QStringLiteral("Lista ") + marca_);
}

// A print job goes to its queue only whole. It is written in the program's
// temporary folder (TEMP; the system's TMPDIR is not used), and when it
// can't be written whole (a full disk; here a limit on the size of the files
// the process writes, under the length of the job) nothing reaches the queue,
// the reason says why and no file of the job stays. A print system whose
// scheduler does not answer (stopped, or taking the connection and never
// replying) is told as that, and no queue is listed.
TEST_F(Impresion, AJobGoesToTheQueueOnlyWhole) {
    const QString cola = QStringLiteral("KV_ENTERO");
    using Modo = kvtest::ServicioImpresionCaido::Modo;
    for (const Modo modo : {Modo::Parado, Modo::Colgado}) {
        SCOPED_TRACE(modo == Modo::Parado ? "stopped" : "hung");
        kvtest::ServicioImpresionCaido caido(modo);
        EXPECT_EQ(ClsReporte::Impresoras(), QStringList());
        for (const QString& nombre : {cola, QString()}) {
            SCOPED_TRACE(nombre.toStdString());
            try {
                imprimir(nombre, 1);
                ADD_FAILURE() << "no error";
            } catch (const VbError& e) {
                EXPECT_TRUE(EsErrorImpresora(e));
                EXPECT_TRUE(e.description().contains(QStringLiteral("no responde"))) << e.description().toStdString();
                EXPECT_FALSE(e.description().contains(QStringLiteral("no hay impresoras")))
                    << e.description().toStdString();
            }
        }
    }
    kvtest::ServidorImpresion cups({{cola, QString()}});
    if (!cups.disponible()) GTEST_SKIP() << cups.motivo().toStdString();
    const bool habiaTmpdir = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(carpeta_->path() + QStringLiteral("no-existe")));
    const auto archivosDelTrabajo = [&] {
        return QDir(carpeta_->tempDir()).entryList({QStringLiteral("kv_impresion_*")}, QDir::Files | QDir::Hidden);
    };
    // Limits that grow 4 KiB at a time up to the first that takes the job
    // whole (its length depends on the fonts of the machine): every one
    // short of it sends nothing.
    int fallidos = 0;
    for (qint64 limite = 1; limite < 4 * 1024 * 1024; limite = (limite / 4096 + 1) * 4096) {
        SCOPED_TRACE(limite);
        try {
            kvtest::LimiteArchivos limitado(limite);
            imprimir(cola, 1);
            break;
        } catch (const VbError& e) {
            ++fallidos;
            EXPECT_TRUE(EsErrorImpresora(e));
            EXPECT_TRUE(e.description().startsWith(
                QStringLiteral("No se pudo preparar el trabajo de impresión para la impresora \"KV_ENTERO\"")))
                << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(MotivoDeEscritura(EFBIG))) << e.description().toStdString();
        }
        EXPECT_TRUE(cups.pendientes(cola).empty());
        EXPECT_EQ(archivosDelTrabajo(), QStringList());
    }
    EXPECT_GE(fallidos, 2);
    if (habiaTmpdir) qputenv("TMPDIR", tmpdir);
    else qunsetenv("TMPDIR");
    EXPECT_EQ(archivosDelTrabajo(), QStringList());
    const auto trabajos = cups.trabajos(1);
    ASSERT_EQ(trabajos.size(), 1u);
    EXPECT_EQ(trabajos[0].titulo, QStringLiteral("Lista ") + marca_);
    EXPECT_EQ(kvtest::PaginasPdf(trabajos[0].pdf), 1);
}

// The PDF pseudo printer: the copies are the PDF's pages repeated; a job
// left midway writes nothing.
TEST_F(Impresion, PdfPseudoPrinterWithCopies) {
    const QString pdf = carpeta_->tempDir() + QStringLiteral("impresora.pdf");
    imprimir(QStringLiteral("PDF:") + pdf + QStringLiteral("|LPT1"), 1, QStringLiteral("Lista"), QString());
    const int paginas = kvtest::PaginasPdf(pdf);
    ASSERT_GE(paginas, 3);  // 200 rows
    imprimir(QStringLiteral("PDF:") + pdf, 3, QStringLiteral("Lista"), QString());
    EXPECT_EQ(kvtest::PaginasPdf(pdf), 3 * paginas);
    EXPECT_EQ(kvtest::PdfText(pdf).count(QStringLiteral("Renglon 200")), 3);
    const QString otro = carpeta_->tempDir() + QStringLiteral("falla.pdf");
    EXPECT_THROW(imprimir(QStringLiteral("PDF:") + otro, 2, QStringLiteral("Falla"), QString()), VbError);
    EXPECT_FALSE(QFile::exists(otro));
    EXPECT_EQ(QDir(carpeta_->tempDir()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("falla")),
              QStringList());
}

namespace {

// The heights of a PDF's pages, in mm rounded (pdfinfo).
std::vector<int> altosDePaginas(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"),
            {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("9999"), pdf});
    p.waitForFinished(20000);
    std::vector<int> altos;
    static const QRegularExpression tamano(QStringLiteral("Page\\s+\\d+ size:\\s+[\\d.]+ x ([\\d.]+) pts"));
    auto it = tamano.globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
    while (it.hasNext()) altos.push_back(qRound(it.next().captured(1).toDouble() * 25.4 / 72.0));
    return altos;
}

}  // namespace

// A report on roll paper longer than one page of the roll: every page
// reaches the paper whole, whatever its length (a print job takes one
// paper: the long pages go as one job, the last, shorter one as another),
// and collated copies keep the document's order.
TEST_F(Impresion, RollPaperPrintsEveryPageWhole) {
    kvtest::ServidorImpresion cups({{QStringLiteral("KV_ROLLO"), QString()}});
    if (!cups.disponible()) GTEST_SKIP() << cups.motivo().toStdString();
    kvtest::WriteFile(carpeta_->path() + QStringLiteral("Rollo.rpt"), QStringLiteral(R"(
[Reporte]
Titulo = Rollo %1
Papel = Rollo 80
[Datos]
Origen = AUX_MV_CPTE
Orden = {AUX_MV_CPTE.ID}
[Detalle]
Alto = 30
Campo  0 0 20 5 | {AUX_MV_CPTE.ID}
Campo 20 0 50 5 | {AUX_MV_CPTE.COLUMNA1}
)")
                                                                          .arg(marca_)
                                                                          .toUtf8());
    // The document as the PDF pseudo printer writes it: its pages' lengths.
    const QString pdf = carpeta_->tempDir() + QStringLiteral("rollo.pdf");
    imprimir(QStringLiteral("PDF:") + pdf, 1, QStringLiteral("Rollo"), QString());
    const std::vector<int> documento = altosDePaginas(pdf);
    ASSERT_EQ(documento.size(), 2u);
    EXPECT_GT(documento[0], 5000);  // a full page of the roll (5080 mm at most)
    EXPECT_LT(documento[1], 2000);
    imprimir(QStringLiteral("KV_ROLLO"), 1, QStringLiteral("Rollo"), QString());
    imprimir(QStringLiteral("KV_ROLLO"), 2, QStringLiteral("Rollo"), QString());
    const auto trabajos = cups.trabajos(6);
    ASSERT_EQ(trabajos.size(), 6u);
    // Each job one page of the document, at its length: the document, then
    // its two copies, each whole before the next.
    for (size_t i = 0; i < trabajos.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(trabajos[i].titulo, QStringLiteral("Rollo ") + marca_);
        EXPECT_EQ(trabajos[i].copias, 1);
        EXPECT_EQ(altosDePaginas(trabajos[i].pdf), std::vector<int>{documento[i % 2]});
    }
}

// The file of a print job left by a run that ended between the layout and
// the queue (killed, or the machine stopped) goes at the next print; the
// files of a run still printing stay, and so does every other file.
TEST_F(Impresion, LeftoverJobFilesOfEndedRunsAreRemoved) {
    kvtest::ServidorImpresion cups({{QStringLiteral("KV_RESTOS"), QString()}});
    if (!cups.disponible()) GTEST_SKIP() << cups.motivo().toStdString();
    QProcess terminado;
    terminado.start(QStringLiteral("true"));
    ASSERT_TRUE(terminado.waitForStarted());
    const qint64 acabado = terminado.processId();
    ASSERT_TRUE(terminado.waitForFinished());
    QProcess vivo;
    vivo.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(vivo.waitForStarted());
    const QString carpeta = carpeta_->tempDir();
    const QString huerfano = QStringLiteral("kv_impresion_%1_aB3xYz.prn").arg(acabado);
    const QStringList quedan = {QStringLiteral("kv_impresion_%1_Qw12Er.prn").arg(vivo.processId()),
                                QStringLiteral("kv_impresion_Zx98Cv.prn"), QStringLiteral("informe.prn")};
    QStringList todos = quedan;
    todos << huerfano;
    for (const QString& n : todos) kvtest::WriteFile(carpeta + n, "%PDF-1.4\n");
    imprimir(QStringLiteral("KV_RESTOS"), 1);
    vivo.kill();
    vivo.waitForFinished();
    EXPECT_FALSE(QFile::exists(carpeta + huerfano));
    for (const QString& n : quedan) EXPECT_TRUE(QFile::exists(carpeta + n)) << n.toStdString();
    EXPECT_EQ(cups.trabajos(1).size(), 1u);
}
