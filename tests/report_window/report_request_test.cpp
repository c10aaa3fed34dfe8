// The report window's toolbar roads on the demo database: screen, printer,
// report file, and the ranges the operator types.
#include "fixtures.h"
#include "outside/db/conexion.h"
#include "outside/reporte.h"
#include "outside/vb/seams.h"
#include "outside/widgets/controles.h"
#include "report_window/exportar.h"
#include "report_window/rp_quevandil.h"
#include "startup/inicio.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <gtest/gtest.h>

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
    kvtest::ProgramFolder pf{true};
    Rp_Quevandil w;
};

TEST_F(ReportRequest, MensajeWritesTheReportFileThatExportsToPdf) {
    rangos(QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"), QStringLiteral("1001 "),
           QStringLiteral("  1003"));
    w.OptTipoRep(1)->setChecked(true);
    w.TBarRep1_ButtonClick(QStringLiteral("MENSAJE"));
    ASSERT_TRUE(gArchivoExportado.endsWith(QStringLiteral(".RPT")));
    EXPECT_TRUE(ui::testing::Shown().empty());
    ASSERT_TRUE(QFile::exists(gArchivoExportado)) << gArchivoExportado.toStdString();
    // The saved report exports again without the database.
    objConexion().Cerrar();
    QString pdf = pf.tempDir() + QStringLiteral("salida.pdf");
    ExportarReporte(gArchivoExportado, pdf, 31);
    QString t = kvtest::PdfText(pdf);
    EXPECT_TRUE(t.contains(QStringLiteral("Distribuidora Kestrova S.A."))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Fechas: Desde 01/03/2026 al 31/03/2026, Proveedores: 1001 al 1003")));
    pf.connect();
    QString total = totalCantidad(QStringLiteral(
        "S.FECHA BETWEEN '2026-03-01' AND '2026-03-31' AND A.CUENTAPROVEEDOR BETWEEN '1001' AND '1003'"));
    EXPECT_TRUE(t.contains(total)) << total.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("Bulonera")) && !t.contains(QStringLiteral("1002")));
    EXPECT_FALSE(t.contains(QStringLiteral("1004")));  // outside the supplier range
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
        w.TBarRep1_ButtonClick(QStringLiteral("MENSAJE"));
        const QString pdf = pf.tempDir() + QStringLiteral("salida.pdf");
        ExportarReporte(gArchivoExportado, pdf, 31);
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

TEST_F(ReportRequest, NoDefaultPrinterIsToldInPlainWords) {
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a default printer";
    rangos(QString(), QString(), QStringLiteral("1005"), QStringLiteral("1005"));
    objReporte().NombreImpresora.clear();
    ui::testing::QueueAnswer(ui::vbRetry);
    ui::testing::QueueAnswer(ui::vbCancel);
    w.toolbar()->pulsar(QStringLiteral("IMPRESORA"));
    ASSERT_EQ(ui::testing::Shown().size(), 2u);  // Retry tried the printer again
    for (const ui::ShownBox& b : ui::testing::Shown()) {
        EXPECT_EQ(b.title, QStringLiteral("Aviso al Operador"));
        EXPECT_TRUE(b.prompt.startsWith(QStringLiteral("No hay una impresora predeterminada en este equipo")))
            << b.prompt.toStdString();
        EXPECT_FALSE(b.prompt.contains(QStringLiteral("(20534)")));
        EXPECT_EQ(b.style, ui::vbRetryCancel | ui::vbExclamation);
    }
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
