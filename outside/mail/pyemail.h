// The mail component: sends messages with text and HTML bodies and
// attachments to an SMTP server over libcurl.
//
// The sending window drives it member by member, as it drove the old
// component it replaces:
//
//   auto mail = CrearPyEmail();                        // nullptr: cannot be created
//   mail->Conectar(host, usuario, password, puerto);   // false: show UltimoError()
//   for each message:
//     mail->Crear();
//     mail->Remitente(de); mail->ResponderA(de);
//     mail->AgregarDestinatario(para);                 // false: not an address
//     mail->Motivo(asunto); mail->MensajeTexto(t); mail->MensajeHTML(h);
//     mail->Adjuntar(ruta);                            // false: missing or unreadable
//     mail->Enviar();                                  // false: UltimoFallo()/UltimoError()
//                                                      // (UltimoDetalle(): for the error log)
//
// One component keeps one connection open for all its messages (the
// connection is opened again, with the same login, when the server dropped
// it). Transport security follows the port: 465 TLS from the first byte,
// 587 STARTTLS required, any other port STARTTLS when the server offers it;
// an account with a user and a password logs in and always requires TLS
// (STARTTLS on those ports), so the login never travels in clear. An
// account without a password does not log in: a relay works in plain text.
// Server certificates are always verified, against the system's CA store;
// the environment value KV_SMTP_CA_FILE names another CA bundle to use
// instead (a company CA, or the tests' own certificate). Each reply of the
// server is awaited 60 seconds (KV_SMTP_TIMEOUT: another number of
// seconds); a connection that did not answer in time, or broke, is left and
// the next message opens a new one, so that a late reply is never read as
// the answer to another command. No text the component gives ever holds
// the password (of three characters or more).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace kv {

// Why the last call of the component failed.
enum class FalloCorreo {
    Ninguno,
    DatosFaltantes,         // no server, port, sender or recipient; a text that is no address
    SinConexion,            // server down, unknown host, no answer
    Seguridad,              // TLS could not be set up, certificate refused, STARTTLS not offered
    LoginRechazado,         // the server refused the user or the password
    RemitenteRechazado,     // the server refused the sender address
    DestinatarioRechazado,  // the server refused a recipient
    AdjuntoFaltante,        // an attachment is missing or cannot be read
    MensajeRechazado,       // the server refused the message itself
    SinRespuesta,           // the whole message went but no answer came: delivery unknown
    ConexionCortada,        // the server dropped the connection before the end
    Otro,
};

// How the connection is secured.
enum class SeguridadSmtp {
    SegunPuerto,          // from the port (SeguridadPorPuerto)
    StartTlsSiSeOfrece,   // STARTTLS when the server offers it
    StartTlsObligatorio,  // STARTTLS or no sending
    TlsImplicito,         // TLS from the first byte ("smtps")
};
SeguridadSmtp SeguridadPorPuerto(int32_t puerto);

// Run-time error numbers that the sending window knows by their meaning.
enum : long {
    kErrCorreoSinConexion = -2147220973,     // 0x80040213
    kErrCorreoDatosFaltantes = -2147220979,  // 0x8004020D
    kErrCorreoLoginRechazado = -2147220975,  // 0x80040211
};

class PyEmail;
// The sending window's way to get a component: nullptr when it cannot be
// created.
std::unique_ptr<PyEmail> CrearPyEmail();

class PyEmail {
public:
    PyEmail();
    ~PyEmail();  // says QUIT to the server
    PyEmail(const PyEmail&) = delete;
    PyEmail& operator=(const PyEmail&) = delete;

    // Connects and logs in (an empty user or password: no login). True when
    // the server accepted the connection and the login.
    bool Conectar(const QString& host, const QString& usuario, const QString& password, int32_t puerto);
    // Starts a new message: sender, reply-to, subject, bodies, recipients
    // and attachments of the previous one are forgotten.
    bool Crear();

    void Remitente(const QString& direccion);  // "addr" or "Name <addr>"
    void ResponderA(const QString& direccion);
    void Motivo(const QString& asunto);
    void MensajeTexto(const QString& texto);
    void MensajeHTML(const QString& html);
    QString Remitente() const;
    QString ResponderA() const;
    QString Motivo() const;
    QString MensajeTexto() const;
    QString MensajeHTML() const;

    // One address ("addr" or "Name <addr>"); false when it is no address.
    bool AgregarDestinatario(const QString& direccion);
    // One file ("\" read as the folder separator when the path as given
    // does not exist); false when it does not exist or cannot be read.
    bool Adjuntar(const QString& ruta);
    // Sends the message. Every attachment is read before anything goes to
    // the server: a file gone missing fails the sending and nothing is sent.
    bool Enviar();

    // Closes the connection (QUIT); a later Enviar opens it again.
    void Desconectar();

    // The last call's failure: kind, a text for the operator in Spanish (the
    // server's own reply quoted only when it refused), the mail library's own
    // words for the error log only (empty when none) and the window's error
    // number for it (0 when the kind has none).
    FalloCorreo UltimoFallo() const;
    QString UltimoError() const;
    QString UltimoDetalle() const;
    long NumeroError() const;

    // Security other than the port's (tests on free ports; odd servers).
    void Seguridad(SeguridadSmtp modo);

    // Connections opened so far (a reused connection does not count).
    int ConexionesAbiertas() const;

private:
    friend std::unique_ptr<PyEmail> CrearPyEmail();
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The SMTP server for an account's server kind, compared without regard to
// case: "Hotmail" its public host on 587, "Gmail" its public host on the
// loaded port or 465 when that is 0, "Otro" the account's own host on 25,
// any other kind no host and the loaded port. The loaded port is a text
// whose leading number counts (0 when there is none); a number outside the
// 32-bit range raises the overflow error (6).
struct ServidorSmtp {
    QString host;
    int32_t puerto = 0;
};
ServidorSmtp ServidorSmtpPorTipo(const QString& tipoServidor, const QString& servidorOtro, const QString& puerto);

// ---- The message text (pure functions, used by the component) ----

struct AdjuntoCorreo {
    QString nombre;  // file name shown to the recipient
    QByteArray contenido;
};

struct MensajeCorreo {
    QString remitente;
    QString responderA;
    QStringList destinatarios;
    QString motivo;
    QString texto;
    QString html;
    QList<AdjuntoCorreo> adjuntos;
};

// The whole message: headers and body in UTF-8 with CRLF line ends, lines
// of at most 76 characters in the bodies; dot-stuffing is left to the
// transport. `semilla` makes the boundaries and the Message-ID (random
// when empty).
QByteArray ArmarMensajeMime(const MensajeCorreo& m, const QDateTime& fecha, const QByteArray& semilla = QByteArray());

// Pieces of the message, for the component and its tests.
namespace mime {
// The address part of "addr" or "Name <addr>"; empty when it is no address.
QString Direccion(const QString& texto);
// A header text as RFC 2047 encoded-words when it needs them, folded.
QByteArray TextoEncabezado(const QString& texto, int usado);
QByteArray QuotedPrintable(const QByteArray& bytes);
// The Content-Type for a file name by its extension.
QByteArray TipoContenido(const QString& nombreArchivo);
}  // namespace mime

}  // namespace kv
