// What the outputs of the engine share, and the file outputs, one per
// format (each in a file of its own). Every file is written under a
// temporary name and saved when complete; a failure raises kErrExportacion
// with the file and the reason.
#pragma once

#include "salida.h"

#include <memory>

class QSaveFile;

namespace kv::rep {

// The source named in the errors of the outputs.
inline const QString kOrigen = QStringLiteral("ClsReporte");

// A file that could not be written: raises kErrExportacion.
[[noreturn]] void FalloArchivo(const QString& destino, const QString& motivo);
// Opens a file saved when complete / saves it.
void AbrirGuardado(QSaveFile& f);
void Confirmar(QSaveFile& f);

// The file outputs: the saved report with its data (7), rich text (15),
// HTML (22), spreadsheet (25), PDF (31).
std::unique_ptr<SalidaBandas> NuevaSalidaGuardada(const QString& destino);
std::unique_ptr<SalidaBandas> NuevaSalidaRtf(const QString& destino);
std::unique_ptr<SalidaBandas> NuevaSalidaHtml(const QString& destino);
std::unique_ptr<SalidaBandas> NuevaSalidaPlanilla(const QString& destino);
std::unique_ptr<SalidaBandas> NuevaSalidaPdf(const QString& destino);

// The spreadsheet number format that shows a number as the page's mask
// does ("#,##0.00", "0", "0.00##"), and the date format of a date mask
// ("dd/mm/yyyy").
QString FormatoNumeroPlanilla(const QString& mascara);
QString FormatoFechaPlanilla(const QString& mascara);

}  // namespace kv::rep
