#include "salidas.h"

#include "outside/utilidades.h"

#include <QDir>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cerrno>
#include <csignal>
#include <cups/cups.h>
#include <functional>
#include <memory>
#include <unistd.h>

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

// How long the program waits for the print system's scheduler to connect
// and, then, for each answer: one that accepts the connection and never
// replies (hung, or behind a network that swallows replies) is not waited
// for longer.
constexpr int kEsperaServicioMs = 5000;

// A connection to the print system's scheduler whose every wait for an
// answer ends after kEsperaServicioMs: a request left unanswered fails.
class ConexionCups {
public:
    ConexionCups()
        : h_(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kEsperaServicioMs,
                          nullptr)) {
        if (h_)
            httpSetTimeout(
                h_, kEsperaServicioMs / 1000.0, [](http_t*, void*) { return 0; }, nullptr);
    }
    ~ConexionCups() {
        if (h_) httpClose(h_);
    }
    ConexionCups(const ConexionCups&) = delete;
    ConexionCups& operator=(const ConexionCups&) = delete;
    http_t* get() const { return h_; }

private:
    http_t* h_;
};

// The job's options: the paper its pages were laid out for, the copies, and
// the sides as the queue sets them (its printer's defaults), the orientation.
void opcionesDe(const QPrinter& printer, const QPageSize& papel, QPageLayout::Orientation orientacion, int copias,
                OpcionesTrabajo& o) {
    o.poner("media", papel.key().toUtf8());
    if (copias > 1) {
        o.poner("copies", QByteArray::number(copias));
        if (printer.collateCopies()) o.poner("Collate", "True");
    }
    const bool vertical = orientacion == QPageLayout::Portrait;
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

// A request about a queue of the print system (its "printer-uri").
ipp_t* pedidoDeCola(ipp_op_t operacion, const QByteArray& cola) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     cola.constData());
    ipp_t* pedido = ippNewRequest(operacion);
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    return pedido;
}

// What the print system says of a queue: whether it takes jobs, and the
// message its administrator left (the reason of "cupsreject -r"). False
// when it can't be asked.
bool estadoDeCola(const QByteArray& cola, bool& acepta, QString& mensaje) {
    ipp_t* pedido = pedidoDeCola(IPP_OP_GET_PRINTER_ATTRIBUTES, cola);
    static const char* const atributos[] = {"printer-is-accepting-jobs", "printer-state-message"};
    ippAddStrings(pedido, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, atributos);
    ConexionCups conexion;
    if (!conexion.get()) {
        ippDelete(pedido);
        return false;
    }
    ipp_t* respuesta = cupsDoRequest(conexion.get(), pedido, "/");  // frees pedido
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
    // The job is sent as a request of its own on a connection that waits a
    // few seconds at most for each answer (the print system's own calls
    // fall back, when a request fails, to asking again with waits of a
    // minute).
    const QByteArray nombre = colaDelSistema(cola);
    int trabajo = 0;
    {
        ConexionCups conexion;
        if (conexion.get()) {
            ipp_t* pedido = pedidoDeCola(IPP_OP_PRINT_JOB, nombre);
            ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
            ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, titulo.toUtf8().constData());
            ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "application/pdf");
            cupsEncodeOptions2(pedido, o.cuantas(), o.opciones(), IPP_TAG_OPERATION);
            cupsEncodeOptions2(pedido, o.cuantas(), o.opciones(), IPP_TAG_JOB);
            cupsEncodeOptions2(pedido, o.cuantas(), o.opciones(), IPP_TAG_SUBSCRIPTION);
            const QByteArray recurso = QByteArray("/printers/") + nombre;
            ipp_t* respuesta = cupsDoFileRequest(conexion.get(), pedido, recurso.constData(),
                                                 QFile::encodeName(archivo).constData());  // frees pedido
            if (respuesta && ippGetStatusCode(respuesta) <= IPP_STATUS_OK_EVENTS_COMPLETE)
                if (ipp_attribute_t* id = ippFindAttribute(respuesta, "job-id", IPP_TAG_INTEGER))
                    trabajo = ippGetInteger(id, 0);
            ippDelete(respuesta);
        }
    }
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

