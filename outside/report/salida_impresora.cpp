#include "salidas.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cups/cups.h>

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

// The options of a print job, in the form the print system takes them.
class OpcionesTrabajo {
public:
    OpcionesTrabajo() = default;
    OpcionesTrabajo(const OpcionesTrabajo&) = delete;
    OpcionesTrabajo& operator=(const OpcionesTrabajo&) = delete;
    ~OpcionesTrabajo() { cupsFreeOptions(cuantas_, opciones_); }
    void poner(const char* nombre, const QByteArray& valor) {
        cuantas_ = cupsAddOption(nombre, valor.constData(), cuantas_, &opciones_);
    }
    int cuantas() const { return cuantas_; }
    cups_option_t* opciones() const { return opciones_; }

private:
    int cuantas_ = 0;
    cups_option_t* opciones_ = nullptr;
};

// The job's options as the printer's device was set for it: the paper, the
// copies, the sides, the orientation.
void opcionesDe(const QPrinter& printer, int copias, OpcionesTrabajo& o) {
    const QPageLayout pagina = printer.pageLayout();
    o.poner("media", pagina.pageSize().key().toUtf8());
    if (copias > 1) {
        o.poner("copies", QByteArray::number(copias));
        if (printer.collateCopies()) o.poner("Collate", "True");
    }
    const bool vertical = pagina.orientation() == QPageLayout::Portrait;
    switch (printer.duplex()) {
    case QPrinter::DuplexNone: o.poner("sides", "one-sided"); break;
    case QPrinter::DuplexAuto: o.poner("sides", vertical ? "two-sided-long-edge" : "two-sided-short-edge"); break;
    case QPrinter::DuplexLongSide: o.poner("sides", "two-sided-long-edge"); break;
    case QPrinter::DuplexShortSide: o.poner("sides", "two-sided-short-edge"); break;
    }
    if (!vertical) o.poner("landscape", QByteArray());
}

// The print system's queue of a queue name: a queue's instance
// ("queue/instance") prints on the queue.
QByteArray colaDelSistema(const QString& cola) { return cola.section(QLatin1Char('/'), 0, 0).toUtf8(); }

// What the print system says of a queue: whether it takes jobs, and the
// message its administrator left (the reason of "cupsreject -r"). False
// when it can't be asked.
bool estadoDeCola(const QByteArray& cola, bool& acepta, QString& mensaje) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     cola.constData());
    ipp_t* pedido = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const atributos[] = {"printer-is-accepting-jobs", "printer-state-message"};
    ippAddStrings(pedido, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, atributos);
    ipp_t* respuesta = cupsDoRequest(CUPS_HTTP_DEFAULT, pedido, "/");  // frees pedido
    if (!respuesta) return false;
    const bool ok = ippGetStatusCode(respuesta) <= IPP_STATUS_OK_EVENTS_COMPLETE;
    if (ipp_attribute_t* a = ippFindAttribute(respuesta, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        acepta = ippGetBoolean(a, 0) != 0;
    if (ipp_attribute_t* a = ippFindAttribute(respuesta, "printer-state-message", IPP_TAG_TEXT))
        mensaje = QString::fromUtf8(ippGetString(a, 0, nullptr)).trimmed();
    ippDelete(respuesta);
    return ok;
}

// Hands a document to a print queue and reads what the print system
// answered: a queue that refuses the job (one that rejects jobs, one the
// print system doesn't know or can't reach) raises the reason, and nothing
// is printed. A stopped queue that accepts jobs takes it and holds it until
// it is started again.
void enviarACola(const QString& cola, const QString& archivo, const QString& titulo, const OpcionesTrabajo& o) {
    const QByteArray nombre = colaDelSistema(cola);
    const int trabajo = cupsPrintFile2(CUPS_HTTP_DEFAULT, nombre.constData(), QFile::encodeName(archivo).constData(),
                                       titulo.toUtf8().constData(), o.cuantas(), o.opciones());
    if (trabajo > 0) return;
    const QString error = QString::fromUtf8(cupsLastErrorString()).trimmed();
    QString motivo;
    if (ColaRechazaTrabajos(cola, &motivo, error)) throw VbError(kErrImpresora, motivo, kOrigen);
    throw VbError(kErrImpresora,
                  QStringLiteral("No se pudo enviar el trabajo a la impresora \"%1\"; no se imprimió nada. Motivo: %2")
                      .arg(cola, error.isEmpty() ? QStringLiteral("el sistema de impresión no responde") : error),
                  kOrigen);
}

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

bool ColaRechazaTrabajos(const QString& cola, QString* motivo, const QString& sinMensaje) {
    bool acepta = true;
    QString mensaje;
    if (!estadoDeCola(colaDelSistema(cola), acepta, mensaje) || acepta) return false;
    if (motivo)
        *motivo = QStringLiteral("La impresora \"%1\" no acepta trabajos; no se imprimió nada. Motivo: %2")
                      .arg(cola, mensaje.isEmpty() ? sinMensaje : mensaje);
    return true;
}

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
    if (paginas.lista.empty()) return;
    // The queue's device lays the pages out for its paper into a file of
    // the print job; the job is then handed to the queue here, so that what
    // the print system answers is read (Qt's own submission drops it).
    QTemporaryFile trabajo(QDir::temp().filePath(QStringLiteral("kv_impresion_XXXXXX.prn")));
    if (!trabajo.open())
        throw VbError(kErrImpresora,
                      QStringLiteral("No se pudo preparar el trabajo de impresión en %1: %2")
                          .arg(QDir::toNativeSeparators(QDir::tempPath()), trabajo.errorString()),
                      kOrigen);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(cola);
    printer.setOutputFileName(trabajo.fileName());
    printer.setCopyCount(copias);
    printer.setCollateCopies(true);
    SalidaImpresora d(printer);
    d.inicio(paginas.info);
    for (const Pagina& x : paginas.lista) d.pagina(x);
    d.fin();
    OpcionesTrabajo opciones;
    opcionesDe(printer, copias, opciones);
    enviarACola(cola, trabajo.fileName(), printer.docName(), opciones);
}

}  // namespace kv::rep
