// The report window's toolbar roads on the demo database: screen, printer,
// report file, and the ranges the operator types.
#include "fixtures.h"
#include "limite_archivos.h"
#include "outside/archivo_entero.h"
#include "outside/db/conexion.h"
#include "outside/report/vista_previa.h"
#include "outside/reporte.h"
#include "outside/vb/seams.h"
#include "outside/widgets/aplicacion.h"
#include "outside/widgets/controles.h"
#include "report_window/exportar.h"
#include "report_window/rp_quevandil.h"
#include "servidor_impresion.h"
#include "startup/config.h"
#include "startup/inicio.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace kv;

class ReportRequest : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::copy(kvtest::SourcePath(QStringLiteral("reports/Out_Quevandil.rpt")),
                    pf.path() + QStringLiteral("Out_Quevandil.rpt"));
        SetLineaDeComandos(QStringLiteral("@Server=SQLITE; @DbName=DEMO; @Usuario=demo; @Password=demo;"));
        w.Form_Load();
        ASSERT_TRUE(objConexion().Conectado());
        objReporte().AsignarPropiedad(QStringLiteral("PrintFileName"), QString());
        ui::testing::Shown().clear();
    }
    void rangos(const QString& d1, const QString& d2, const QString& p1, const QString& p2) {
        w.txtfields()[0]->setText(d1);
        w.txtfields()[1]->setText(d2);
        w.txtfields()[2]->setText(p1);
        w.txtfields()[3]->setText(p2);
    }
    QString totalCantidad(const QString& where) {
        RecordsetPtr rs;
        objConexion().AbrirRecordset(
            QStringLiteral(
                "SELECT SUM(CANTIDAD) FROM V_MV_STOCK S JOIN V_MA_ARTICULOS A ON A.IDARTICULO = S.IDARTICULO WHERE ") +
                where,
            rs);
        return FormatNumber(CCur(rs->Text(QStringLiteral("SUM(CANTIDAD)"))), QStringLiteral("#,##0.00"));
    }
    // "MENSAJE": the report file as the sending window got it (a copy made
    // while the window is shown; the window closes unanswered).
    QString mensaje() {
        const QString copia = pf.tempDir() + QStringLiteral("copia/enviado.RPT");
        QDir().mkpath(pf.tempDir() + QStringLiteral("copia"));
        QFile::remove(copia);
        ui::testing::SetDialogHandler([&](QDialog&) {
            QFile::copy(gArchivoExportado, copia);
            return int(QDialog::Rejected);
        });
        w.TBarRep1_ButtonClick(QStringLiteral("MENSAJE"));
        ui::testing::SetDialogHandler(nullptr);
        return copia;
    }
    // The preview (F5), as the operator uses it: shown, its "Imprimir"
    // button handed to enLaVista, the print dialog answered by alImprimir
    // and accepted. The number of previews shown.
    int conLaVista(const std::function<void(rep::VistaPrevia&, QToolButton&)>& enLaVista,
                   const std::function<void(QPrinter&)>& alImprimir) {
        int vistas = 0;
        std::function<int(QDialog&)> responder = [&](QDialog& d) {
            if (auto* dialogo = qobject_cast<QPrintDialog*>(&d)) {
                alImprimir(*dialogo->printer());
                return int(QDialog::Accepted);
            }
            auto* vista = qobject_cast<rep::VistaPrevia*>(&d);
            if (!vista) return int(QDialog::Rejected);
            ++vistas;
            d.show();
            QToolButton* imprimir = nullptr;
            for (QToolButton* b : d.findChildren<QToolButton*>())
                if (b->text() == QStringLiteral("Imprimir")) imprimir = b;
            if (imprimir) enLaVista(*vista, *imprimir);
            d.close();
            return int(QDialog::Accepted);
        };
        ui::testing::SetDialogHandler(responder);
        ui::testing::SetWindowHandler([&](QWidget& v) {
            if (auto* d = qobject_cast<QDialog*>(&v)) responder(*d);
        });
        w.toolbar()->pulsar(QStringLiteral("PANTALLA"));
        ui::testing::SetDialogHandler(nullptr);
        ui::testing::SetWindowHandler(nullptr);
        return vistas;
    }
    kvtest::ProgramFolder pf{true};
    Rp_Quevandil w;
};

