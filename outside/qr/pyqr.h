// The tax agency's QR code of an electronic voucher, drawn as a PNG picture.
//
// The code holds the agency's published payload: the address
// kUrlQrAfip followed by the voucher's data as a JSON object written in
// base64, its keys in this order:
//   {"ver":1,"fecha":"2026-03-10","cuit":30712345678,"ptoVta":1,
//    "tipoCmp":0,"nroCmp":101,"importe":1512.5,"moneda":"PES","ctz":1,
//    "tipoDocRec":0,"nroDocRec":30123456789,"tipoCodAut":"A",
//    "codAut":76104123456789}
// Amounts and the rate are written as plain decimals (without trailing
// zeros); the tax numbers and the authorisation code as whole numbers. A
// receiver without a document number or a voucher without authorisation
// code (no CAE: a voucher that is not electronic) gets the empty text ""
// in that key.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace kv {

inline constexpr const char* kUrlQrAfip = "https://www.afip.gob.ar/fe/qr/?p=";

// The 13 values of the code, in the payload's order.
struct CamposQR {
    int32_t ver = 1;
    QString fecha;        // "yyyy-MM-dd"
    QString cuit;         // the issuer's tax number, digits only (11 at most)
    int32_t ptoVta = 0;   // point of sale (0 to 99999)
    int16_t tipoCmp = 0;  // the agency's voucher type
    int32_t nroCmp = 0;   // voucher number (0 to 99999999)
    // The total as a fixed run of digits whose last 2 are decimals
    // ("000000000151250" is 1512.50), a leading "-" allowed.
    QString importe;
    QString moneda;  // the agency's three-letter currency ("PES", "DOL")
    // The exchange rate as a fixed run of digits whose last 6 are decimals
    // ("0000000001050750000" is 1050.75).
    QString ctz;
    int16_t tipoDocRec = 0;  // the receiver's document type
    QString nroDocRec;       // digits only (20 at most), or empty
    QString tipoCodAut;      // "A" (CAEA) or "E" (CAE)
    QString codAut;          // the authorisation code, digits only (20 at most), or empty
};

// The text the QR code holds. A value outside its form (a date that is no
// date, letters in a tax number, a currency that is not three capitals...)
// raises error 5 naming the field and the value; nothing is written then.
QString TextoQrAfip(const CamposQR& campos);

// The code of the values drawn as a PNG picture in memory (black modules on
// white, 4 pixels each, with a 4-module margin, error correction M). A bad
// value raises error 5.
QByteArray ImagenQR(const CamposQR& campos);

// The picture component: makes picture files in a folder and draws the code
// into them. The files it made are removed when it goes.
class PyQR {
public:
    explicit PyQR(const QString& carpeta);
    ~PyQR();
    PyQR(const PyQR&) = delete;
    PyQR& operator=(const PyQR&) = delete;

    // A new empty picture file in the folder (raises error 76 when the
    // folder can't be written).
    QString crearArchivo();
    // Writes the picture of ImagenQR into the file in one piece. A bad value
    // raises error 5 and leaves the file as it was; a failed write raises
    // error 76.
    void GenerarImagen(const QString& archivo, const CamposQR& campos);

private:
    QString carpeta_;
    QStringList archivos_;
};

}  // namespace kv
