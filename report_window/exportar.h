// Report export, temporary file names and the HTML helpers of mail bodies.
#pragma once

#include "outside/vb/errconv.h"

#include <QString>
#include <cstdint>

namespace kv {

// A fresh name in the temporary folder: the prefix and the extension, or,
// without a prefix, the current time as hhmmss and the extension. An older
// file of that name is deleted; the file itself is not created. An
// extension without its "." gets one (also in the caller's variable).
QString ObtenerArchivoTemporal(const QString& prefijo, QString& extension);
QString ObtenerArchivoTemporal(const QString& prefijo, const QString& extension);
// A name in the temporary folder that no file holds yet: the current time
// as hhmmss and the extension, or hhmmss_2, hhmmss_3... when that is taken.
// The file is made (empty) to keep the name; nothing is deleted, so files
// made one after another never replace each other.
QString ObtenerArchivoTemporalNuevo(const QString& extension);

// Exports a report file (a definition or a saved report) to a file in the
// format given (7 report with data, 15 rich text, 22 HTML, 25 spreadsheet,
// 31 PDF) without prompting. A missing report file is told to the operator;
// a failed export is passed over (the output file is then missing: outputs
// are written whole or not at all).
void ExportarReporte(const QString& reporte, const QString& salida, int32_t formato);
// The same export under another error policy: the reporter answers each
// error (4 Retry exports again; any other answer gives up).
void ExportarReporte(const QString& reporte, const QString& salida, int32_t formato, const ErrorReporter& politica);

// The text as a minimal HTML page; every CR of the caller's text becomes
// "<BR>" (also in the caller's variable).
QString TextoAHtml(QString& texto);

// A stored colour number (0x00BBGGRR, as decimal text) as "#RRGGBB".
// A text that is not a number raises the type error (13).
QString ColorAHtml(const QString& color);

}  // namespace kv
