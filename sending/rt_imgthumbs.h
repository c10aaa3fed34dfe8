// Image files of the sending subsystem: image paths resolved against the
// program folder, the image folders of the user's data folder, the reduced
// copy of an image that is uploaded in its place, the proportional fit that
// every image display uses, and the loading of a picture file.
//
// Folders: "IMAGENES/" (copies of the chosen or pasted images) and its
// subfolder "thumbs5/" (the reduced copies, one bitmap file per image) live
// in the user's data folder (CarpetaDatosUsuario), made when missing. Voucher
// printing finds the company logo through RutaCompletaImagen.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QString>
#include <cstdint>

namespace kv {

// Full path of an image file or folder. Stored paths may use "\" or "/".
// - two characters or fewer: the empty text;
// - absolute: beginning with "/", with "\\" (a network path) or with a drive
//   letter and ":"; anything else (a single leading "\" too) is relative to
//   the program folder;
// - a file when the last name of the path holds a "." after its first
//   character: a relative file is put after the program folder, an absolute
//   one stays as it is; an existing file is found without regard to case;
// - otherwise a folder, relative ones put after the program folder, always
//   ending with "/".
QString RutaCompletaImagen(const QString& ruta);

// Shortens `lado` by `paso` and `otro` by the same percentage (single
// precision, as the family computes it).
void ReducirProporcional(float& lado, float& otro, float paso);

// Fits (ancho, alto) into (maxAncho, maxAlto) keeping the proportion; a pair
// that already fits stays as it is (never enlarged). When both sides exceed,
// a picture taller than wide is fitted by its height first.
void AjustarTamanoProporcional(float ancho, float alto, float maxAncho, float maxAlto, float& nuevoAncho,
                               float& nuevoAlto);

// Where a picture of (ancho, alto) twips is painted in a box of
// (anchoCaja, altoCaja) twips: fitted and centred, in the box's coordinates.
QRectF EncajeImagen(float ancho, float alto, float anchoCaja, float altoCaja);

// Whether the folder exists; creates it (with its parents), raising error 76
// when it can't be made.
bool ExisteCarpeta(const QString& carpeta);
void CrearCarpeta(const QString& carpeta);

// The folder of the message images in the user's data folder, made when
// missing ("IMAGENES/" and its "thumbs5/"); with a trailing "/".
QString CarpetaImagenes();

// The stamp of an image: year, month, day, hour, minute and second as plain
// numbers without leading zeros, run together (5 March 2026 09:04:07 gives
// "202635947"). Different moments can share a stamp.
QString SelloImagen(const QDateTime& momento);

// The name an image is published under on the document web server (without
// extension): "DOCUMENTO_IMAGEN_", the moment with leading zeros
// (yyyyMMddHHmmss), the workstation's name (letters, digits and "-"; any
// other character as "-") and eight random hexadecimal digits, joined by
// "_". No two images share it, from one workstation or several.
QString NombreSubidaImagen(const QDateTime& momento, const QString& equipo);

// A name for a new image from its stamp that no file of the image folder
// uses yet ("TMP_" name ".jpg", name ".jpg", "thumbs5/" name ".bmp"): the
// stamp itself, else the stamp, "_" and 2, 3, ...
QString NombreImagenLibre(const QString& carpetaImagenes, const QString& sello);

// Loads a picture file (turned as the camera recorded it). On failure the
// image is null and `error` says why.
QImage CargarImagen(const QString& ruta, QString* error = nullptr);

// Copies `origen` into the user's data folder as `carpeta` + the trimmed
// `nombre` (+ "_" + sufijo when not 0) + "." + the source's extension
// (returned in `nombreCopia`, relative to the data folder), then writes the
// picture fitted into maxAncho x maxAlto pixels, smoothly resampled, as the
// bitmap file `carpeta` + "thumbs5/" + `nombre` + ".bmp". Folders are made
// when missing. Only a failed copy is reported (a message, and false); any
// other failure leaves no reduced file and still returns true: callers look
// for the reduced file. Either way `motivo` gets why the reduced file is not
// there when a file could not be written ("No se pudo escribir el archivo
// <file>: no queda espacio en el disco") or the picture not read.
bool GenerarMiniatura(const QString& carpeta, const QString& origen, const QString& nombre, int16_t sufijo,
                      QString& nombreCopia, int16_t maxAncho, int16_t maxAlto, QString* motivo = nullptr);

}  // namespace kv
