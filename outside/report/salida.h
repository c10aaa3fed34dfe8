// Outputs of the report engine: pages (PDF, printer, preview), the saved
// report with its data (reopened and exported later without the database),
// HTML, spreadsheet and rich text. Every file is written under a temporary
// name and renamed when complete.
#pragma once

#include "motor.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <functional>

class QPagedPaintDevice;
class QPrinter;

namespace kv::rep {

// A page: its number and its bands with their top (mm from the page's top).
struct Pagina {
    int numero = 0;
    double alto = 0;  // mm: the length of a page of roll paper (0: the paper's)
    std::vector<std::pair<double, Banda>> bandas;
};

class SalidaPaginas {
public:
    virtual ~SalidaPaginas() = default;
    virtual void inicio(const InfoReporte& info) = 0;
    virtual void pagina(const Pagina& p) = 0;
    virtual void fin() = 0;
};

// Lays bands out on pages; a page is handed on as soon as it is full. A page
// that continues open groups starts with the headers they repeat; a band kept
// with the one before it takes that one along to a new page.
class Paginador : public SalidaBandas {
public:
    explicit Paginador(SalidaPaginas& destino) : destino_(destino) {}
    void inicio(const InfoReporte& info) override;
    void banda(const Banda& b) override;
    void fin() override;
    void abrirGrupo(int nivel, const Banda& repetida) override;
    void cerrarGrupo(int nivel) override;

private:
    // The repeated headers of the open groups, outermost first.
    using Repetidas = std::shared_ptr<const std::vector<std::pair<int, Banda>>>;
    void abrir(const Repetidas& repetidas);
    void cerrar();
    void poner(const Banda& b);
    void quitarDesde(int nivel);
    SalidaPaginas& destino_;
    InfoReporte info_;
    Pagina actual_;
    bool abierta_ = false;
    double y_ = 0, arriba_ = 0, abajo_ = 0;
    Repetidas repetidas_;
    std::vector<Repetidas> deBanda_;  // the groups open when each band of the page came
    int propias_ = 0;                 // bands of the page that are not repeated headers
};

// Draws one page at a scale (device pixels per mm).
void PintarPagina(QPainter& p, const InfoReporte& info, const Pagina& pagina, double pxPorMm);

// The paper of a report's page: the report's own, or for roll paper one as
// long as the page (alto, mm); and the orientation its pages are laid out in.
QPageSize PapelDePagina(const InfoReporte& info, double alto);
QPageLayout::Orientation OrientacionDePaginas(const InfoReporte& info);

// Pages painted on a paged device (PDF writer, printer).
class SalidaDispositivo : public SalidaPaginas {
public:
    explicit SalidaDispositivo(QPagedPaintDevice& d) : dispositivo_(d) {}
    ~SalidaDispositivo() override;
    void inicio(const InfoReporte& info) override;
    void pagina(const Pagina& p) override;
    void fin() override;

private:
    QPagedPaintDevice& dispositivo_;
    std::unique_ptr<QPainter> pintor_;
    InfoReporte info_;
    bool primera_ = true;
};

// A picture's bytes decoded; a null image when they hold no picture. Bytes
// that could not be decoded while the memory that decoding them takes can't
// be had raise std::bad_alloc: memory that ran out never passes for a
// picture that is not there or not valid.
QImage DecodificarImagen(const QByteArray& bytes);

// Where the bands of a report come from: a run over the database or a saved report.
using FuenteBandas = std::function<void(SalidaBandas&)>;

// Export formats (the codes the family uses).
enum FormatoExportacion : int {
    kFormatoReporte = 7,
    kFormatoRtf = 15,
    kFormatoHtml = 22,
    kFormatoXls = 25,
    kFormatoPdf = 31
};

// Writes the report to a file in a format; raises kErrExportacion with the
// reason. The file is written under a temporary name in its folder and takes
// the place of destino (one rename) only when the document was written whole
// and is not empty; a report or a write that fails leaves what was there.
void ExportarBandas(const FuenteBandas& fuente, const QString& destino, int formato);

// Whether an output in a format may take the place of destino: a free name,
// an empty file (a name kept for the output), or a document of that format
// written by this program (a PDF with the program's mark, a spreadsheet, an
// HTML page or a rich text with the program's mark, a saved report).
// Anything else (a database, a form, a settings file, a folder) is never
// replaced: motivo tells the operator why.
bool PuedeReemplazarse(const QString& destino, int formato, QString* motivo = nullptr);

// The extensions of the export formats, the first one the format's own:
// "pdf"; "htm", "html"; "xlsx", "xls"; "rtf"; "rpt".
QStringList ExtensionesDeFormato(int formato);
// The format an extension names (without the dot, without regard to case);
// 0 when none.
int FormatoDeExtension(const QString& extension);

// Prints on a printer: a name (empty: the default printer; "name|port"
// prints on the name), every page whole on its own paper (pages of roll
// paper, each as long as its content, go as jobs of one length each); a name beginning with "PDF:" prints to that PDF
// file, which is replaced only by a complete one, its pages repeated once per copy. A printer or file that could not be
// written whole raises an error; a report that fails midway sends nothing to the printer; a print queue that refuses
// the job (one that rejects jobs, or one the print system can't reach) raises its reason, the administrator's message
// of a queue that rejects jobs, and prints nothing, while a stopped queue that accepts jobs holds the job until it is
// started again; the PDF file takes the place only of a PDF written by this program (see PuedeReemplazarse). soloColas:
// the name is a print queue only (a value read from data), "PDF:" included: no file is written.
void ImprimirBandas(const FuenteBandas& fuente, const QString& impresora, int copias = 1, bool soloColas = false);

// Prints pages already laid out (the preview's) as a print dialog left its
// printer: the queue chosen (the default one when none), its copies,
// collation, sides and orientation, or the PDF file chosen instead of a
// queue (written whole, as the PDF pseudo printer's). The same rules as
// ImprimirBandas: every page reaches the queue whole, on its own paper.
void ImprimirPaginas(const InfoReporte& info, const std::vector<const Pagina*>& paginas, const QPrinter& eleccion);

// The print queues of the system (through Qt's print support: CUPS), and
// the one a printer name designates: the name without regard to case, else
// the queue's description, else the name with blanks and other signs
// written "_", else the last part of a "\\server\name" value. Empty when
// none (motivo says why).
QStringList ColasDeImpresion();
QString BuscarColaDeImpresion(const QString& nombre, QString* motivo = nullptr);
// Whether the print system says that a queue rejects jobs now (cupsreject);
// motivo then tells it with its administrator's message (sinMensaje when it
// left none). False when the queue takes jobs or can't be asked.
bool ColaRechazaTrabajos(const QString& cola, QString* motivo = nullptr, const QString& sinMensaje = QString());
// Whether the print system's scheduler does not answer within a few
// seconds (stopped, out of reach, or hung); motivo then says so. The
// queues are looked up, listed and asked only of a scheduler that answers.
bool ServicioDeImpresionCaido(QString* motivo = nullptr);

// Saved reports.
bool EsReporteGuardado(const QString& archivo);
void LeerReporteGuardado(const QString& archivo, SalidaBandas& salida);

}  // namespace kv::rep