TEST_F(ReportRequest, MensajeWritesTheReportFileThatExportsToPdf) {
    rangos(QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"), QStringLiteral("1001 "),
           QStringLiteral("  1003"));
    w.OptTipoRep(1)->setChecked(true);
    const QString rpt = mensaje();
    ASSERT_TRUE(gArchivoExportado.endsWith(QStringLiteral(".RPT")));
    EXPECT_TRUE(ui::testing::Shown().empty());
    ASSERT_TRUE(QFile::exists(rpt)) << gArchivoExportado.toStdString();
    // The saved report exports again without the database.
    objConexion().Cerrar();
    QString pdf = pf.tempDir() + QStringLiteral("salida.pdf");
    ExportarReporte(rpt, pdf, 31);
    QString t = kvtest::PdfText(pdf);
    EXPECT_TRUE(t.contains(QStringLiteral("Distribuidora Kestrova S.A."))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Fechas: Desde 01/03/2026 al 31/03/2026, Proveedores: 1001 al 1003")));
    pf.connect();
    QString total = totalCantidad(QStringLiteral(
        "S.FECHA BETWEEN '2026-03-01' AND '2026-03-31' AND A.CUENTAPROVEEDOR BETWEEN '1001' AND '1003'"));
    const QString simple = t.simplified();
    EXPECT_TRUE(simple.contains(QStringLiteral("Total general ") + total)) << simple.toStdString();
    // Every supplier of the range, with its name and its own total; none outside it.
    const std::pair<const char*, const char*> proveedores[] = {
        {"1001", "Aceros del Plata S.R.L."}, {"1002", "Bulonera Central S.A."}, {"1003", "Cementos Ñandú S.A."}};
    for (const auto& [codigo, nombre] : proveedores) {
        const QString c = QString::fromUtf8(codigo);
        EXPECT_TRUE(simple.contains(QStringLiteral("Proveedor: ") + c + u' ' + QString::fromUtf8(nombre))) << codigo;
        const QString suyo = totalCantidad(
            QStringLiteral("S.FECHA BETWEEN '2026-03-01' AND '2026-03-31' AND A.CUENTAPROVEEDOR = '%1'").arg(c));
        EXPECT_TRUE(simple.contains(QStringLiteral("Total del proveedor ") + c + u' ' + suyo)) << codigo;
    }
    EXPECT_FALSE(simple.contains(QStringLiteral("Proveedor: 1004")));  // outside the supplier range
    EXPECT_FALSE(simple.contains(QStringLiteral("Total del proveedor 1004")));
}

// The report file and the PDF made for the sending window are there while
// it is shown, and gone once it closes, whichever way it closes.
TEST_F(ReportRequest, MensajeLeavesNoTemporaryFilesOnceTheSendingWindowCloses) {
    rangos(QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"), QStringLiteral("1001"), QStringLiteral("1002"));
    const QDir temporal(pf.tempDir());
    const QStringList antes = temporal.entryList(QDir::Files);
    for (int respuesta : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        QString adjunto;
        ui::testing::SetDialogHandler([&](QDialog& d) {
            EXPECT_TRUE(QFile::exists(gArchivoExportado));
            if (auto* campo = d.findChild<QLineEdit*>(QStringLiteral("txtAttach"))) adjunto = campo->text();
            return respuesta;
        });
        w.TBarRep1_ButtonClick(QStringLiteral("MENSAJE"));
        ui::testing::SetDialogHandler(nullptr);
        EXPECT_TRUE(adjunto.endsWith(QStringLiteral(".PDF"))) << adjunto.toStdString();
        EXPECT_FALSE(QFile::exists(gArchivoExportado));
        EXPECT_FALSE(QFile::exists(adjunto));
        EXPECT_EQ(temporal.entryList(QDir::Files), antes);
    }
}

TEST_F(ReportRequest, PrinterAndScreen) {
    rangos(QString(), QString(), QStringLiteral("1005"), QStringLiteral("1005"));
    QString pdf = pf.tempDir() + QStringLiteral("impreso.pdf");
    objReporte().NombreImpresora = QStringLiteral("PDF:") + pdf;
    w.TBarRep1_ButtonClick(QStringLiteral("impresora"));
    objReporte().NombreImpresora.clear();
    QString t = kvtest::PdfText(pdf);
    EXPECT_TRUE(t.contains(QStringLiteral("Eléctrica Sur S.A.")));
    EXPECT_TRUE(t.contains(totalCantidad(QStringLiteral("A.CUENTAPROVEEDOR = '1005'"))));

    int previews = 0;
    ui::testing::SetDialogHandler([&](QDialog&) {
        ++previews;
        return int(QDialog::Accepted);
    });
    ui::testing::SetWindowHandler([&](QWidget&) { ++previews; });
    w.TBarRep1_ButtonClick(QStringLiteral("PANTALLA"));
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(ui::testing::Shown().empty());
}

TEST_F(ReportRequest, SupplierTotalsNameTheirSupplierAndAnEmptyRangeSaysSo) {
    auto exportar = [&](const QString& p1, const QString& p2) {
        rangos(QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"), p1, p2);
        const QString rpt = mensaje();
        const QString pdf = pf.tempDir() + QStringLiteral("salida.pdf");
        ExportarReporte(rpt, pdf, 31);
        return kvtest::PdfText(pdf);
    };
    for (int resumido : {0, 1}) {
        w.OptTipoRep(resumido)->setChecked(true);
        QString t = exportar(QStringLiteral("1001"), QStringLiteral("1002"));
        EXPECT_TRUE(t.contains(QStringLiteral("Total del proveedor 1001"))) << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("Total del proveedor 1002"))) << t.toStdString();
        EXPECT_FALSE(t.contains(QStringLiteral("No hay movimientos")));
        // Nothing in the range: the page says so, with no totals of zero.
        t = exportar(QStringLiteral("9990"), QStringLiteral("9999"));
        EXPECT_TRUE(
            t.contains(QStringLiteral("No hay movimientos de stock para las fechas y los proveedores elegidos.")))
            << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("Proveedores: 9990 al 9999")));
        EXPECT_FALSE(t.contains(QStringLiteral("Total general")));
        EXPECT_FALSE(t.contains(QStringLiteral("0.00")));
    }
    EXPECT_TRUE(ui::testing::Shown().empty());
}

