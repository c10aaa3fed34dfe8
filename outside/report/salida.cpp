#include "salidas.h"

#include <QDir>
#include <QSaveFile>

namespace kv::rep {

// ------------------------------------------------------------------ files

void FalloArchivo(const QString& destino, const QString& motivo) {
    throw VbError(
        kErrExportacion,
        QStringLiteral("No se pudo escribir el archivo %1: %2").arg(QDir::toNativeSeparators(destino), motivo),
        kOrigen);
}

void AbrirGuardado(QSaveFile& f) {
    if (!f.open(QIODevice::WriteOnly)) FalloArchivo(f.fileName(), f.errorString());
}

void Confirmar(QSaveFile& f) {
    if (!f.commit()) FalloArchivo(f.fileName(), f.errorString());
}

// ------------------------------------------------------------------ the formats

void ExportarBandas(const FuenteBandas& fuente, const QString& destino, int formato) {
    if (destino.trimmed().isEmpty())
        throw VbError(kErrExportacion, QStringLiteral("Falta el nombre del archivo de salida (PrintFileName)"),
                      kOrigen);
    std::unique_ptr<SalidaBandas> s;
    switch (formato) {
    case kFormatoReporte: s = NuevaSalidaGuardada(destino); break;
    case kFormatoPdf: s = NuevaSalidaPdf(destino); break;
    case kFormatoHtml: s = NuevaSalidaHtml(destino); break;
    case kFormatoXls: s = NuevaSalidaPlanilla(destino); break;
    case kFormatoRtf: s = NuevaSalidaRtf(destino); break;
    default:
        throw VbError(
            kErrExportacion,
            QStringLiteral("Formato de exportación no admitido: %1 (7 reporte, 15 RTF, 22 HTML, 25 planilla, 31 PDF)")
                .arg(formato),
            kOrigen);
    }
    fuente(*s);
}

}  // namespace kv::rep
