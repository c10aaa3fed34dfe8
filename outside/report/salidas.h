// What the outputs of the engine share, and the file outputs, one per
// format (each in a file of its own). Every file is written under a
// temporary name and saved when complete, never over a file that is not a
// document of its format written by the program; a failure raises
// kErrExportacion with the file and the reason.
#pragma once

#include "outside/archivo_entero.h"
#include "salida.h"

#include <memory>

namespace kv::rep {

// The source named in the errors of the outputs.
inline const QString kOrigen = QStringLiteral("ClsReporte");

// The mark of the documents the program writes (the PDF's creator, the
// generator of HTML pages and rich texts): what tells them from files the
// program must not replace.
inline const QString kMarcaPrograma = QStringLiteral("kvfamily");

// A file that could not be written: raises kErrExportacion.
[[noreturn]] void FalloArchivo(const QString& destino, const QString& motivo);
// Raises kErrExportacion when an output in the format may not take the
// place of destino (PuedeReemplazarse).
void ComprobarDestino(const QString& destino, int formato);
// Opens a file saved only whole, after checking its place / saves it: only
// a document that is not empty, written whole (every byte on the disk),
// and only over a file it may replace; otherwise the earlier file stays.
void AbrirGuardado(ArchivoEntero& f, int formato);
void Confirmar(ArchivoEntero& f, int formato);

// The file outputs: the saved report with its data (7), rich text (15),
// HTML (22), spreadsheet (25), PDF (31).
std::unique_ptr<SalidaBandas> NuevaSalidaGuardada(const QString& destino);
std::unique_ptr<SalidaBandas> NuevaSalidaRtf(const QString& destino);
std::unique_ptr<SalidaBandas> NuevaSalidaHtml(const QString& destino);
std::unique_ptr<SalidaBandas> NuevaSalidaPlanilla(const QString& destino);
// The PDF holds its pages once per copy (copias > 1: the printer's copies on
// the PDF pseudo printer).
std::unique_ptr<SalidaBandas> NuevaSalidaPdf(const QString& destino, int copias = 1);

// The spreadsheet number format that shows a number as the page's mask
// does ("#,##0.00", "0", "0.00##"), and the date format of a date mask
// ("dd/mm/yyyy").
QString FormatoNumeroPlanilla(const QString& mascara);
QString FormatoFechaPlanilla(const QString& mascara);

}  // namespace kv::rep