TEST_F(ReportRequest, ToolbarErrorsRetryOrCancelAndTheLogSaysWhich) {
    rangos(QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"), QString(), QString());
    objConexion().Ejecutar(QStringLiteral("ALTER TABLE V_MV_STOCK RENAME TO V_MV_STOCK_OTRA"));
    int previews = 0;
    ui::testing::SetDialogHandler([&](QDialog&) { return ++previews, int(QDialog::Accepted); });
    ui::testing::QueueAnswer(ui::vbRetry);
    ui::testing::QueueAnswer(ui::vbCancel);
    w.toolbar()->pulsar(QStringLiteral("PANTALLA"));
    // Retry ran the request again (and it failed again); Cancel left it.
    ASSERT_EQ(ui::testing::Shown().size(), 2u);
    for (const ui::ShownBox& b : ui::testing::Shown()) {
        EXPECT_EQ(b.style, ui::vbRetryCancel | ui::vbCritical);  // nothing after the request to go on with
        EXPECT_TRUE(b.title.contains(QStringLiteral("TBarRep1_ButtonClick")));
    }
    EXPECT_EQ(previews, 0);
    const QString log = kvtest::ReadText(pf.tempDir() + QStringLiteral("KVERR.LOG"));
    const QStringList lineas = log.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 2);
    EXPECT_TRUE(lineas[0].endsWith(QStringLiteral("Respondió : Reintentar")));
    EXPECT_TRUE(lineas[1].endsWith(QStringLiteral("Respondió : Cancelar")));
    EXPECT_TRUE(lineas[0].contains(QStringLiteral(" Rutina: - TBarRep1_ButtonClick Mensaje ")));

    // Retried after the fault is mended: the preview opens.
    ui::testing::Shown().clear();
    ui::testing::SetBoxObserver([&](const ui::ShownBox&) {
        objConexion().Ejecutar(QStringLiteral("ALTER TABLE V_MV_STOCK_OTRA RENAME TO V_MV_STOCK"));
    });
    ui::testing::QueueAnswer(ui::vbRetry);
    w.toolbar()->pulsar(QStringLiteral("PANTALLA"));
    ui::testing::SetBoxObserver(nullptr);
    EXPECT_EQ(ui::testing::Shown().size(), 1u);
    EXPECT_EQ(previews, 1);
}

// A report whose form is missing is told once, in the operator's words,
// with no fallback that isn't there either; nothing is shown.
TEST_F(ReportRequest, AMissingFormIsToldOnce) {
    QFile::remove(pf.path() + QStringLiteral("Out_Quevandil.rpt"));
    rangos(QString(), QString(), QStringLiteral("1005"), QStringLiteral("1005"));
    int previews = 0;
    ui::testing::SetDialogHandler([&](QDialog&) {
        ++previews;
        return int(QDialog::Accepted);
    });
    w.TBarRep1_ButtonClick(QStringLiteral("PANTALLA"));
    EXPECT_EQ(previews, 0);
    ASSERT_EQ(ui::testing::Shown().size(), 1u);
    const ui::ShownBox& b = ui::testing::Shown()[0];
    EXPECT_EQ(b.title, QStringLiteral("Aviso al Operador"));
    EXPECT_TRUE(b.prompt.startsWith(QStringLiteral("No se encuentra el Archivo "))) << b.prompt.toStdString();
    EXPECT_FALSE(b.prompt.contains(QStringLiteral("Se tomara en su lugar"))) << b.prompt.toStdString();
}

