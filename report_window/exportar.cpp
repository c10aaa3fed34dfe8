/*
 * Builds temporary file names and exports report files. ObtenerArchivoTemporal joins
 * CarpetaTemporal, a prefix or the current time as hhmmss, and a dotted extension, then deletes
 * any old file of that name. ObtenerArchivoTemporalNuevo probes numbered names instead and
 * reserves the first free one by creating it. ExportarReporte checks that the report file exists
 * and runs the export as one step under an error policy. Two helpers turn text and a stored colour
 * number into HTML for mail bodies.
 */
#include "exportar.h"

#include "outside/reporte.h"
#include "outside/vb/errconv.h"
#include "outside/vb/seams.h"
#include "startup/archivos.h"
#include "startup/errores.h"

#include <QFile>
#include <QFileInfo>
#include <QTime>

namespace kv {

QString ObtenerArchivoTemporal(const QString& prefijo, QString& extension) {
    if (!extension.startsWith(QLatin1Char('.'))) extension.prepend(QLatin1Char('.'));
    QString ruta;
    // Each step's error is passed over. If building the name fails, ruta stays empty and is
    // returned; if the delete fails, the name is still returned.
    IgnoreErrors({
        [&] {
            QString carpeta = CarpetaTemporal();
            ruta = carpeta + (prefijo.isEmpty() ? QTime::currentTime().toString(QStringLiteral("HHmmss")) : prefijo) +
                   extension;
        },
        [&] {
            if (VerificaArchivo(ruta)) QFile::remove(ruta);
        },
    });
    return ruta;
}

QString ObtenerArchivoTemporal(const QString& prefijo, const QString& extension) {
    QString e = extension;
    return ObtenerArchivoTemporal(prefijo, e);
}

QString ObtenerArchivoTemporalNuevo(const QString& extension) {
    QString e = extension;
    if (!e.startsWith(QLatin1Char('.'))) e.prepend(QLatin1Char('.'));
    const QString base = CarpetaTemporal() + QTime::currentTime().toString(QStringLiteral("HHmmss"));
    // Example at 14:05:09 with "pdf": the probes are 140509.pdf, then 140509_2.pdf, then
    // 140509_3.pdf, and so on.
    for (int n = 1;; ++n) {
        const QString ruta = n == 1 ? base + e : base + QLatin1Char('_') + QString::number(n) + e;
        QFile f(ruta);
        // NewOnly makes the open fail when the file already exists, so a successful open both
        // tests the name and takes it; f closes the empty file when it goes out of scope.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return ruta;
        // The open failed but no file is there, so the failure is not a name clash; returning here
        // keeps the loop from running forever.
        if (!f.exists()) return ruta;  // a folder that can't be written: the writer tells
    }
}

void ExportarReporte(const QString& reporte, const QString& salida, int32_t formato) {
    // The default policy answers every error with 5, which is not Retry, so a failed export is
    // tried once and passed over.
    ExportarReporte(reporte, salida, formato, [](const VbError&) { return 5; });
}

void ExportarReporte(const QString& reporte, const QString& salida, int32_t formato, const ErrorReporter& politica) {
    if (!QFileInfo(reporte).isFile()) {
        ui::MsgBox(QStringLiteral("No se encontró el Reporte: \r\n") + reporte, ui::vbInformation,
                   QStringLiteral("Aviso al Operador!!!"));
        return;
    }
    RunStep([&] { ExportarArchivoReporte(reporte, salida, formato); }, politica);
}

QString TextoAHtml(QString& texto) {
    texto.replace(QLatin1Char('\r'), QLatin1String("<BR>"));
    return QStringLiteral("<HTML><BODY>") + texto + QStringLiteral("</BODY></HTML>");
}

QString ColorAHtml(const QString& color) {
    QString t = color.trimmed();
    bool ok = false;
    qint64 n = t.toLongLong(&ok);
    if (!ok) n = qint64(CDbl(t));  // regional decimals; raises the type error
    // Only the low 32 bits are kept, and right(6) keeps the low three bytes. Example: "255" gives
    // hex "0000FF". The swap below gives "#FF0000", red in the 0x00BBGGRR layout.
    QString hex = (QStringLiteral("00000") + QString::number(quint64(n) & 0xFFFFFFFFu, 16).toUpper()).right(6);
    return QLatin1Char('#') + hex.right(2) + hex.mid(2, 2) + hex.left(2);
}

}  // namespace kv
