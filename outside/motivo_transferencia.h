// Why a transfer over the network failed (the mail's SMTP, the document
// upload's and the FTP window's FTP), told in Spanish: the one translation of
// libcurl's result and the server's reply for every transport of the program.
//
// The reason (`motivo`) is what the operator reads and what the sending log
// keeps; the server's own reply is quoted in it only when the server refused.
// The library's own words (`detalle`, in English) go to the error log only,
// after the reason (ConDetalle).
//
//   MotivoTransferencia m = ExplicarFalloTransferencia(rc, {"FTP", host, puerto, usuario}, ultimaRespuesta, errbuf);
//   box(m.motivo); AnotarEnLog(rutina, ConDetalle(m.motivo, m.detalle), 0);
#pragma once

#include <QString>

namespace kv {

enum class FalloTransferencia {
    Ninguno,
    NombreDesconocido,  // the server's name does not resolve
    SinConexion,        // nothing takes the connection on that host and port
    SinRespuesta,       // a reply of the server did not come in time
    Seguridad,          // the secure connection could not be set up
    Certificado,        // the server's certificate is not trusted
    LoginRechazado,     // the server refused the user or the password
    ConexionCortada,    // the connection broke before the end
    SinEspacio,         // the server has no room for it (disk, quota or mailbox full), by the reply's code or words
    Rechazado,          // the server refused, with its own reply
    Otro,
};

// The server as the operator knows it.
struct ServidorTransferencia {
    QString tipo;  // "SMTP", "FTP"
    QString host;
    int puerto = 0;
    QString usuario{};  // the account's user ("" none)
};

struct MotivoTransferencia {
    FalloTransferencia fallo = FalloTransferencia::Ninguno;
    QString motivo;   // in Spanish, one or two sentences
    QString detalle;  // the library's own words, for the error log only
};

// The failure of one libcurl transfer: `codigoCurl` is its CURLcode,
// `respuesta` the server's last reply line ("" none) and `errorCurl` the
// text of libcurl's error buffer ("" none). CURLE_OK gives no failure.
MotivoTransferencia ExplicarFalloTransferencia(int codigoCurl, const ServidorTransferencia& servidor,
                                               const QString& respuesta, const QString& errorCurl);

// The reply's code when it is one of a refusal (4xx, 5xx); 0 otherwise.
int CodigoRechazo(const QString& respuesta);

// The error log's line of a failure: the text, then " Detalle: " and the
// library's words (the text alone when there are none).
QString ConDetalle(const QString& texto, const QString& detalle);

}  // namespace kv