// The default printer, when the print system has none, and when its
// scheduler does not answer (stopped): each told in plain words, and Retry
// tries the printer again.
TEST_F(ReportRequest, NoDefaultPrinterIsToldInPlainWords) {
    rangos(QString(), QString(), QStringLiteral("1005"), QStringLiteral("1005"));
    objReporte().NombreImpresora.clear();
    using Modo = kvtest::ServicioImpresionCaido::Modo;
    for (const int caso : {0, 1, 2}) {
        const bool caido = caso < 2;
        SCOPED_TRACE(caso == 0   ? "the scheduler is stopped"
                     : caso == 1 ? "the scheduler takes the connection and never replies"
                                 : "no default printer");
        std::unique_ptr<kvtest::ServicioImpresionCaido> sinServicio;
        std::unique_ptr<kvtest::ServidorImpresion> cups;
        if (caido) {
            sinServicio = std::make_unique<kvtest::ServicioImpresionCaido>(caso == 0 ? Modo::Parado : Modo::Colgado);
        } else {
            cups = std::make_unique<kvtest::ServidorImpresion>(
                std::vector<kvtest::ServidorImpresion::Cola>{{QStringLiteral("KV_SIN_PREDETERMINADA"), QString()}});
            if (!cups->disponible()) GTEST_SKIP() << cups->motivo().toStdString();
        }
        // (asked only of a print system that answers: the print system's own
        // calls wait minutes for one that does not)
        if (!caido && !QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a default printer";
        ui::testing::Shown().clear();
        ui::testing::QueueAnswer(ui::vbRetry);
        ui::testing::QueueAnswer(ui::vbCancel);
        w.toolbar()->pulsar(QStringLiteral("IMPRESORA"));
        ASSERT_EQ(ui::testing::Shown().size(), 2u);  // Retry tried the printer again
        for (const ui::ShownBox& b : ui::testing::Shown()) {
            EXPECT_EQ(b.title, QStringLiteral("Aviso al Operador"));
            EXPECT_TRUE(b.prompt.startsWith(caido
                                                ? QStringLiteral("El servicio de impresión del sistema (CUPS, en ")
                                                : QStringLiteral("No hay una impresora predeterminada en este equipo")))
                << b.prompt.toStdString();
            if (caido) { EXPECT_TRUE(b.prompt.contains(QStringLiteral("no responde"))) << b.prompt.toStdString(); }
            EXPECT_FALSE(b.prompt.contains(QStringLiteral("(20534)")));
            EXPECT_EQ(b.style, ui::vbRetryCancel | ui::vbExclamation);
        }
    }
}

// A print queue that rejects jobs: nothing is printed, and the queue's
// reason is told once (the box, and one line of KVERR.LOG).
TEST_F(ReportRequest, ARejectingQueueIsToldWithItsReason) {
    const QString cola = QStringLiteral("KV_REPORTES");
    kvtest::ServidorImpresion cups({{cola, QString()}});
    if (!cups.disponible()) GTEST_SKIP() << cups.motivo().toStdString();
    const QString motivo = QStringLiteral("Bandeja 2 sin papel: avise a Depósito");
    ASSERT_TRUE(cups.rechazar(cola, motivo)) << cups.motivo().toStdString();
    rangos(QString(), QString(), QStringLiteral("1005"), QStringLiteral("1005"));
    objReporte().NombreImpresora = cola;
    ui::testing::QueueAnswer(ui::vbCancel);
    w.toolbar()->pulsar(QStringLiteral("IMPRESORA"));
    objReporte().NombreImpresora.clear();
    ASSERT_EQ(ui::testing::Shown().size(), 1u);
    const ui::ShownBox& b = ui::testing::Shown()[0];
    EXPECT_EQ(b.title, QStringLiteral("Aviso al Operador"));
    EXPECT_TRUE(b.prompt.contains(QStringLiteral("\"KV_REPORTES\" no acepta trabajos"))) << b.prompt.toStdString();
    EXPECT_TRUE(b.prompt.contains(motivo)) << b.prompt.toStdString();
    const QStringList lineas =
        kvtest::ReadText(pf.tempDir() + QStringLiteral("KVERR.LOG")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 1);
    EXPECT_TRUE(lineas[0].contains(motivo)) << lineas[0].toStdString();
    EXPECT_TRUE(cups.pendientes(cola).empty());
    EXPECT_TRUE(cups.trabajos(0, 0).empty());
}

// The preview's own print button: the queue chosen in the print dialog
// rejects jobs, and the operator is told why instead of a print that never
// comes; once it takes jobs again the same button prints.
TEST_F(ReportRequest, ThePreviewsPrintOnARejectingQueueSaysWhy) {
    const QString cola = QStringLiteral("KV_VISTA");
    kvtest::ServidorImpresion cups({{cola, QString()}});
    if (!cups.disponible()) GTEST_SKIP() << cups.motivo().toStdString();
    const QString motivo = QStringLiteral("Impresora en mantenimiento hasta el lunes");
    ASSERT_TRUE(cups.rechazar(cola, motivo)) << cups.motivo().toStdString();
    rangos(QString(), QString(), QStringLiteral("1005"), QStringLiteral("1005"));
    // The preview, as the operator uses it: its print button, the queue
    // chosen in the print dialog; once while the queue rejects jobs, once
    // after it takes them again.
    size_t cajas = 0;
    std::vector<size_t> pendientes;
    const int vistas = conLaVista(
        [&](rep::VistaPrevia&, QToolButton& imprimir) {
            QTest::mouseClick(&imprimir, Qt::LeftButton);
            cajas = ui::testing::Shown().size();
            pendientes.push_back(cups.pendientes(cola).size());
            if (cups.reanudar(cola)) QTest::mouseClick(&imprimir, Qt::LeftButton);
        },
        [&](QPrinter& p) { p.setPrinterName(cola); });
    ASSERT_EQ(vistas, 1);
    ASSERT_EQ(cajas, 1u);
    EXPECT_TRUE(ui::testing::Shown()[0].prompt.contains(QStringLiteral("\"KV_VISTA\" no acepta trabajos")))
        << ui::testing::Shown()[0].prompt.toStdString();
    EXPECT_TRUE(ui::testing::Shown()[0].prompt.contains(motivo));
    const QStringList lineas =
        kvtest::ReadText(pf.tempDir() + QStringLiteral("KVERR.LOG")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 1);
    EXPECT_TRUE(lineas[0].contains(motivo)) << lineas[0].toStdString();
    EXPECT_EQ(pendientes, std::vector<size_t>{0u});
    // Taking jobs again, the same button printed, and nothing more was told.
    EXPECT_EQ(ui::testing::Shown().size(), 1u);
    EXPECT_EQ(cups.trabajos(1).size(), 1u);
}

// The preview's own print goes the report's way: the pages are laid out
// whole in the program's temporary folder before the queue gets them. With
// the files the program may write cut short (a full disk) nothing reaches
// the queue, and the operator is told why, once (the box and one line of
// KVERR.LOG); then the same button prints what the dialog chose: the queue,
// the copies and the page range, or a PDF file.
TEST_F(ReportRequest, ThePreviewsPrintSendsOnlyAWholeJobAsTheDialogChose) {
    const QString cola = QStringLiteral("KV_VISTA_ENTERA");
    kvtest::ServidorImpresion cups({{cola, QString()}});
    if (!cups.disponible()) GTEST_SKIP() << cups.motivo().toStdString();
    rangos(QStringLiteral("01/01/2026"), QStringLiteral("31/12/2026"), QStringLiteral("1001"), QStringLiteral("1010"));
    w.OptTipoRep(1)->setChecked(true);
    int paginas = 0, vuelta = 0;
    size_t cajas = 0, enCola = 0;
    const QString archivo = pf.tempDir() + QStringLiteral("vista.pdf");
    conLaVista(
        [&](rep::VistaPrevia& vista, QToolButton& imprimir) {
            paginas = vista.paginas();
            {
                kvtest::LimiteArchivos limitado(4096);
                QTest::mouseClick(&imprimir, Qt::LeftButton);
            }
            cajas = ui::testing::Shown().size();
            enCola = cups.pendientes(cola).size() + cups.trabajos(0, 3000).size();
            vuelta = 1;
            QTest::mouseClick(&imprimir, Qt::LeftButton);
            vuelta = 2;
            QTest::mouseClick(&imprimir, Qt::LeftButton);
        },
        [&](QPrinter& p) {
            p.setPrinterName(cola);
            if (vuelta >= 1) {  // two copies of the last page
                p.setCopyCount(2);
                p.setPrintRange(QPrinter::PageRange);
                p.setFromTo(paginas, paginas);
            }
            if (vuelta == 2) p.setOutputFileName(archivo);  // "Print to file"
        });
    ASSERT_GE(paginas, 2);
    EXPECT_EQ(enCola, 0u);
    ASSERT_EQ(cajas, 1u);
    const QString aviso = ui::testing::Shown()[0].prompt;
    EXPECT_TRUE(aviso.startsWith(
        QStringLiteral("No se pudo preparar el trabajo de impresión para la impresora \"KV_VISTA_ENTERA\"")))
        << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(MotivoDeEscritura(EFBIG))) << aviso.toStdString();
    const QStringList lineas =
        kvtest::ReadText(pf.tempDir() + QStringLiteral("KVERR.LOG")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 1);
    EXPECT_TRUE(lineas[0].contains(MotivoDeEscritura(EFBIG))) << lineas[0].toStdString();
    EXPECT_EQ(ui::testing::Shown().size(), 1u);
    const auto trabajos = cups.trabajos(1);
    ASSERT_EQ(trabajos.size(), 1u);
    EXPECT_EQ(trabajos[0].cola, cola);
    EXPECT_EQ(trabajos[0].copias, 2);
    EXPECT_EQ(kvtest::PaginasPdf(trabajos[0].pdf), 2);  // the last page, twice
    // Printed to a file instead: the PDF holds the same, written whole.
    EXPECT_EQ(kvtest::PaginasPdf(archivo), 2);
    EXPECT_EQ(kvtest::PdfText(archivo).count(QStringLiteral("Total general")), 2);
    EXPECT_EQ(QDir(pf.tempDir()).entryList({QStringLiteral("kv_impresion_*")}, QDir::Files | QDir::Hidden),
              QStringList());
}