// The print system's scheduler: whether it answers a request within
// kEsperaServicioMs. One that does not (stopped, unreachable, or hung
// with the connection accepted) lists no queue at all, and asking it
// through the print system's own calls would wait minutes.
bool servicioResponde() {
    ConexionCups conexion;
    if (!conexion.get()) return false;
    ipp_t* respuesta = cupsDoRequest(conexion.get(), ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
    if (!respuesta) return false;
    ippDelete(respuesta);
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

QStringList ColasDeImpresion() {
    // Asked only of a scheduler that answers: the print system's own calls
    // would wait minutes for one that does not.
    if (!servicioResponde()) return {};
    return QPrinterInfo::availablePrinterNames();
}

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
    if (ServicioDeImpresionCaido(motivo)) return QString();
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

namespace {

// The prefix of the files of print jobs, in the program's temporary folder:
// "kv_impresion_<process>_XXXXXX.prn".
const QString kPrefijoTrabajo = QStringLiteral("kv_impresion_");

// Removes the files of print jobs that a run of the program ended (killed,
// or the machine stopped) between laying the job out and handing it to its
// queue left behind: only the user's own files, named for a process that no
// longer runs. A file of a run still printing is never touched.
void quitarTrabajosHuerfanos(const QString& carpeta) {
    const QDir dir(carpeta);
    const QFileInfoList archivos =
        dir.entryInfoList({kPrefijoTrabajo + QStringLiteral("*")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& a : archivos) {
        bool ok = false;
        const qint64 proceso = a.fileName().mid(kPrefijoTrabajo.size()).section(QLatin1Char('_'), 0, 0).toLongLong(&ok);
        if (!ok || proceso <= 0 || proceso == getpid() || a.ownerId() != geteuid()) continue;
        if (kill(pid_t(proceso), 0) == 0 || errno != ESRCH) continue;
        QFile::remove(a.absoluteFilePath());
    }
}

// The paper of a page as the print system takes it (a page of roll paper
// always has its length).
QPageSize papelDe(const InfoReporte& info, const Pagina& p) {
    return PapelDePagina(info, p.alto > 0 ? p.alto : info.tamanoPagina().height());
}

// The file of one print job: pages of one paper, laid out whole.
struct ArchivoTrabajo {
    std::unique_ptr<QTemporaryFile> nombre;
    QPageSize papel;
};

// Lays pages out on a PDF written to a file saved only whole (the caller
// saves it); at the resolution given, titled as the report.
void paginasEnPdf(ArchivoEntero& archivo, int resolucion, const InfoReporte& info,
                  const std::function<void(SalidaPaginas&)>& paginas) {
    QPdfWriter escritor(&archivo);
    escritor.setResolution(resolucion);
    escritor.setTitle(tituloDelTrabajo(info));
    escritor.setCreator(kMarcaPrograma);
    SalidaDispositivo d(escritor);
    d.inicio(info);
    paginas(d);
    d.fin();
}

// Prints pages already laid out on a print queue, as the printer given
// says (its copies, collation, sides): each run of pages of one paper (a
// print job takes one paper: the pages of roll paper differ in length) is
// laid out into the file of a print job (a PDF, as the print system takes
// it) in the program's temporary folder, and the jobs go to the queue only
// when every file was written whole (every write and the last one checked,
// as any document): a job cut short by a full disk would print blank or not
// at all, and pass for printed. The jobs are handed to the queue here, so
// that what the print system answers is read; their files go once the
// queue has taken or refused them.
void imprimirEnCola(const QString& cola, const InfoReporte& info, const std::vector<const Pagina*>& paginas,
                    const QPrinter& printer, int copias, QPageLayout::Orientation orientacion) {
    if (paginas.empty()) return;
    copias = std::max(1, copias);
    const QString carpeta = CarpetaTemporalPrograma();
    quitarTrabajosHuerfanos(carpeta);
    const auto noPreparado = [&](const QString& motivo) {
        return VbError(kErrImpresora,
                       QStringLiteral("No se pudo preparar el trabajo de impresión para la impresora \"%1\" en %2: %3. "
                                      "No se imprimió nada.")
                           .arg(cola, QDir::toNativeSeparators(carpeta), motivo),
                       kOrigen);
    };
    std::vector<ArchivoTrabajo> trabajos;
    for (size_t i = 0; i < paginas.size();) {
        ArchivoTrabajo t;
        t.papel = papelDe(info, *paginas[i]);
        size_t fin = i + 1;
        while (fin < paginas.size() && papelDe(info, *paginas[fin]).isEquivalentTo(t.papel)) ++fin;
        t.nombre = std::make_unique<QTemporaryFile>(carpeta + kPrefijoTrabajo + QString::number(getpid()) +
                                                    QStringLiteral("_XXXXXX.prn"));
        if (!t.nombre->open()) throw noPreparado(MotivoDeEscritura(0, t.nombre->errorString()));
        t.nombre->close();
        ArchivoEntero archivo(t.nombre->fileName());
        if (!archivo.abrir()) throw noPreparado(archivo.motivo());
        paginasEnPdf(archivo, printer.resolution(), info, [&](SalidaPaginas& d) {
            for (size_t j = i; j < fin; ++j) d.pagina(*paginas[j]);
        });
        if (!archivo.guardar()) throw noPreparado(archivo.motivo());
        trabajos.push_back(std::move(t));
        i = fin;
    }
    // Copies of a document of several jobs stay collated as asked: the jobs
    // one copy at a time, in order, as many times; uncollated, each job its
    // pages' copies one after the other, which is the same order.
    const bool vueltas = trabajos.size() > 1 && copias > 1 && printer.collateCopies();
    const int porTrabajo = vueltas ? 1 : copias;
    for (int vuelta = 0; vuelta < (vueltas ? copias : 1); ++vuelta)
        for (const ArchivoTrabajo& t : trabajos) {
            OpcionesTrabajo opciones;
            opcionesDe(printer, t.papel, orientacion, porTrabajo, opciones);
            enviarACola(cola, t.nombre->fileName(), tituloDelTrabajo(info), opciones);
        }
}

}  // namespace

void ImprimirPaginas(const InfoReporte& info, const std::vector<const Pagina*>& paginas, const QPrinter& eleccion) {
    const int copias = std::max(1, eleccion.copyCount());
    if (eleccion.outputFormat() == QPrinter::PdfFormat) {
        // Printed to a file: written whole, as the PDF pseudo printer does,
        // and only over a file it may replace.
        const QString destino = eleccion.outputFileName().trimmed();
        if (destino.isEmpty())
            throw VbError(kErrImpresora, QStringLiteral("Falta el archivo de la impresora PDF"), kOrigen);
        ArchivoEntero f(destino);
        AbrirGuardado(f, kFormatoPdf);
        const bool intercaladas = eleccion.collateCopies();
        paginasEnPdf(f, 600, info, [&](SalidaPaginas& d) {
            for (int vuelta = 0; vuelta < (intercaladas ? copias : 1); ++vuelta)
                for (const Pagina* p : paginas)
                    for (int c = 0; c < (intercaladas ? 1 : copias); ++c) d.pagina(*p);
        });
        Confirmar(f, kFormatoPdf);
        return;
    }
    QString motivo;
    const QString cola = BuscarColaDeImpresion(eleccion.printerName(), &motivo);
    if (cola.isEmpty()) throw VbError(kErrImpresora, motivo, kOrigen);
    imprimirEnCola(cola, info, paginas, eleccion, copias, eleccion.pageLayout().orientation());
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
    QPrinter printer(QPrinter::HighResolution);  // the queue's own settings (the sides)
    printer.setPrinterName(cola);
    printer.setCollateCopies(true);
    std::vector<const Pagina*> todas;
    todas.reserve(paginas.lista.size());
    for (const Pagina& x : paginas.lista) todas.push_back(&x);
    imprimirEnCola(cola, paginas.info, todas, printer, copias, OrientacionDePaginas(paginas.info));
}

}  // namespace kv::rep
