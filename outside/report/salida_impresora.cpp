#include "salidas.h"

#include "outside/utilidades.h"

#include <QDir>
#include <QPdfWriter>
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

// The job's title: the report's.
QString tituloDelTrabajo(const InfoReporte& info) {
    return info.titulo.trimmed().isEmpty() ? QStringLiteral("Reporte") : info.titulo.trimmed();
}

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

// The job's options: the paper its pages were laid out for, the copies, and
// the sides as the queue sets them (its printer's defaults), the orientation.
void opcionesDe(const QPrinter& printer, const QPageLayout& pagina, int copias, OpcionesTrabajo& o) {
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
    if (ServicioDeImpresionCaido(&motivo)) throw VbError(kErrImpresora, motivo, kOrigen);
    throw VbError(kErrImpresora,
                  QStringLiteral("No se pudo enviar el trabajo a la impresora \"%1\"; no se imprimió nada. Motivo: %2")
                      .arg(cola, error.isEmpty() ? QStringLiteral("el sistema de impresión no responde") : error),
                  kOrigen);
}

// The print system's scheduler: whether it answers. A scheduler that does
// not (stopped, or unreachable) lists no queue at all.
bool servicioResponde() {
    http_t* h = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
    if (!h) return false;
    httpClose(h);
    return true;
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

bool ServicioDeImpresionCaido(QString* motivo) {
    if (servicioResponde()) return false;
    if (motivo) {
        const QString servidor = QString::fromUtf8(cupsServer());
        *motivo =
            QStringLiteral(
                "El servicio de impresión del sistema (CUPS, en %1) no responde: no se imprimió nada. "
                "Verifique que el servicio esté en marcha.")
                .arg(servidor.startsWith(QLatin1Char('/')) ? servidor
                                                           : servidor + QLatin1Char(':') + QString::number(ippPort()));
    }
    return true;
}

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
        if (d.isEmpty() && ServicioDeImpresionCaido(motivo)) return d;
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
    if (c.isEmpty() && colas.isEmpty() && ServicioDeImpresionCaido(motivo)) return c;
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
    // The pages are laid out into the file of the print job (a PDF, as the
    // print system takes it), in the program's temporary folder, and the job
    // goes to the queue only when that file was written whole (every write
    // and the last one checked, as any document): a job cut short by a full
    // disk would print blank or not at all, and pass for printed. The job is
    // handed to the queue here, so that what the print system answers is
    // read. The file goes once the queue has taken or refused it.
    const QString carpeta = CarpetaTemporalPrograma();
    QTemporaryFile nombreTrabajo(carpeta + QStringLiteral("kv_impresion_XXXXXX.prn"));
    const auto noPreparado = [&](const QString& motivo) {
        return VbError(kErrImpresora,
                       QStringLiteral("No se pudo preparar el trabajo de impresión para la impresora \"%1\" en %2: %3. "
                                      "No se imprimió nada.")
                           .arg(cola, QDir::toNativeSeparators(carpeta), motivo),
                       kOrigen);
    };
    if (!nombreTrabajo.open()) throw noPreparado(MotivoDeEscritura(0, nombreTrabajo.errorString()));
    nombreTrabajo.close();
    QPrinter printer(QPrinter::HighResolution);  // the queue's own settings (the sides)
    printer.setPrinterName(cola);
    printer.setCollateCopies(true);
    ArchivoEntero trabajo(nombreTrabajo.fileName());
    if (!trabajo.abrir()) throw noPreparado(trabajo.motivo());
    QPageLayout pagina;
    {
        QPdfWriter escritor(&trabajo);
        escritor.setResolution(printer.resolution());
        escritor.setTitle(tituloDelTrabajo(paginas.info));
        escritor.setCreator(kMarcaPrograma);
        SalidaDispositivo d(escritor);
        d.inicio(paginas.info);
        for (const Pagina& x : paginas.lista) d.pagina(x);
        d.fin();
        pagina = escritor.pageLayout();
    }
    if (!trabajo.guardar()) throw noPreparado(trabajo.motivo());
    OpcionesTrabajo opciones;
    opcionesDe(printer, pagina, copias, opciones);
    enviarACola(cola, nombreTrabajo.fileName(), tituloDelTrabajo(paginas.info), opciones);
}

}  // namespace kv::rep
