// The report driver of the family (`objReporte`): destination, printer,
// print properties, formulas, the selection formula built from a filter
// list, and the print call that runs a report definition (or a saved
// report) through the report engine of outside/report/.
//
// Destinations: the screen (a preview window with pages, zoom, navigation,
// printing and export), a printer (a name; empty: the default printer; a
// name "PDF:<path>" prints to that PDF file through the printing system),
// a file ("PrintFileName" in the format of "PrintFileType": 7 a report
// with its data, 31 PDF, 22 HTML, 25 spreadsheet, 15 rich text) and mail
// (a PDF handed to the mail hook).
//
// Settings: `AjusteSiNoA` (also named `AjustePrevio`): the screen
// destination waits until the preview is closed (a modal preview);
// `AjusteSiNoB`: the preview opens maximised; `AjusteNumerico` (also named
// `AjustePosterior`): the seconds that the report's data reads wait for a
// database that is busy (SQLite), 30 by default.
#pragma once

#include "outside/vb/vb.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <vector>

namespace kv {

class ClsConexion;

// One range of a report selection.
struct FiltroReporte {
    QString Desde;      // lower bound as typed (empty: open)
    QString Hasta;      // upper bound as typed (empty: open)
    QString Campo;      // "{VIEW.FIELD}"
    int16_t Tipo = 0;   // ADO type: 7 date, 129 text (also 133/135 dates, 200-202/130/8 texts, numbers)
    int32_t Reservado = 0;
};

class ClsReporte {
public:
    static constexpr int16_t DestinoPantalla = 0;
    static constexpr int16_t DestinoImpresora = 1;
    static constexpr int16_t DestinoArchivo = 2;
    static constexpr int16_t DestinoMail = 3;

    // The destination of the next print; read back after it.
    int16_t Destino = DestinoPantalla;
    // Printer of the printer destination (NombreImpresora wins; DriverImpresora
    // and PuertoImpresora are kept for the callers).
    QString NombreImpresora, DriverImpresora, PuertoImpresora;
    // Folder of the report files (relative names are looked for here).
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

    // The formula list of the next prints: the non-blank entries among the
    // first `cantidad` ones (0, or a count past the end: all of them).
    void Formulas(const QStringList& lista, int cantidad);

    void AjusteSiNoA(bool v) { vistaModal_ = v; }
    void AjustePrevio(bool v) { vistaModal_ = v; }
    void AjusteSiNoB(bool v) { vistaMaximizada_ = v; }
    void AjusteNumerico(int v) { espera_ = v; }
    void AjustePosterior(int v) { espera_ = v; }
    bool VistaModal() const { return vistaModal_; }
    bool VistaMaximizada() const { return vistaMaximizada_; }
    int EsperaDatos() const { return espera_; }

    // Prints or exports one report to the current destination. camposOrden:
    // "+{VIEW.FIELD}" / "-{VIEW.FIELD}" sort fields (blank entries skipped);
    // the five formulas (blank: left out) are added to the formula list; the
    // subreports named also receive the formulas. Errors raise a VbError.
    void Imprimir(const QString& reporte, const QStringList& camposOrden = {}, const QString& seleccion = {},
                  const QString& conexion = {}, const QString& formula1 = {}, const QString& formula2 = {},
                  const QString& formula3 = {}, const QString& formula4 = {}, const QString& formula5 = {},
                  const QString& subreporte1 = {}, const QString& subreporte2 = {}, const QString& subreporte3 = {});

    // The report file for a name: as given, else in RutaReportes, with ".rpt"
    // added when it has no extension, without regard to case. Empty when none.
    QString ResolverArchivo(const QString& reporte) const;

private:
    QMap<QString, QVariant> propiedades_;
    QStringList formulas_;
    bool vistaModal_ = false;
    bool vistaMaximizada_ = false;
    int espera_ = 30;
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
