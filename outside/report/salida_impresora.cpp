#include "salidas.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QUuid>

namespace kv::rep {

void ImprimirBandas(const FuenteBandas& fuente, const QString& impresora, int copias) {
    QPrinter printer(QPrinter::HighResolution);
    QString nombre = impresora.trimmed();
    std::unique_ptr<QSaveFile> archivo;
    if (nombre.startsWith(QLatin1String("PDF:"), Qt::CaseInsensitive)) {
        // Printing to a file: written whole under a temporary name.
        QString ruta = nombre.mid(4).trimmed();
        QString temporal = QFileInfo(ruta).absolutePath() + QStringLiteral("/.~") +
                           QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".pdf");
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(temporal);
        SalidaDispositivo d(printer);
        Paginador p(d);
        try {
            fuente(p);
        } catch (...) {
            QFile::remove(temporal);
            throw;
        }
        QFile::remove(ruta);
        if (!QFile::rename(temporal, ruta)) {
            QFile::remove(temporal);
            FalloArchivo(ruta, QStringLiteral("no se pudo reemplazar el archivo"));
        }
        return;
    }
    if (!nombre.isEmpty()) {
        QString elegido;
        for (const QString& n : QPrinterInfo::availablePrinterNames())
            if (n.compare(nombre, Qt::CaseInsensitive) == 0) elegido = n;
        if (elegido.isEmpty())
            throw VbError(kErrImpresora, QStringLiteral("No se encuentra la impresora '%1'").arg(nombre), kOrigen);
        printer.setPrinterName(elegido);
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        throw VbError(kErrImpresora, QStringLiteral("No hay una impresora predeterminada instalada"), kOrigen);
    }
    printer.setCopyCount(std::max(1, copias));
    SalidaDispositivo d(printer);
    Paginador p(d);
    fuente(p);
}

}  // namespace kv::rep
