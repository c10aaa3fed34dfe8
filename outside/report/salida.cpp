#include "salidas.h"

#include "outside/vb/errconv.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <cstdlib>
#include <new>

namespace kv::rep {

// ------------------------------------------------------------------ files

void FalloArchivo(const QString& destino, const QString& motivo) {
    throw VbError(
        kErrExportacion,
        QStringLiteral("No se pudo escribir el archivo %1: %2").arg(QDir::toNativeSeparators(destino), motivo),
        kOrigen);
}

namespace {
// What a file of each format begins with, and the name of the format for the operator.
struct Formato {
    int codigo;
    const char* nombre;
    QStringList extensiones;
};
const std::vector<Formato>& formatos() {
    static const std::vector<Formato> f{
        {kFormatoPdf, "un PDF", {QStringLiteral("pdf")}},
        {kFormatoHtml, "una página HTML", {QStringLiteral("htm"), QStringLiteral("html")}},
        {kFormatoXls, "una planilla", {QStringLiteral("xlsx"), QStringLiteral("xls")}},
        {kFormatoRtf, "un texto enriquecido", {QStringLiteral("rtf")}},
        {kFormatoReporte, "un reporte guardado", {QStringLiteral("rpt")}},
    };
    return f;
}
const Formato* formatoDe(int codigo) {
    for (const Formato& f : formatos())
        if (f.codigo == codigo) return &f;
    return nullptr;
}

// The program's mark as the PDF writer writes a text string (UTF-16, high
// byte first, after its byte order mark), or as plain text.
bool tieneMarcaPdf(const QByteArray& bytes) {
    QByteArray utf16("\xfe\xff");
    for (QChar c : kMarcaPrograma) utf16.append('\0').append(char(c.unicode()));
    return bytes.contains("/Creator (" + utf16 + ')') || bytes.contains("/Creator (" + kMarcaPrograma.toLatin1() + ')');
}

// Whether the file holds a document of the format written by the program.
bool esDocumentoPropio(QFile& f, int formato) {
    const QByteArray inicio = f.read(64 * 1024);
    const qint64 tamano = f.size();
    QByteArray fin;
    if (tamano > 64 * 1024 && f.seek(tamano - 64 * 1024)) fin = f.read(64 * 1024);
    else fin = inicio;
    const QByteArray marca = kMarcaPrograma.toLatin1();
    switch (formato) {
    case kFormatoPdf: return inicio.startsWith("%PDF-") && (tieneMarcaPdf(inicio) || tieneMarcaPdf(fin));
    case kFormatoXls: {
        // A zip whose end record (22 bytes, the comment's length in its last
        // two) has the mark for its comment.
        const QByteArray cola = fin.right(22 + marca.size());
        return inicio.startsWith("PK\x03\x04") && cola.startsWith("PK\x05\x06") &&
               cola.mid(20) == QByteArray(1, char(marca.size())) + '\0' + marca;
    }
    case kFormatoHtml:
        return inicio.startsWith("<!DOCTYPE html>") &&
               inicio.left(1024).contains("<meta name=\"generator\" content=\"" + marca + "\">");
    case kFormatoRtf:
        return inicio.startsWith("{\\rtf1") && inicio.left(1024).contains("{\\*\\generator " + marca + ";}");
    case kFormatoReporte: return EsReporteGuardado(f.fileName());
    default: return false;
    }
}
}  // namespace

QStringList ExtensionesDeFormato(int formato) {
    const Formato* f = formatoDe(formato);
    return f ? f->extensiones : QStringList();
}

int FormatoDeExtension(const QString& extension) {
    const QString e = extension.trimmed().toLower();
    for (const Formato& f : formatos())
        if (!e.isEmpty() && f.extensiones.contains(e)) return f.codigo;
    return 0;
}

bool PuedeReemplazarse(const QString& destino, int formato, QString* motivo) {
    const QFileInfo info(destino);
    auto no = [&](const QString& porque) {
        if (motivo)
            *motivo =
                QStringLiteral("No se reemplaza el archivo %1: %2.").arg(QDir::toNativeSeparators(destino), porque);
        return false;
    };
    if (!info.exists()) return !info.isSymLink() || no(QStringLiteral("es un enlace a un archivo que no existe"));
    if (info.isDir()) return no(QStringLiteral("es una carpeta"));
    if (!info.isFile()) return no(QStringLiteral("no es un archivo común"));
    if (info.size() == 0) return true;
    const Formato* f = formatoDe(formato);
    QFile archivo(destino);
    if (!archivo.open(QIODevice::ReadOnly))
        return no(QStringLiteral("no se puede leer para saber qué contiene (%1)").arg(archivo.errorString()));
    if (f && esDocumentoPropio(archivo, formato)) return true;
    return no(QStringLiteral("ya existe y no es %1 escrito por este programa; elija otro nombre")
                  .arg(QString::fromUtf8(f ? f->nombre : "un documento")));
}

void ComprobarDestino(const QString& destino, int formato) {
    QString motivo;
    if (!PuedeReemplazarse(destino, formato, &motivo)) throw VbError(kErrExportacion, motivo, kOrigen);
}

void AbrirGuardado(ArchivoEntero& f, int formato) {
    ComprobarDestino(f.fileName(), formato);
    if (!f.abrir()) FalloArchivo(f.fileName(), f.motivo());
}

void Confirmar(ArchivoEntero& f, int formato) {
    if (!f.fallo() && f.escritos() <= 0) {
        f.descartar();
        FalloArchivo(f.fileName(), QStringLiteral("el documento quedó vacío"));
    }
    if (!f.fallo()) ComprobarDestino(f.fileName(), formato);
    if (!f.guardar()) FalloArchivo(f.fileName(), f.motivo());
}

// ------------------------------------------------------------------ pictures

QImage DecodificarImagen(const QByteArray& bytes) {
    QImage imagen = QImage::fromData(bytes);
    if (!imagen.isNull() || bytes.isEmpty()) return imagen;
    // Bytes that did not decode: no picture, a damaged one, or memory that
    // ran out (for the picture, its decoder or the decoder's library). What
    // decoding takes, when it can't be had now, tells which: the picture
    // twice when its header tells its size, and a few megabytes.
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    const QSize tamano = QImageReader(&b).size();
    size_t necesaria = size_t(4) << 20;
    if (tamano.isValid()) necesaria += size_t(tamano.width()) * size_t(tamano.height()) * 8;
    void* volatile prueba = std::malloc(necesaria);
    const bool hay = prueba != nullptr;
    std::free(prueba);
    if (!hay) throw std::bad_alloc();
    return imagen;
}

// ------------------------------------------------------------------ the formats

void ExportarBandas(const FuenteBandas& fuente, const QString& destino, int formato) {
    if (destino.trimmed().isEmpty())
        throw VbError(kErrExportacion, QStringLiteral("Falta el nombre del archivo de salida (PrintFileName)"),
                      kOrigen);
    // A place the output may not take is told before the report runs.
    if (formatoDe(formato)) ComprobarDestino(destino, formato);
    // Memory that runs out midway is the usual error, told once the output
    // is gone with its temporary file.
    MemoriaComoError([&] {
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
                QStringLiteral(
                    "Formato de exportación no admitido: %1 (7 reporte, 15 RTF, 22 HTML, 25 planilla, 31 PDF)")
                    .arg(formato),
                kOrigen);
        }
        fuente(*s);
    });
}

}  // namespace kv::rep