TEST_F(ReportRequest, InvalidRangesPrintNothing) {
    const std::pair<const char*, const char*> malas[] = {{"31/03/2026", "01/03/2026"}, {"32/01/2026", ""}, {"hoy", ""}};
    for (auto& [d1, d2] : malas) {
        ui::testing::Shown().clear();
        rangos(QString::fromUtf8(d1), QString::fromUtf8(d2), QString(), QString());
        int previews = 0;
        ui::testing::SetDialogHandler([&](QDialog&) {
            ++previews;
            return int(QDialog::Accepted);
        });
        w.TBarRep1_ButtonClick(QStringLiteral("PANTALLA"));
        EXPECT_EQ(previews, 0) << d1;
        ASSERT_EQ(ui::testing::Shown().size(), 1u) << d1;
        EXPECT_EQ(ui::testing::Shown()[0].title, QStringLiteral("Aviso al Operador"));
        EXPECT_EQ(ui::testing::Shown()[0].style, 16);
    }
}

// Ranges that end on the calendar's last days, and days whose movements
// carry a time: the report holds every movement of the range's days and
// no other, whatever the bound.
TEST_F(ReportRequest, RangesNearTheEndOfTheCalendarHoldTheirMovements) {
    objConexion().Ejecutar(
        QStringLiteral("INSERT INTO V_MV_STOCK (FECHA, TC, IDCOMPROBANTE, IDARTICULO, CANTIDAD, COSTO) VALUES "
                       "('2026-06-30 18:45:00', 'RM', '009900000001X', 'ART0001', 1, 1),"
                       "('2026-07-01', 'RM', '009900000002X', 'ART0001', 1, 1),"
                       "('9999-12-30 12:00:00', 'RM', '009900000003X', 'ART0001', 1, 1),"
                       "('9999-12-31', 'RM', '009900000004X', 'ART0001', 1, 1),"
                       "('9999-12-31 23:59:59', 'RM', '009900000005X', 'ART0001', 1, 1)"));
    struct Caso {
        const char* desde;
        const char* hasta;
        const char* movimientos;  // the last digits of the movements printed
    };
    const Caso casos[] = {
        {"01/01/2026", "31/12/9999", "12345"}, {"", "31/12/9999", "12345"},        {"31/12/9999", "31/12/9999", "45"},
        {"30/12/9999", "30/12/9999", "3"},     {"01/07/2026", "30/12/9999", "23"}, {"30/06/2026", "30/06/2026", "1"},
    };
    const QString pdf = pf.tempDir() + QStringLiteral("rango.pdf");
    objReporte().NombreImpresora = QStringLiteral("PDF:") + pdf;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.desde) + " al " + c.hasta);
        rangos(QString::fromUtf8(c.desde), QString::fromUtf8(c.hasta), QStringLiteral("1001"), QStringLiteral("1010"));
        QFile::remove(pdf);
        w.TBarRep1_ButtonClick(QStringLiteral("impresora"));
        const QString t = kvtest::PdfText(pdf).simplified();
        EXPECT_FALSE(t.contains(QStringLiteral("No hay movimientos")));
        for (char n = '1'; n <= '5'; ++n) {
            const QString id = QStringLiteral("RM 00990000000") + QLatin1Char(n) + QLatin1Char('X');
            EXPECT_EQ(t.contains(id), std::strchr(c.movimientos, n) != nullptr) << id.toStdString();
        }
    }
    objReporte().NombreImpresora.clear();
    EXPECT_TRUE(ui::testing::Shown().empty());
}

