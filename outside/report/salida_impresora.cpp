#include "salidas.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

namespace kv::rep {

namespace {

// A queue name as a print system writes it: blanks and other signs become "_".
QString comoCola(const QString& n) {
    static const QRegularExpression otros(QStringLiteral("[^A-Za-z0-9_.\\-]"));
    return QString(n).replace(otros, QStringLiteral("_"));
}

QString buscarEn(const QList<QPrinterInfo>& colas, const QString& nombre) {
    if (nombre.isEmpty()) return QString();
    for (const QPrinterInfo& c : colas)
        if (c.printerName().compare(nombre, Qt::CaseInsensitive) == 0) return c.printerName();
    for (const QPrinterInfo& c : colas)
        if (!c.description().isEmpty() && c.description().compare(nombre, Qt::CaseInsensitive) == 0)
            return c.printerName();
    const QString n = comoCola(nombre);
    for (const QPrinterInfo& c : colas)
        if (comoCola(c.printerName()).compare(n, Qt::CaseInsensitive) == 0) return c.printerName();
    return QString();
}

// The device of a printer: the job's title comes with the report.
class SalidaImpresora : public SalidaDispositivo {
public:
    explicit SalidaImpresora(QPrinter& p) : SalidaDispositivo(p), printer_(p) {}
    void inicio(const InfoReporte& info) override {
        printer_.setDocName(info.titulo.trimmed().isEmpty() ? QStringLiteral("Reporte") : info.titulo.trimmed());
        SalidaDispositivo::inicio(info);
    }

private:
    QPrinter& printer_;
};

// The pages of a report, kept.
struct Paginas : SalidaPaginas {
    InfoReporte info;
    std::vector<Pagina> lista;
    void inicio(const InfoReporte& i) override { info = i; }
    void pagina(const Pagina& p) override { lista.push_back(p); }
    void fin() override {}
};

}  // namespace

QStringList ColasDeImpresion() { return QPrinterInfo::availablePrinterNames(); }

QString BuscarColaDeImpresion(const QString& nombreDado, QString* motivo) {
    const QString nombre = nombreDado.section(QLatin1Char('|'), 0, 0).trimmed();
    if (nombre.isEmpty()) {
        const QString d = QPrinterInfo::defaultPrinterName();
        if (d.isEmpty() && motivo)
            *motivo = QStringLiteral(
                "No hay una impresora predeterminada en este equipo: instale una impresora o elija "
                "una como predeterminada en el sistema.");
        return d;
    }
    const QList<QPrinterInfo> colas = QPrinterInfo::availablePrinters();
    QString c = buscarEn(colas, nombre);
    if (c.isEmpty()) {
        // "\\server\name" or "//server/name": the name of the share.
        const QString ultima =
            QString(nombre).replace(QLatin1Char('\\'), QLatin1Char('/')).section(QLatin1Char('/'), -1).trimmed();
        if (ultima != nombre) c = buscarEn(colas, ultima);
    }
    if (c.isEmpty() && motivo) {
        QStringList nombres;
        for (const QPrinterInfo& x : colas) nombres << x.printerName();
        *motivo =
            nombres.isEmpty()
                ? QStringLiteral("No se encuentra la impresora \"%1\" en este equipo: no hay impresoras instaladas.")
                      .arg(nombre)
                : QStringLiteral("No se encuentra la impresora \"%1\" en este equipo (impresoras instaladas: %2).")
                      .arg(nombre, nombres.join(QStringLiteral(", ")));
    }
    return c;
}

void ImprimirBandas(const FuenteBandas& fuente, const QString& impresora, int copias, bool soloColas) {
    const QString nombre = impresora.trimmed();
    copias = std::max(1, copias);
    if (!soloColas && nombre.startsWith(QLatin1String("PDF:"), Qt::CaseInsensitive)) {
        // Printing to a PDF file: written whole under a temporary name that
        // takes the file's place only when complete; a write that fails (a
        // full disk, a folder that can't be written) leaves the old file.
        const QString destino = nombre.mid(4).section(QLatin1Char('|'), 0, 0).trimmed();
        if (destino.isEmpty())
            throw VbError(kErrImpresora, QStringLiteral("Falta el archivo de la impresora PDF"), kOrigen);
        auto s = NuevaSalidaPdf(destino, copias);
        fuente(*s);
        return;
    }
    QString motivo;
    const QString cola = BuscarColaDeImpresion(nombre, &motivo);
    if (cola.isEmpty()) throw VbError(kErrImpresora, motivo, kOrigen);
    // The whole report is laid out before the printer is touched: a report
    // that fails midway sends nothing (a print job, once begun, can't be
    // taken back on every print system).
    Paginas paginas;
    Paginador p(paginas);
    fuente(p);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(cola);
    printer.setCopyCount(copias);
    printer.setCollateCopies(true);
    SalidaImpresora d(printer);
    d.inicio(paginas.info);
    for (const Pagina& x : paginas.lista) d.pagina(x);
    d.fin();
}

}  // namespace kv::rep
