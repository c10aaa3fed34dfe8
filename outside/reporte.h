// The report driver of the family (`objReporte`): destination, printer,
// print properties, formulas, the selection formula built from a filter
// list, and the print call that runs a report definition (or a saved
// report) through the report engine of outside/report/.
//
// Destinations: the screen (a preview window with pages, zoom, navigation,
// printing and export), a printer (a print queue of the system by name;
// empty: the default printer; a name "PDF:<path>" set by the program prints
// to that PDF file, one read from data names a queue only; a queue that
// refuses the job raises the reason its administrator gave),
// a file ("PrintFileName" in the format of "PrintFileType": 7 a report
// with its data, 31 PDF, 22 HTML, 25 spreadsheet, 15 rich text) and mail
// (a PDF handed to the mail hook).
//
// A print request: the formula list (`Formulas`), the destination, the
// printer, the settings, one `Imprimir` per report, and `AjustePosterior`
// at the end. What a request sets for itself (the formula list, the
// settings `AjustePrevio`/`AjusteSiNoA`/`AjusteSiNoB`, `Copias`) ends with
// `AjustePosterior` or with `IniciarPedido` (`PedidoImpresion` calls it when
// a request begins and when it ends, also when it is left midway by an
// error); the destination, the printer and the named print properties stay
// on the driver until they are set again.
//
// Settings (one implementation under both of the family's names):
// `AjustePrevio` = `AjusteSiNoA`: the screen destination waits until the
// preview is closed (a modal preview); `AjusteSiNoB`: the preview opens
// maximised; `AjustePosterior` = `AjusteNumerico`: the seconds that the
// data reads of a print wait in all for a database that another program
// holds (SQLite; 30 by default; never more than what the connection's
// shared wait, ClsConexion::EsperaCompartida, has left), and the end of
// the request.
#pragma once

#include "outside/vb/vb.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace kv {

class ClsConexion;

// One range of a report selection.
struct FiltroReporte {
    QString Desde;     // lower bound as typed (empty: open)
    QString Hasta;     // upper bound as typed (empty: open)
    QString Campo;     // "{VIEW.FIELD}"
    int16_t Tipo = 0;  // ADO type: 7 date, 129 text (also 133/135 dates, 200-202/130/8 texts, numbers)
    int32_t Reservado = 0;
};

// One call seen by the driver's observer (Formulas, Imprimir,
// AjustePrevio, AjustePosterior), with the state the call meets.
struct LlamadaReporte {
    enum Tipo { Formulas, Imprimir, AjustePrevio, AjustePosterior };
    Tipo tipo = Imprimir;
    // Formulas: the list handed over and its count. AjustePrevio: 1 or 0;
    // AjustePosterior: the number.
    QStringList lista;
    int numero = 0;
    // Imprimir: its arguments (the five formula texts and the three
    // subreport names as given, blanks included) ...
    QString reporte;
    QStringList camposOrden;
    QString seleccion, conexion;
    QStringList formulas, subreportes;
    // ... and the driver's state: the formulas in force (the list's and the
    // five, a later one replacing an earlier one of the same name),
    // destination, printer, driver, port and copies.
    QStringList formulasEnVigor;
    int16_t destino = 0;
    QString impresora, driver, puerto;
    int copias = 1;
};

class ClsReporte {
public:
    static constexpr int16_t DestinoPantalla = 0;
    static constexpr int16_t DestinoImpresora = 1;
    static constexpr int16_t DestinoArchivo = 2;
    static constexpr int16_t DestinoMail = 3;

    // The destination of the next print; read back after it.
    int16_t Destino = DestinoPantalla;
    // Printer of the printer destination: a print queue of the system by its
    // name (found without regard to case, then by its description, then with
    // blanks written "_", then by the last part of a "\\server\name"); a
    // value "name|port" prints on the name. DriverImpresora and
    // PuertoImpresora are kept for the callers, never used.
    QString NombreImpresora, DriverImpresora, PuertoImpresora;
    // The printer name last read from data (the voucher printer settings):
    // while NombreImpresora holds it, it names a print queue only, and a
    // "PDF:<path>" value writes no file (it names a queue that isn't there).
    QString ImpresoraDeDatos;
    // Copies of each print on a printer (one job; the PDF pseudo printer
    // repeats the pages). One request's setting: back to 1 at its end.
    int16_t Copias = 1;
    // Folder of the report files (relative names are looked for here, then
    // in the program folder; a relative folder is one of the program folder).
    QString RutaReportes;
    // The connection the reports read from (null: objConexion()).
    ClsConexion* Conexion = nullptr;
    // What the mail destination does with the PDF it made (default: opens it
    // with the desktop so it can be attached).
    std::function<void(const QString& pdf, const QString& titulo)> EnviarPorMail;
    // A fresh name for a temporary file with the extension given (".pdf"),
    // for the PDF of the mail destination; one for every driver (wired by
    // the program to the report window's temporary names; unset: a fresh
    // name in the system's temporary folder).
    static inline std::function<QString(const QString& extension)> ArchivoTemporal;

    // Named print properties: "PrintFileName" (text), "PrintFileType" (a
    // number or its text), any other name is kept. Names without regard to case.
    void AsignarPropiedad(const QString& nombre, const QVariant& valor);
    QVariant Propiedad(const QString& nombre) const;