// Another program holds the database (BEGIN EXCLUSIVE, taken before the
// request and kept): the run waits the command time-out, the statistics
// database's TimeOut (here 2 seconds), once in all, however many reads the
// operator's answers let it try, then ends with the reason, told and
// logged; nothing is printed.
TEST_F(ReportRequest, ALockedDatabaseEndsTheRunWithinOneWait) {
    GrabaCfgKV(QStringLiteral("TimeOut"), 2, QString(), false, QStringLiteral("BaseDeDatos"), true);
    objConexion().Cerrar();  // the program starts again with it
    w.Form_Load();
    ASSERT_EQ(objConexion().CommandTimeout(), 2);
    rangos(QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"), QStringLiteral("1001"), QStringLiteral("1003"));
    const QString pdf = pf.tempDir() + QStringLiteral("bloqueada.pdf");
    objReporte().NombreImpresora = QStringLiteral("PDF:") + pdf;
    const QString nombre = QStringLiteral("otro programa");
    {
        QSqlDatabase otro = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        otro.setDatabaseName(pf.dbFile());
        ASSERT_TRUE(otro.open());
        ASSERT_TRUE(QSqlQuery(otro).exec(QStringLiteral("BEGIN EXCLUSIVE")));
    }
    // Every error box is answered with what lets the run go on reading:
    // Ignore where it is offered, else Cancel.
    ui::testing::SetBoxHandler([](const ui::ShownBox& b) {
        const int botones = b.style & 7;
        return botones == ui::vbAbortRetryIgnore || botones == ui::vbAbortIgnore
                   ? int(ui::vbIgnore)
                   : (botones == ui::vbRetryCancel ? int(ui::vbCancel) : int(ui::vbOK));
    });
    QElapsedTimer reloj;
    reloj.start();
    w.toolbar()->pulsar(QStringLiteral("IMPRESORA"));
    const qint64 ms = reloj.elapsed();
    ui::testing::SetBoxHandler(nullptr);
    objReporte().NombreImpresora.clear();
    QSqlDatabase::database(nombre, false).close();
    QSqlDatabase::removeDatabase(nombre);

    // One wait of 2 seconds, with a margin wide enough for a busy machine: a
    // wait for each read (four before the report's data, then the data
    // read's own 30 seconds) takes 38.
    EXPECT_GE(ms, 2000);
    EXPECT_LT(ms, 15000) << "the run took " << ms << " ms";
    EXPECT_FALSE(QFile::exists(pdf));
    // Statements after the run wait their own time-out again.
    RecordsetPtr espera;
    objConexion().AbrirRecordset(QStringLiteral("PRAGMA busy_timeout"), espera);
    EXPECT_EQ(espera->Field(0).toInt(), 2000);
    ASSERT_FALSE(ui::testing::Shown().empty());
    const QString motivo = QStringLiteral("Otro programa tiene bloqueada la base de datos: database is locked");
    EXPECT_TRUE(ui::testing::Shown()[0].prompt.contains(motivo)) << ui::testing::Shown()[0].prompt.toStdString();
    const QString log = kvtest::ReadText(pf.tempDir() + QStringLiteral("KVERR.LOG"));
    EXPECT_TRUE(log.contains(motivo)) << log.toStdString();
}

namespace {
// The lines of a page's text below the page header (up to the column
// headings' line), blanks squeezed, empty lines left out.
QStringList Contenido(const QString& pagina) {
    QStringList lineas;
    bool debajo = false;
    for (const QString& l : pagina.split(u'\n')) {
        const QString t = l.simplified();
        if (t.startsWith(QStringLiteral("Artículo Descripción / Movimiento"))) {
            debajo = true;
            continue;
        }
        if (debajo && !t.isEmpty() && !t.startsWith(QLatin1String("Control de Quevandil por Proveedor"))) lineas << t;
    }
    return lineas;
}
}  // namespace

// The whole year in detail, through the report file and its PDF: every page
// after the first says which supplier it continues, and the grand total ends
// the last page under the last supplier's total.
TEST_F(ReportRequest, EveryPageSaysWhatItContinues) {
    rangos(QStringLiteral("01/01/2026"), QStringLiteral("31/12/2026"), QString(), QString());
    const QString rpt = mensaje();
    ASSERT_TRUE(QFile::exists(rpt));
    const QString pdf = pf.tempDir() + QStringLiteral("anual.pdf");
    ExportarReporte(rpt, pdf, 31);
    const int paginas = kvtest::PdfPages(pdf);
    ASSERT_GT(paginas, 60);

    const QStringList segunda = Contenido(kvtest::PdfPageText(pdf, 2));
    ASSERT_GE(segunda.size(), 3);
    EXPECT_EQ(segunda[0], QStringLiteral("Proveedor: 1001 Aceros del Plata S.R.L. (continúa)"));
    EXPECT_EQ(segunda[1], QStringLiteral("ART0001 Bulón zincado N° 1 (continúa)"));
    EXPECT_TRUE(segunda[2].startsWith(QLatin1String("02/11/2026 RM 000100000376A"))) << segunda[2].toStdString();
    for (int n = 3; n <= paginas; ++n) {
        const QStringList c = Contenido(kvtest::PdfPageText(pdf, n));
        ASSERT_FALSE(c.isEmpty()) << "page " << n;
        EXPECT_TRUE(c[0].startsWith(QLatin1String("Proveedor: 10"))) << "page " << n << ": " << c[0].toStdString();
    }
    const QStringList ultima = Contenido(kvtest::PdfPageText(pdf, paginas));
    ASSERT_GE(ultima.size(), 3);
    EXPECT_EQ(ultima[0], QStringLiteral("Proveedor: 1010 Juntas y Sellos S.A. (continúa)"));
    EXPECT_TRUE(ultima[ultima.size() - 2].startsWith(QLatin1String("Total del proveedor 1010 ")))
        << ultima.join(u'\n').toStdString();
    EXPECT_TRUE(ultima.last().startsWith(QLatin1String("Total general "))) << ultima.last().toStdString();
    const QString total = totalCantidad(QStringLiteral("S.FECHA BETWEEN '2026-01-01' AND '2026-12-31'"));
    EXPECT_EQ(ultima.last().split(u' ').value(2), total);
}

// On a system without regional settings (ctest runs the tests under
// C.UTF-8) the program speaks as in Argentina; the test main pins the point.
TEST_F(ReportRequest, WithoutRegionalSettingsTheReportIsWrittenAsInArgentina) {
    ASSERT_EQ(QLocale::system().language(), QLocale::C);
    AdoptarRegionalDelSistema();
    const QString pdf = pf.tempDir() + QStringLiteral("regional.pdf");
    objReporte().NombreImpresora = QStringLiteral("PDF:") + pdf;
    w.OptTipoRep(1)->setChecked(true);
    w.TBarRep1_ButtonClick(QStringLiteral("impresora"));
    objReporte().NombreImpresora.clear();
    const QString total = totalCantidad(QStringLiteral("1 = 1"));
    const QString mes = QLocale().monthName(3);
    setRegional(Regional::pointDecimal());
    QLocale::setDefault(QLocale::c());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,3}(\\.\\d{3})+,\\d\\d$")).match(total).hasMatch())
        << total.toStdString();
    const QString t = kvtest::PdfText(pdf).simplified();
    EXPECT_TRUE(t.contains(QStringLiteral("Total general ") + total)) << t.toStdString();
    EXPECT_EQ(mes, QStringLiteral("marzo"));  // the date picker's months
}

// The summary leaves out the column it doesn't fill; the detail has it.
TEST_F(ReportRequest, SummaryHasNoCostColumn) {
    rangos(QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"), QStringLiteral("1001"), QStringLiteral("1002"));
    const QString pdf = pf.tempDir() + QStringLiteral("tipo.pdf");
    objReporte().NombreImpresora = QStringLiteral("PDF:") + pdf;
    w.OptTipoRep(1)->setChecked(true);
    w.TBarRep1_ButtonClick(QStringLiteral("impresora"));
    QString t = kvtest::PdfPageText(pdf, 1).simplified();
    EXPECT_TRUE(t.contains(QStringLiteral("Artículo Descripción / Movimiento Unidad Cantidad Importe")))
        << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("Costo")));
    w.OptTipoRep(0)->setChecked(true);
    w.TBarRep1_ButtonClick(QStringLiteral("impresora"));
    objReporte().NombreImpresora.clear();
    t = kvtest::PdfPageText(pdf, 1).simplified();
    EXPECT_TRUE(t.contains(QStringLiteral("Artículo Descripción / Movimiento Unidad Cantidad Costo Importe")))
        << t.toStdString();
}
