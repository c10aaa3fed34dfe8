/*
 * Turns a failed libcurl transfer into a Spanish reason for the operator and the library's own
 * words for the log. ExplicarFalloTransferencia first sorts the failure by its CURLcode through
 * PorCodigo. When the server's last reply starts with a 4xx or 5xx code (CodigoRechazo) and the
 * failure is not in the connection itself, PorRespuesta sorts it again by that code or by the
 * reply's words. The resulting kind picks a sentence built around the server's type, host and
 * port, and ConDetalle later joins that reason and the detail into one log line.
 */
#include "outside/motivo_transferencia.h"

#include <QRegularExpression>
#include <curl/curl.h>

namespace kv {

namespace {

// Trims first, then removes every trailing period, so " Timeout was reached.. " gives "Timeout was
// reached" and a text of only periods or spaces gives "".
QString SinPuntoFinal(QString texto) {
    texto = texto.trimmed();
    while (texto.endsWith(QLatin1Char('.'))) texto.chop(1);
    return texto;
}

// The kind of failure that libcurl's result alone tells.
FalloTransferencia PorCodigo(CURLcode rc) {
    switch (rc) {
    // Ninguno makes ExplicarFalloTransferencia return at once, with reason and detail left empty.
    case CURLE_OK: return FalloTransferencia::Ninguno;
    case CURLE_COULDNT_RESOLVE_HOST: return FalloTransferencia::NombreDesconocido;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT: return FalloTransferencia::SinConexion;
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT: return FalloTransferencia::SinRespuesta;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED: return FalloTransferencia::Seguridad;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return FalloTransferencia::Certificado;
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
    case CURLE_FTP_WEIRD_PASS_REPLY: return FalloTransferencia::LoginRechazado;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return FalloTransferencia::ConexionCortada;
    case CURLE_REMOTE_DISK_FULL: return FalloTransferencia::SinEspacio;
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_FILE_EXISTS:
    case CURLE_QUOTE_ERROR:
    case CURLE_UPLOAD_FAILED:
    case CURLE_FTP_COULDNT_RETR_FILE: return FalloTransferencia::Rechazado;
    // Any code not listed here, including codes from newer libcurl versions, falls into Otro and
    // gets the general sentence.
    default: return FalloTransferencia::Otro;
    }
}

// The kind of failure of a server's refusal, by its reply code, or by its
// words when the code is a general one: many FTP servers answer a full disk
// or quota with "550 No space left on device." (the operating system's words) or
// "550 Disk quota exceeded.".
FalloTransferencia PorRespuesta(int codigo, const QString& respuesta) {
    // Only these four numbers decide by code; any other refusal, such as 550 or 553, goes to the
    // words test below, so "553 File name not allowed" gives Rechazado.
    switch (codigo) {
    case 530:  // not logged in (FTP); authentication required (SMTP)
    case 535:  // authentication credentials invalid (SMTP)
        return FalloTransferencia::LoginRechazado;
    case 452:  // insufficient storage
    case 552:  // exceeded storage allocation
        return FalloTransferencia::SinEspacio;
    default: break;
    }
    // Built once, on the first call, and searched anywhere in the reply without regard to case.
    static const QRegularExpression lleno(
        QStringLiteral("no space left|disk full|quota|insufficient storage|storage allocation"),
        QRegularExpression::CaseInsensitiveOption);
    return lleno.match(respuesta).hasMatch() ? FalloTransferencia::SinEspacio : FalloTransferencia::Rechazado;
}

}  // namespace

int CodigoRechazo(const QString& respuesta) {
    const QString t = respuesta.trimmed();
    bool ok = false;
    const int codigo = t.left(3).toInt(&ok);
    // The first three characters after trimming must parse as a number, with no fourth digit after
    // them, and must lie in 400..599. So "421-Busy" gives 421, while "5501 x" and "250 OK" give 0,
    // and so does an empty reply, because its parse fails.
    return ok && (t.size() == 3 || !t.at(3).isDigit()) && codigo >= 400 && codigo <= 599 ? codigo : 0;
}

MotivoTransferencia ExplicarFalloTransferencia(int codigoCurl, const ServidorTransferencia& servidor,
                                               const QString& respuesta, const QString& errorCurl) {
    const auto rc = CURLcode(codigoCurl);
    MotivoTransferencia m;
    m.fallo = PorCodigo(rc);
    if (m.fallo == FalloTransferencia::Ninguno) return m;
    // 0 when the reply is empty or is not a refusal.
    const int rechazo = CodigoRechazo(respuesta);
    // A server that answered with a refusal tells what happened, unless the
    // connection itself (its name, its port, its security) failed.
    const bool deTransporte = m.fallo == FalloTransferencia::NombreDesconocido ||
                              m.fallo == FalloTransferencia::SinConexion || m.fallo == FalloTransferencia::Seguridad ||
                              m.fallo == FalloTransferencia::Certificado;
    // For example, CURLE_UPLOAD_FAILED (Rechazado) with the reply "552 Mailbox full" becomes
    // SinEspacio, but CURLE_COULDNT_CONNECT stays SinConexion whatever the last reply said.
    if (rechazo && !deTransporte) m.fallo = PorRespuesta(rechazo, respuesta);

    // The first arg fills %1 and %2, the second fills %3: tipo "FTP", host " archivos " and puerto
    // 21 give "servidor FTP archivos:21", which every sentence below places after "el".
    const QString nombre =
        QStringLiteral("servidor %1 %2:%3").arg(servidor.tipo, servidor.host.trimmed()).arg(servidor.puerto);
    switch (m.fallo) {
    case FalloTransferencia::NombreDesconocido:
        m.motivo = QStringLiteral(
                       "No se encontró el servidor %1 \"%2\": el nombre no existe o no se pudo resolver (verifique el "
                       "nombre del servidor y la conexión a internet).")
                       .arg(servidor.tipo, servidor.host.trimmed());
        break;
    case FalloTransferencia::SinConexion:
        m.motivo = QStringLiteral(
                       "No se pudo conectar con el %1. Nadie atiende en ese servidor y puerto: el servidor no está en "
                       "marcha, el puerto no es el suyo o la red no llega a él.")
                       .arg(nombre);
        break;
    case FalloTransferencia::SinRespuesta: m.motivo = QStringLiteral("El %1 no respondió a tiempo.").arg(nombre); break;
    case FalloTransferencia::Seguridad:
        // Only CURLE_USE_SSL_FAILED gets the sentence that the server offers no secure connection;
        // the handshake and engine codes share the general one.
        m.motivo = rc == CURLE_USE_SSL_FAILED
                       ? QStringLiteral("El %1 no ofrece una conexión segura.").arg(nombre)
                       : QStringLiteral("No se pudo establecer una conexión segura con el %1.").arg(nombre);
        break;
    case FalloTransferencia::Certificado:
        m.motivo =
            rc == CURLE_SSL_CACERT_BADFILE || rc == CURLE_SSL_CRL_BADFILE
                ? QStringLiteral(
                      "No se pudo establecer una conexión segura con el %1: no se pudo leer el archivo de "
                      "autoridades de certificación.")
                      .arg(nombre)
                : QStringLiteral(
                      "No se pudo establecer una conexión segura con el %1: su certificado no es de confianza (no lo "
                      "firma una autoridad conocida, está vencido o no corresponde al nombre del servidor).")
                      .arg(nombre);
        break;
    case FalloTransferencia::LoginRechazado:
        // The account is named only when the user is not blank after trimming.
        m.motivo = servidor.usuario.trimmed().isEmpty()
                       ? QStringLiteral("El %1 rechazó el usuario o la contraseña.").arg(nombre)
                       : QStringLiteral("El %1 rechazó el usuario o la contraseña de la cuenta \"%2\".")
                             .arg(nombre, servidor.usuario.trimmed());
        break;
    case FalloTransferencia::ConexionCortada:
        m.motivo = QStringLiteral("Se cortó la conexión con el %1 antes de terminar.").arg(nombre);
        break;
    case FalloTransferencia::SinEspacio:
        m.motivo = QStringLiteral("El %1 no tiene espacio para guardarlo (disco o casilla llenos).").arg(nombre);
        break;
    case FalloTransferencia::Rechazado: m.motivo = QStringLiteral("El %1 rechazó la operación.").arg(nombre); break;
    default: m.motivo = QStringLiteral("Falló la comunicación con el %1.").arg(nombre); break;
    }
    // Added whenever a refusal code was read, even for connection failures, where the reply did
    // not decide the kind.
    if (rechazo) m.motivo += QStringLiteral(" Respuesta del servidor: ") + respuesta.trimmed();

    // libcurl's error buffer comes first; when it is empty, the generic text libcurl has for the
    // code.
    m.detalle = SinPuntoFinal(errorCurl);
    if (m.detalle.isEmpty()) m.detalle = SinPuntoFinal(QString::fromUtf8(curl_easy_strerror(rc)));
    return m;
}

QString ConDetalle(const QString& texto, const QString& detalle) {
    const QString d = SinPuntoFinal(detalle);
    // An empty detail returns the text untouched, not even trimmed. Otherwise ("No respondió a
    // tiempo.", "Timeout was reached.") gives "No respondió a tiempo. Detalle: Timeout was
    // reached."
    if (d.isEmpty()) return texto;
    return texto.trimmed() + QStringLiteral(" Detalle: ") + d + QLatin1Char('.');
}

}  // namespace kv
