/*
 * Builds the tax agency's voucher QR payload and draws it as a monochrome PNG. TextoQrAfip checks
 * each of the 13 fields against its form or range and writes them by hand as JSON in a fixed key
 * order. It then appends that JSON's base64 to kUrlQrAfip; any bad field throws VbError before any
 * text exists. ImagenQR encodes the text with libqrencode and scales its modules into a QImage
 * saved in memory. PyQR hands out PNG file names in its folder, draws into them through ImagenQR
 * and deletes, when destroyed, every file it created.
 */
#include "pyqr.h"

#include "outside/vb/vb.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <qrencode.h>

#include <cstring>
#include <memory>

namespace kv {

namespace {

// Marked noreturn, so each validator can carry on to its success path right after the check.
[[noreturn]] void datoNoValido(const char* clave, const QString& valor) {
    throw VbError(kErrInvalidCall,
                  QStringLiteral("El dato «%1» del código QR no es válido: «%2»").arg(QLatin1String(clave), valor),
                  QStringLiteral("PyQR"));
}

// The forms of the values (each whole value must match).
const QRegularExpression kDigitos(QStringLiteral("\\A[0-9]+\\z"));
const QRegularExpression kFijo(QStringLiteral("\\A-?[0-9]+\\z"));
const QRegularExpression kFecha(QStringLiteral("\\A[0-9]{4}-[0-9]{2}-[0-9]{2}\\z"));
const QRegularExpression kMoneda(QStringLiteral("\\A[A-Z]{3}\\z"));
const QRegularExpression kTipoCodAut(QStringLiteral("\\A[AE]\\z"));

bool coincide(const QRegularExpression& forma, const QString& valor) { return forma.match(valor).hasMatch(); }

// A run of digits as a JSON number: without leading zeros ("0" for none).
QString entero(const QString& digitos) {
    int i = 0;
    while (i < digitos.size() - 1 && digitos[i] == QLatin1Char('0')) ++i;
    return digitos.mid(i);
}

// A whole number of at most `maximo` digits; when `vacio`, the empty text
// is written as "".
QString numeroEntero(const char* clave, const QString& valor, int maximo, bool vacio) {
    if (vacio && valor.isEmpty()) return QStringLiteral("\"\"");
    // The length is checked before leading zeros are stripped, so "0042" with maximo 3 is refused.
    // An empty value without vacio fails kDigitos.
    if (!coincide(kDigitos, valor) || valor.size() > maximo) datoNoValido(clave, valor);
    return entero(valor);
}

// A fixed run of digits whose last `decimales` are decimals, as a plain
// decimal number without trailing zeros ("000000000151250", 2: "1512.5").
QString numeroFijo(const char* clave, const QString& valor, int decimales) {
    if (!coincide(kFijo, valor)) datoNoValido(clave, valor);
    const bool negativo = valor.startsWith(QLatin1Char('-'));
    QString digitos = negativo ? valor.mid(1) : valor;
    // Padding to decimales+1 digits leaves at least one integer digit: "5" with 2 decimals becomes
    // "005", then "0" and "05", giving "0.05".
    digitos = digitos.rightJustified(decimales + 1, QLatin1Char('0'));
    QString parteEntera = entero(digitos.left(digitos.size() - decimales));
    QString parteDecimal = digitos.right(decimales);
    while (parteDecimal.endsWith(QLatin1Char('0'))) parteDecimal.chop(1);
    QString t = parteEntera;
    if (!parteDecimal.isEmpty()) t += QLatin1Char('.') + parteDecimal;
    // Stops "-000" from giving "-0".
    if (negativo && t != QLatin1String("0")) t.prepend(QLatin1Char('-'));
    return t;
}

QString numeroEnRango(const char* clave, qint64 valor, qint64 maximo) {
    // For example, ptoVta 100000 with maximo 99999 throws with the value shown as a decimal.
    if (valor < 0 || valor > maximo) datoNoValido(clave, QString::number(valor));
    return QString::number(valor);
}

QString texto(const char* clave, const QString& valor, const QRegularExpression& forma) {
    if (!coincide(forma, valor)) datoNoValido(clave, valor);
    // Quoted without escaping; the forms passed here admit only digits, hyphens and capital
    // letters.
    return QLatin1Char('"') + valor + QLatin1Char('"');
}

}  // namespace

QString TextoQrAfip(const CamposQR& c) {
    // QDate rejects impossible dates such as 2026-02-30, which kFecha's shape alone accepts. Since
    // the braced list below is evaluated in order, the first bad field in key order is the one
    // reported.
    if (!QDate::fromString(c.fecha, QStringLiteral("yyyy-MM-dd")).isValid()) datoNoValido("fecha", c.fecha);
    // The keys in the payload's order (a JSON object of the library would
    // sort them).
    const QPair<const char*, QString> pares[] = {
        {"ver", numeroEnRango("ver", c.ver, 99)},
        {"fecha", texto("fecha", c.fecha, kFecha)},
        {"cuit", numeroEntero("cuit", c.cuit, 11, false)},
        {"ptoVta", numeroEnRango("ptoVta", c.ptoVta, 99999)},
        {"tipoCmp", numeroEnRango("tipoCmp", c.tipoCmp, 999)},
        {"nroCmp", numeroEnRango("nroCmp", c.nroCmp, 99999999)},
        {"importe", numeroFijo("importe", c.importe, 2)},
        {"moneda", texto("moneda", c.moneda, kMoneda)},
        {"ctz", numeroFijo("ctz", c.ctz, 6)},
        {"tipoDocRec", numeroEnRango("tipoDocRec", c.tipoDocRec, 99)},
        {"nroDocRec", numeroEntero("nroDocRec", c.nroDocRec, 20, true)},
        {"tipoCodAut", texto("tipoCodAut", c.tipoCodAut, kTipoCodAut)},
        {"codAut", numeroEntero("codAut", c.codAut, 20, true)},
    };
    QString json = QStringLiteral("{");
    for (const auto& [clave, valor] : pares) {
        // A comma goes before every pair except the first, which is found by json holding only
        // "{".
        if (json.size() > 1) json += QLatin1Char(',');
        json += QLatin1Char('"') + QLatin1String(clave) + QStringLiteral("\":") + valor;
    }
    json += QLatin1Char('}');
    // The JSON is turned into UTF-8 and then into standard base64 with '=' padding, which is
    // appended to the address as it is.
    return QLatin1String(kUrlQrAfip) + QString::fromLatin1(json.toUtf8().toBase64());
}

PyQR::PyQR(const QString& carpeta) : carpeta_(carpeta) {}

PyQR::~PyQR() {
    for (const QString& a : archivos_) QFile::remove(a);
}

QString PyQR::crearArchivo() {
    // QTemporaryFile replaces XXXXXX with a unique part. Turning off auto-removal keeps the file
    // after f goes away, so the destructor's list is what removes it.
    QTemporaryFile f(QDir(carpeta_).filePath(QStringLiteral("qr_XXXXXX.png")));
    f.setAutoRemove(false);
    if (!f.open())
        throw VbError(
            kErrPathNotFound,
            QStringLiteral("No se pudo crear la imagen del código QR en %1: %2").arg(carpeta_, f.errorString()),
            QStringLiteral("PyQR"));
    // Only a file that opened is recorded.
    archivos_ << f.fileName();
    return f.fileName();
}

QByteArray ImagenQR(const CamposQR& campos) {
    const QByteArray texto = TextoQrAfip(campos).toUtf8();
    std::unique_ptr<QRcode, decltype(&QRcode_free)> qr(
        QRcode_encodeString(texto.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!qr)
        throw VbError(kErrInvalidCall, QStringLiteral("No se pudo armar el código QR del comprobante"),
                      QStringLiteral("PyQR"));
    constexpr int kPixeles = 4, kMargen = 4;
    const int modulos = qr->width;
    // For example, 25 modules give (25 + 8) * 4 = 132 pixels per side.
    const int lado = (modulos + 2 * kMargen) * kPixeles;
    QImage imagen(lado, lado, QImage::Format_Mono);
    imagen.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // Colour index 0 is white, so the fill paints the whole picture white, margin included.
    imagen.fill(0);
    // Each module's row once, then copied to the pixel rows below it.
    for (int y = 0; y < modulos; ++y) {
        const int fila = (y + kMargen) * kPixeles;
        uchar* linea = imagen.scanLine(fila);
        for (int x = 0; x < modulos; ++x) {
            // Bit 0 of each libqrencode byte marks a dark module.
            if (!(qr->data[y * modulos + x] & 1)) continue;
            for (int p = (x + kMargen) * kPixeles, fin = p + kPixeles; p < fin; ++p)
                linea[p >> 3] |= uchar(0x80 >> (p & 7));
        }
        for (int dy = 1; dy < kPixeles; ++dy)
            std::memcpy(imagen.scanLine(fila + dy), linea, size_t(imagen.bytesPerLine()));
    }
    // The picture made in memory.
    QByteArray png;
    QBuffer memoria(&png);
    memoria.open(QIODevice::WriteOnly);
    // The save result is not checked here; GenerarImagen treats an empty result as a failure.
    imagen.save(&memoria, "PNG");
    return png;
}

void PyQR::GenerarImagen(const QString& archivo, const CamposQR& campos) {
    const QByteArray png = ImagenQR(campos);
    QFile salida(archivo);
    // ImagenQR runs before the file is opened, so a bad field throws before the file is touched;
    // an empty picture, a failed open or a short write raises kErrPathNotFound.
    if (png.isEmpty() || !salida.open(QIODevice::WriteOnly | QIODevice::Truncate) || salida.write(png) != png.size())
        throw VbError(
            kErrPathNotFound,
            QStringLiteral("No se pudo grabar la imagen del código QR en %1: %2").arg(archivo, salida.errorString()),
            QStringLiteral("PyQR"));
}

}  // namespace kv
