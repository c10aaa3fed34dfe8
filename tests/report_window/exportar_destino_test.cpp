// The report export of the report window and of the mailing (ExportarReporte)
// writes its PDF only where nothing but a PDF of the program's stood: the
// settings, the database and the report file itself named as the output are
// refused with the reason and kept; a name kept empty for the export and an
// earlier PDF are written.
#include "fixtures.h"
#include "outside/report/salida.h"
#include "outside/vb/vb.h"
#include "report_window/exportar.h"
#include "reportes_prueba.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// A saved report of a few rows with a text of its own.
QString ReporteGuardado(const QString& archivo, const QString& texto) {
    rep::ExportarBandas(kvtest::ReporteDePrueba(texto), archivo, rep::kFormatoReporte);
    return archivo;
}

}  // namespace

TEST(ExportarDestino, TheReportExportNeverWritesOverAFileThatIsNotItsPdf) {
    kvtest::ProgramFolder pf(true);
    const QString rpt = ReporteGuardado(pf.tempDir() + QStringLiteral("informe.RPT"), QStringLiteral("Primero"));
    QStringList errores;
    const ErrorReporter anotar = [&](const VbError& e) {
        errores << e.description();
        return 5;
    };
    for (const QString& ajeno : {pf.path() + QStringLiteral("kestrova.conf"), pf.dbFile(), rpt}) {
        SCOPED_TRACE(ajeno.toStdString());
        const QByteArray antes = kvtest::ReadFile(ajeno);
        ASSERT_FALSE(antes.isEmpty());
        errores.clear();
        ExportarReporte(rpt, ajeno, 31, anotar);
        ASSERT_EQ(errores.size(), 1);
        EXPECT_TRUE(errores[0].startsWith(QStringLiteral("No se reemplaza el archivo ") + ajeno))
            << errores[0].toStdString();
        EXPECT_EQ(kvtest::ReadFile(ajeno), antes);
        // The silent export of the family passes over it and keeps the file too.
        ExportarReporte(rpt, ajeno, 31);
        EXPECT_EQ(kvtest::ReadFile(ajeno), antes);
    }

    // A name kept empty for the export (as the sending window takes one),
    // then the same name again with another report.
    const QString pdf = ObtenerArchivoTemporalNuevo(QStringLiteral("PDF"));
    ASSERT_TRUE(QFileInfo(pdf).isFile());
    errores.clear();
    ExportarReporte(rpt, pdf, 31, anotar);
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(kvtest::PdfText(pdf).contains(QStringLiteral("Primero renglon 3")));
    const QString otro = ReporteGuardado(pf.tempDir() + QStringLiteral("otro.RPT"), QStringLiteral("Segundo"));
    ExportarReporte(otro, pdf, 31, anotar);
    EXPECT_TRUE(errores.isEmpty()) << errores.join(QLatin1Char('\n')).toStdString();
    const QString texto = kvtest::PdfText(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("Segundo renglon 3"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("Primero")));
}