    // Builds the selection formula from the ranges; a message that is not
    // blank means the ranges are not valid (the formula is then empty).
    void ArmarFormulaSeleccion(std::vector<FiltroReporte>& filtros, QString& formula, QString& mensaje) const;

    // The formula list of the next prints of the request: the non-blank
    // entries among the first `cantidad` ones (0, or a count past the end:
    // all of them). A later formula replaces an earlier one of the same name.
    void Formulas(const QStringList& lista, int cantidad);
    const QStringList& FormulasDelPedido() const { return formulas_; }

    void AjusteSiNoA(bool v);
    void AjustePrevio(bool v) { AjusteSiNoA(v); }
    void AjusteSiNoB(bool v);
    void AjusteNumerico(int v);
    void AjustePosterior(int v) { AjusteNumerico(v); }
    bool VistaModal() const { return vistaModal_; }
    bool VistaMaximizada() const { return vistaMaximizada_; }
    int EsperaDatos() const { return espera_; }

    // Begins (or ends) a print request: the formula list, the settings and
    // the copies of the last request are dropped.
    void IniciarPedido();

    // A check that every data read of the next prints runs first: it gets
    // the connection and the tables the report reads (its source, joins and
    // subreports' as written; a report's own query as its text) and raises
    // a VbError to stop the print. On SQLite the check and the read are one
    // read transaction, so no other program's commit lands between them.
    // Each print keeps the check in force when it was made. Empty: no check.
    std::function<void(ClsConexion& cx, const QStringList& tablas)> VerificarLectura;

    // Sees every Formulas, Imprimir, AjustePrevio and AjustePosterior call
    // (tests record a request with it); when it returns true for an
    // Imprimir, nothing is printed.
    std::function<bool(const LlamadaReporte&)> Observador;

    // Prints or exports one report to the current destination. camposOrden:
    // "+{VIEW.FIELD}" / "-{VIEW.FIELD}" sort fields (blank entries skipped;
    // "-" descending); the selection formula is ANDed to the report's own;
    // the five formulas (blank: left out) are added to the formula list, a
    // formula replacing a list formula of the same name. The subreports
    // named (up to three, blanks skipped; a name the report doesn't hold is
    // an error) receive the formulas and the parts of the selection formula
    // whose fields all belong to their data, besides their own selection
    // and links; the other subreports get only their own. Errors raise a
    // VbError; the driver keeps the request's state, so the caller may try
    // the same call again.
    //
    // The request by name: Imprimir({.reporte = ..., .seleccion = ...,
    // .subreportes = {...}}); members left out are blank.
    struct Pedido {
        QString reporte = {};
        QStringList camposOrden = {};
        QString seleccion = {};
        QString conexion = {};
        std::array<QString, 5> formulas = {};
        std::array<QString, 3> subreportes = {};
    };
    void Imprimir(const Pedido& pedido);
    // The same request by position.
    void Imprimir(const QString& reporte, const QStringList& camposOrden = {}, const QString& seleccion = {},
                  const QString& conexion = {}, const QString& formula1 = {}, const QString& formula2 = {},
                  const QString& formula3 = {}, const QString& formula4 = {}, const QString& formula5 = {},
                  const QString& subreporte1 = {}, const QString& subreporte2 = {}, const QString& subreporte3 = {});

    // The report file for a name: a full path as given; a relative name in
    // RutaReportes, else in the program folder (never in the folder the
    // program was started from); ".rpt" added when it has no extension,
    // without regard to case. Empty when none.
    QString ResolverArchivo(const QString& reporte) const;

    // A text as a literal of a formula: between apostrophes, an apostrophe
    // inside doubled ("D'Angelo" gives 'D''Angelo').
    static QString TextoFormula(const QString& valor);

    // The print queues of the system, and the one a printer name designates
    // (see NombreImpresora; empty when none; motivo says why).
    static QStringList Impresoras();
    static QString BuscarImpresora(const QString& nombre, QString* motivo = nullptr);

private:
    QMap<QString, QVariant> propiedades_;
    QStringList formulas_;
    bool vistaModal_ = false;
    bool vistaMaximizada_ = false;
    int espera_ = 30;
};

// One print request over a driver: IniciarPedido when it begins and when
// it ends (also when left midway by an error), so the next request finds
// no formula, setting or copies of this one.
class PedidoImpresion {
public:
    explicit PedidoImpresion(ClsReporte& r) : r_(r) { r_.IniciarPedido(); }
    ~PedidoImpresion() { r_.IniciarPedido(); }
    PedidoImpresion(const PedidoImpresion&) = delete;
    PedidoImpresion& operator=(const PedidoImpresion&) = delete;

private:
    ClsReporte& r_;
};

// The global instance, created on first use.
ClsReporte& objReporte();

// Whether an error of a print is the printer's (none installed, none by
// default, the one named is missing): its description says so in plain words.
bool EsErrorImpresora(const VbError& e);

// Exports a report file (a definition, run over objConexion(), or a saved
// report) to a file in a format (7, 15, 22, 25, 31). Raises a VbError.
void ExportarArchivoReporte(const QString& reporte, const QString& destino, int formato);

}  // namespace kv
