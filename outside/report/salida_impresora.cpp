#include "salidas.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace kv::rep {

void ImprimirBandas(const FuenteBandas& fuente, const QString& impresora, int copias) {
    QPrinter printer(QPrinter::HighResolution);
    QString nombre = impresora.trimmed();
    if (nombre.startsWith(QLatin1String("PDF:"), Qt::CaseInsensitive)) {
        // Printing to a PDF file: written whole under a temporary name that
        // takes the file's place only when complete; a write that fails (a
        // full disk, a folder that can't be written) leaves the old file.
        ExportarBandas(fuente, nombre.mid(4).trimmed(), kFormatoPdf);
        return;
    }
    if (!nombre.isEmpty()) {
        QString elegido;
        for (const QString& n : QPrinterInfo::availablePrinterNames())
            if (n.compare(nombre, Qt::CaseInsensitive) == 0) elegido = n;
        if (elegido.isEmpty())
            throw VbError(kErrImpresora,
                          QStringLiteral("No se encuentra la impresora \"%1\" en este equipo.").arg(nombre), kOrigen);
        printer.setPrinterName(elegido);
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        throw VbError(
            kErrImpresora,
            QStringLiteral("No hay una impresora predeterminada en este equipo: instale una impresora o elija "
                           "una como predeterminada en el sistema."),
            kOrigen);
    }
    printer.setCopyCount(std::max(1, copias));
    SalidaDispositivo d(printer);
    Paginador p(d);
    fuente(p);
}

}  // namespace kv::rep
