/*
 * Resolves image paths, fits sizes proportionally, creates and names image files, and builds
 * reduced copies. RutaCompletaImagen turns "\" into "/" and puts relative paths after the program
 * folder. AjustarTamanoProporcional repeatedly applies ReducirProporcional, and both EncajeImagen
 * and GenerarMiniatura rely on it. GenerarMiniatura copies the source into the user's data folder
 * through CopiaArchivo, loads the copy with CargarImagen and writes the reduced bitmap through
 * ArchivoEntero. The naming helpers check the image folder and its thumbs5 subfolder so a new name
 * collides with no existing file.
 */
#include "rt_imgthumbs.h"

#include "outside/archivo_entero.h"
#include "outside/db/conexion.h"
#include "outside/utilidades.h"
#include "outside/vb/errconv.h"
#include "outside/vb/seams.h"
#include "outside/vb/vb.h"
#include "startup/archivos.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>
#include <cmath>

namespace kv {

namespace {

bool Separador(QChar c) { return c == u'/' || c == u'\\'; }

// The folder with "/" as separator and a trailing "/".
QString Carpeta(const QString& c) { return objUtilidades().NormalizarCarpeta(c); }

// An existing file found without regard to case, else the path as given.
QString Hallada(const QString& ruta) {
    const QString h = BuscarArchivoSinMayusculas(ruta);
    return h.isEmpty() ? ruta : h;
}

// Pixels of a fitted side: the nearest whole number (an exact half to the
// even one), at least one.
int Lado(float v) { return std::max(1, int(std::nearbyint(v))); }

}  // namespace

QString RutaCompletaImagen(const QString& ruta) {
    if (ruta.size() <= 2) return QString();
    // Absoluteness is judged on the text before "\" becomes "/", so "\\server" counts but a single
    // leading "\" does not. at(1) is in range because the size is above 2.
    const bool absoluta = ruta.startsWith(QLatin1String("\\\\")) || ruta.startsWith(u'/') || ruta.at(1) == u':';
    QString r = ruta;
    r.replace(u'\\', u'/');
    if (!absoluta) {
        while (r.startsWith(u'/')) r.remove(0, 1);
        r.prepend(Carpeta(CarpetaPrograma()));
    }
    // A file when the last name holds a point after its first character.
    int ultimo = int(r.size());
    while (ultimo > 0 && !Separador(r.at(ultimo - 1))) --ultimo;
    // The point must come after the last name's first character: "a/x.jpg" is a file, "a/.cfg"
    // gives index == ultimo and is a folder, and no point gives -1.
    const bool archivo = r.indexOf(u'.', ultimo) > ultimo;
    return archivo ? Hallada(r) : Carpeta(r);
}

void ReducirProporcional(float& lado, float& otro, float paso) {
    float porcentaje = 0;
    // porcentaje is otro as a percentage of lado. A zero lado leaves it 0, so otro becomes 0
    // rather than dividing by zero. Example: lado 400, otro 300, paso 100 gives 75, then lado 300
    // and otro 225.
    if (lado > 0) porcentaje = otro * 100.0f / lado;
    lado = lado - paso;
    otro = lado * porcentaje / 100.0f;
}

void AjustarTamanoProporcional(float ancho, float alto, float maxAncho, float maxAlto, float& nuevoAncho,
                               float& nuevoAlto) {
    float w = ancho, h = alto;
    // Non-finite sizes or limits skip fitting entirely and come back unchanged.
    if (std::isfinite(w) && std::isfinite(h) && std::isfinite(maxAncho) && std::isfinite(maxAlto)) {
        // Each reduction sets one side to its maximum; a few passes suffice
        // even when the single-precision steps leave a side a hair over.
        for (int pasada = 0; pasada < 8 && (w > maxAncho || h > maxAlto); ++pasada) {
            if (w > maxAncho && h > maxAlto) {
                // Example: 1000x2000 into 500x500. Since w < h, the height is cut by 1500 to 500
                // and the width scales to 250, which fits, so the loop ends after one pass.
                if (w < h) ReducirProporcional(h, w, h - maxAlto);
                else ReducirProporcional(w, h, w - maxAncho);
            } else if (w > maxAncho) {
                ReducirProporcional(w, h, w - maxAncho);
            } else {
                ReducirProporcional(h, w, h - maxAlto);
            }
        }
    }
    nuevoAncho = w;
    nuevoAlto = h;
}

QRectF EncajeImagen(float ancho, float alto, float anchoCaja, float altoCaja) {
    float w = 0, h = 0;
    AjustarTamanoProporcional(ancho, alto, anchoCaja, altoCaja, w, h);
    // Centring offsets in the box's own coordinates. Example: 250x500 in a 500x500 box gives x
    // 125, y 0. A picture smaller than the box keeps its size and gets positive offsets on both
    // sides.
    const float x = (anchoCaja - w) / 2.0f;
    const float y = (altoCaja - h) / 2.0f;
    return QRectF(x, y, w, h);
}

bool ExisteCarpeta(const QString& carpeta) { return QFileInfo(Carpeta(carpeta)).isDir(); }

void CrearCarpeta(const QString& carpeta) {
    if (!QDir().mkpath(Carpeta(carpeta)))
        throw VbError(kErrPathNotFound, QStringLiteral("No se pudo crear la carpeta ") + Carpeta(carpeta));
}

QString CarpetaImagenes() {
    const QString carpeta = CarpetaDatosUsuario() + QStringLiteral("IMAGENES/");
    // The main folder is checked before its thumbs5 subfolder. CrearCarpeta raises when either
    // can't be made, so the caller gets the error instead of a folder path.
    for (const QString& c : {carpeta, carpeta + QStringLiteral("thumbs5/")})
        if (!ExisteCarpeta(c)) CrearCarpeta(c);
    return carpeta;
}

QString SelloImagen(const QDateTime& momento) {
    const QDate d = momento.date();
    const QTime t = momento.time();
    QString s;
    // Each part is written without zero padding, which is why two moments can give the same stamp.
    for (int n : {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()}) s += QString::number(n);
    return s;
}

QString NombreSubidaImagen(const QDateTime& momento, const QString& equipo) {
    QString nombre = equipo.trimmed();
    for (QChar& c : nombre)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-') c = u'-';
    if (nombre.isEmpty()) nombre = QStringLiteral("EQUIPO");
    return QStringLiteral("DOCUMENTO_IMAGEN_") + momento.toString(QStringLiteral("yyyyMMddHHmmss")) + u'_' + nombre +
           u'_' + QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
}

QString NombreImagenLibre(const QString& carpetaImagenes, const QString& sello) {
    const QString c = Carpeta(carpetaImagenes);
    // A name counts as used when any of the three files exists, either exactly or under different
    // letter case.
    auto usado = [&](const QString& n) {
        for (const QString& f :
             {c + QStringLiteral("TMP_") + n + QStringLiteral(".jpg"), c + n + QStringLiteral(".jpg"),
              c + QStringLiteral("thumbs5/") + n + QStringLiteral(".bmp")})
            if (QFileInfo::exists(f) || !BuscarArchivoSinMayusculas(f).isEmpty()) return true;
        return false;
    };
    QString nombre = sello;
    // Tries the stamp, then stamp_2, stamp_3 and so on, stopping at the first free name.
    for (int i = 2; usado(nombre); ++i) nombre = sello + u'_' + QString::number(i);
    return nombre;
}

QImage CargarImagen(const QString& ruta, QString* error) {
    QImageReader lector(ruta);
    // Applies the orientation recorded in the file, so a photo taken sideways is loaded upright.
    lector.setAutoTransform(true);
    QImage imagen = lector.read();
    if (imagen.isNull() && error) {
        *error = !QFileInfo(ruta).isFile() ? QStringLiteral("No existe el archivo ") + ruta
                                           : QStringLiteral("No se puede leer la imagen ") + ruta +
                                                 QStringLiteral(": ") + lector.errorString();
    }
    return imagen;
}

bool GenerarMiniatura(const QString& carpeta, const QString& origen, const QString& nombre, int16_t sufijo,
                      QString& nombreCopia, int16_t maxAncho, int16_t maxAlto, QString* motivo) {
    const QString datos = CarpetaDatosUsuario();
    QString folder = carpeta;
    folder.replace(u'\\', u'/');
    QString ext, copia, porQue;
    bool mismo = false;
    QImage imagen;
    float w = 0, h = 0;
    if (motivo) motivo->clear();
    IgnoreErrors({
        [&] { ext = QFileInfo(origen).suffix(); },
        [&] {
            nombreCopia =
                folder + Trim(nombre) + (sufijo != 0 ? u'_' + QString::number(sufijo) : QString()) + u'.' + ext;
            copia = datos + nombreCopia;
        },
        [&] { mismo = nombreCopia == origen || copia == origen; },
        [&] {
            if (!ExisteCarpeta(datos + folder)) CrearCarpeta(datos + folder);
        },
        [&] {
            if (!ExisteCarpeta(datos + folder + QStringLiteral("thumbs5")))
                CrearCarpeta(datos + folder + QStringLiteral("thumbs5"));
        },
    });
    // A file that could not be written is named with the reason.
    const auto noEscrito = [](const QString& archivo, const QString& razon) {
        return QStringLiteral("No se pudo escribir el archivo %1: %2").arg(archivo, razon);
    };
    // The only path that returns false. The user sees a message, and motivo gets the write reason
    // when there is one.
    if (!mismo && !CopiaArchivo(origen, copia, &porQue)) {
        if (!porQue.isEmpty()) porQue = noEscrito(copia, porQue);
        if (motivo) *motivo = porQue;
        ui::MsgBox(QStringLiteral("No se pudo cargar la imagen ") + origen + QStringLiteral("\r\nen ") + nombreCopia +
                       (porQue.isEmpty() ? QString() : QStringLiteral("\r\n") + porQue),
                   ui::vbOKOnly);
        return false;
    }
    // The reduced file uses nombre untrimmed and without sufijo, unlike the copy.
    const QString reducida = datos + folder + QStringLiteral("thumbs5/") + nombre + QStringLiteral(".bmp");
    IgnoreErrors({
        [&] { imagen = CargarImagen(copia, &porQue); },
        [&] { AjustarTamanoProporcional(float(imagen.width()), float(imagen.height()), maxAncho, maxAlto, w, h); },
        [&] {
            if (imagen.isNull()) return;
            // Each side is rounded to at least one pixel. Converting to RGB888 drops any alpha
            // channel before the BMP is written.
            const QImage chica = imagen.scaled(Lado(w), Lado(h), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                     .convertToFormat(QImage::Format_RGB888);
            // Written whole or not at all.
            ArchivoEntero f(reducida);
            // guardar commits the file. Any failed step discards it, so no partial bitmap is left
            // behind.
            if (f.abrir() && chica.save(&f, "BMP") && f.guardar()) return;
            f.descartar();
            porQue = noEscrito(reducida, f.fallo() ? f.motivo() : QStringLiteral("no se pudo codificar la imagen"));
        },
    });
    // motivo is filled only when the reduced file is absent afterwards. The reason may come from
    // loading or from writing.
    if (motivo && !VerificaArchivo(reducida)) *motivo = porQue;
    return true;
}

}  // namespace kv
