// The mail component over libcurl's SMTP.
#include "outside/mail/pyemail.h"

#include "outside/motivo_transferencia.h"
#include "outside/vb/vb.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <curl/curl.h>
#include <mutex>
#include <sys/socket.h>

namespace kv {

namespace {

// Both the constructor and Preparar call this, but curl_global_init runs only once per process.
// std::call_once also makes a concurrent first caller wait until that one initialization has
// finished.
void IniciarCurl() {
    static std::once_flag hecho;
    std::call_once(hecho, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Reports every byte as taken, so any data the transfer hands to the write callback is dropped
// without libcurl stopping the transfer with a write error.
size_t Descartar(char*, size_t size, size_t n, void*) { return size * n; }

// Seconds to wait for each reply of the server.
long EsperaRespuesta() {
    bool ok = false;
    const int s = qEnvironmentVariableIntValue("KV_SMTP_TIMEOUT", &ok);
    // A missing, non-numeric, zero or negative KV_SMTP_TIMEOUT falls back to 60. For example, "15"
    // gives 15, while "abc" leaves ok false and gives 60.
    return ok && s > 0 ? long(s) : 60L;
}

// The host as it goes into the URL: an IPv6 address in brackets, a
// name with letters beyond ASCII in its ASCII form; empty when it is no
// host name.
QByteArray HostParaUrl(const QString& host) {
    static const QRegularExpression ipv6(QStringLiteral("^[0-9A-Fa-f:.]+$"));
    // A literal IPv6 address (a colon, with only hex digits, colons and dots) goes in brackets so
    // its colons are not read as the port separator. For example, "::1" becomes "[::1]".
    if (host.contains(QLatin1Char(':')) && ipv6.match(host).hasMatch()) return '[' + host.toLatin1() + ']';
    const QByteArray ace = QUrl::toAce(host);
    static const QRegularExpression nombre(QStringLiteral("^[A-Za-z0-9._-]+$"));
    // An empty ACE result, or anything besides letters, digits, dots, hyphens and underscores (a
    // blank, '/', '@'), is refused. This way only a host name is ever spliced into the URL that
    // Preparar builds.
    if (ace.isEmpty() || !nombre.match(QString::fromLatin1(ace)).hasMatch()) return QByteArray();
    return ace;
}

}  // namespace

// Used only while no explicit mode was set through Seguridad. Ports such as 25 or 2525 get
// StartTlsSiSeOfrece, which Preparar still raises to a required STARTTLS when the account logs in.
SeguridadSmtp SeguridadPorPuerto(int32_t puerto) {
    switch (puerto) {
    case 465: return SeguridadSmtp::TlsImplicito;
    case 587: return SeguridadSmtp::StartTlsObligatorio;
    default: return SeguridadSmtp::StartTlsSiSeOfrece;
    }
}

// Holds the one easy handle reused for every message, the account, the message being built and the
// last failure. libcurl's debug and read callbacks receive this object as their user pointer.
struct PyEmail::Impl {
    CURL* curl = nullptr;
    // libcurl writes its own error text here (set in Preparar). Ejecutar empties it before each
    // transfer so an earlier failure's text is never reported again.
    char errbuf[CURL_ERROR_SIZE] = {};

    // The account of the last successful Conectar.
    bool conectado = false;
    QString host;
    // The host in its URL form (bracketed or ACE). Conectar computes it once, and every Preparar
    // reuses it when a connection is opened again.
    QByteArray hostUrl;
    int32_t puerto = 0;
    QByteArray usuario;
    // Kept after Conectar because each reopened connection must log in again. It is overwritten
    // with zeros before being replaced and in the destructor.
    QByteArray password;
    SeguridadSmtp seguridad = SeguridadSmtp::SegunPuerto;

    MensajeCorreo mensaje;
    // Only the paths: Enviar reads the files, so their contents are taken at sending time.
    QStringList rutas;

    // What the server said last and the last command sent (only its verb,
    // and the address for MAIL and RCPT: never a line of the login).
    QByteArray respuesta;
    // False while a multi-line reply ("250-...") has not reached its last line. Clasificar then
    // passes no reply text to the explanation and leaves the connection.
    bool respuestaCompleta = true;
    QByteArray comando;
    bool cerrando = false;  // QUIT sent: what follows tells nothing of the failure

    // The full MIME text of the message being sent. `enviado` counts the bytes Leer has already
    // handed to libcurl.
    QByteArray datos;
    qsizetype enviado = 0;
    // A running total of the new connections libcurl reports after each transfer.
    int conexiones = 0;

    FalloCorreo fallo = FalloCorreo::Ninguno;
    QString error;
    QString detalle;  // the library's words of the last failure

    ~Impl() {
        Cerrar();
        // Cerrar runs first so QUIT goes out with the login still set; the password bytes are
        // zeroed before the buffer is freed.
        password.fill('\0');
    }

    void Cerrar() {
        if (curl) curl_easy_cleanup(curl);  // says QUIT on an open connection
        curl = nullptr;
    }

    // Leaves a connection whose dialogue is out of step (a reply that did
    // not come in time may still come): nothing more is read from it, not
    // even QUIT's answer, and the next message opens a new one.
    void Abandonar() {
        if (!curl) return;
        curl_socket_t s = CURL_SOCKET_BAD;
        // Shutting the socket down first makes any further read or write on it fail at once. The
        // QUIT that cleanup would send, and its answer, are then never waited for.
        if (curl_easy_getinfo(curl, CURLINFO_ACTIVESOCKET, &s) == CURLE_OK && s != CURL_SOCKET_BAD)
            ::shutdown(s, SHUT_RDWR);
        Cerrar();
    }

    // Each public call that can fail starts here, so the failure, error and detail describe that
    // call alone.
    void Limpiar() {
        fallo = FalloCorreo::Ninguno;
        error.clear();
        detalle.clear();
    }

    // Always returns false, so callers can end with `return Fallar(...)`. The detail is cleared
    // here, and Clasificar sets it afterwards.
    bool Fallar(FalloCorreo f, const QString& texto) {
        fallo = f;
        error = Ocultar(texto);
        detalle.clear();
        return false;
    }

    // The password and its login encodings never reach a text.
    QString Ocultar(QString texto) const {
        // Passwords under three characters are not masked. A one-letter password would otherwise
        // turn every such letter in a text into asterisks.
        if (password.size() < 3) return texto;
        // Masks the raw password, its Base64 form, and the Base64 of the SASL PLAIN payloads
        // "\0user\0password" and "user\0user\0password".
        const QList<QByteArray> formas = {
            password, password.toBase64(), (QByteArray(1, '\0') + usuario + QByteArray(1, '\0') + password).toBase64(),
            (usuario + QByteArray(1, '\0') + usuario + QByteArray(1, '\0') + password).toBase64()};
        for (const QByteArray& f : formas) texto.replace(QString::fromUtf8(f), QStringLiteral("********"));
        return texto;
    }

    // With VERBOSE on, libcurl hands each dialogue line here instead of printing it. Only incoming
    // and outgoing header lines are kept; TLS and payload data are ignored. The debug callback
    // must return 0.
    static int Depurar(CURL*, curl_infotype tipo, char* data, size_t size, void* p) {
        auto* d = static_cast<Impl*>(p);
        if (tipo == CURLINFO_HEADER_IN) d->AnotarRespuesta(QByteArray(data, qsizetype(size)));
        else if (tipo == CURLINFO_HEADER_OUT) d->AnotarComando(QByteArray(data, qsizetype(size)));
        return 0;
    }

    static size_t Leer(char* buffer, size_t size, size_t n, void* p) {
        auto* d = static_cast<Impl*>(p);
        // Copies at most size*n bytes, starting at offset `enviado`. For example, a 10000-byte
        // message read through a 4096-byte buffer gives 4096, 4096, 1808, then 0, which libcurl
        // takes as the end of the message.
        const qsizetype cuanto = std::min<qsizetype>(qsizetype(size * n), d->datos.size() - d->enviado);
        memcpy(buffer, d->datos.constData() + d->enviado, size_t(cuanto));
        d->enviado += cuanto;
        return size_t(cuanto);
    }

    void AnotarRespuesta(const QByteArray& data) {
        if (cerrando) return;
        // One chunk may hold several lines. A line arriving after a complete reply starts a new
        // reply, so only the last reply is kept.
        for (QByteArray linea : data.split('\n')) {
            linea = linea.trimmed();
            if (linea.isEmpty()) continue;
            if (respuestaCompleta) respuesta.clear();
            if (!respuesta.isEmpty()) respuesta += ' ';
            // Text is added only while the reply holds fewer than 400 bytes, and each line adds at
            // most 400, which bounds what reaches the error text.
            if (respuesta.size() < 400) respuesta += linea.left(400);
            // A '-' after the three-digit code ("250-SIZE") means more lines follow. "250 OK", or
            // a line shorter than four bytes such as "250", ends the reply.
            respuestaCompleta = linea.size() < 4 || linea[3] != '-';
        }
    }

    void AnotarComando(const QByteArray& data) {
        // Only the first line's verb is examined. A Base64 login line sent after AUTH has no known
        // verb, so it never lands in `comando`.
        const QByteArray linea = data.split('\n').first().trimmed();
        const QByteArray verbo = linea.split(' ').first().toUpper();
        static const QList<QByteArray> conocidos = {"EHLO", "HELO", "STARTTLS", "AUTH", "MAIL",
                                                    "RCPT", "DATA", "NOOP",     "RSET"};
        // Once QUIT goes out, later commands and replies are ignored, so QUIT's answer cannot
        // replace the reply that explains a failure.
        if (verbo == "QUIT") cerrando = true;
        if (cerrando || !conocidos.contains(verbo)) return;
        // MAIL and RCPT keep their line (at most 300 bytes) so Clasificar can name the refused
        // address; other verbs keep only the verb.
        comando = (verbo == "MAIL" || verbo == "RCPT") ? linea.left(300) : verbo;
    }

    int CodigoRespuesta() const {
        bool ok = false;
        const int c = respuesta.left(3).toInt(&ok);
        // The result is 0 when the reply is empty or does not start with a number, which makes
        // every `codigo >= 400` test in Clasificar false.
        return ok ? c : 0;
    }

    // A new handle with the account's settings.
    bool Preparar() {
        // The previous handle is released first, so each call starts a fresh connection with the
        // account's current settings.
        Cerrar();
        IniciarCurl();
        curl = curl_easy_init();
        if (!curl) return Fallar(FalloCorreo::Otro, QStringLiteral("No se pudo iniciar el envío de correo."));
        SeguridadSmtp modo = seguridad == SeguridadSmtp::SegunPuerto ? SeguridadPorPuerto(puerto) : seguridad;
        // A login never goes over a plain connection: with a login the
        // connection must become secure first. There is a login only when
        // there is a password to send (a user alone is a relay's account).
        const bool login = !usuario.isEmpty() && !password.isEmpty();
        if (login && modo == SeguridadSmtp::StartTlsSiSeOfrece) modo = SeguridadSmtp::StartTlsObligatorio;
        const QByteArray url =
            (modo == SeguridadSmtp::TlsImplicito ? "smtps://" : "smtp://") + hostUrl + ':' + QByteArray::number(puerto);
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        // CURLUSESSL_TRY goes on in plain text when STARTTLS is not offered; CURLUSESSL_ALL fails
        // the transfer instead. smtps also gets ALL.
        curl_easy_setopt(curl, CURLOPT_USE_SSL,
                         long(modo == SeguridadSmtp::StartTlsSiSeOfrece ? CURLUSESSL_TRY : CURLUSESSL_ALL));
        const QByteArray ca = qgetenv("KV_SMTP_CA_FILE");
        // CAINFO replaces the default CA bundle with the named file; peer verification itself is
        // not switched off anywhere here.
        if (!ca.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
        if (login) {
            curl_easy_setopt(curl, CURLOPT_USERNAME, usuario.constData());
            curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
        }
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
        // Keeps libcurl from using signals for its timeouts, which matters in a multi-threaded
        // process.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        const long espera = EsperaRespuesta();
        // The connect wait is capped at 20 seconds. For example, KV_SMTP_TIMEOUT=90 gives 20
        // seconds to connect and 90 per reply.
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::min(20L, espera));
        curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, espera);
        // Less than 1 byte per second for `espera` seconds aborts the transfer, which covers a
        // stalled upload of the body as well as a silent server.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, espera);
        // The dialogue is watched through the debug hook (server replies,
        // command verbs); nothing of it is printed.
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &Impl::Depurar);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, this);
        // The debug and read callbacks receive `this` through DEBUGDATA and READDATA; Descartar
        // ignores its pointer.
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Descartar);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &Impl::Leer);
        curl_easy_setopt(curl, CURLOPT_READDATA, this);
        return true;
    }

    // Resets the per-transfer dialogue state so Clasificar sees only this transfer's last reply
    // and command. CURLINFO_NUM_CONNECTS is 0 when an open connection was reused.
    CURLcode Ejecutar() {
        errbuf[0] = '\0';
        respuesta.clear();
        respuestaCompleta = true;
        comando.clear();
        cerrando = false;
        const CURLcode rc = curl_easy_perform(curl);
        long nuevas = 0;
        curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &nuevas);
        conexiones += int(nuevas);
        return rc;
    }

    // `mensajeEntero`: the whole message had gone to the server. The reason
    // is the transports' common one (outside/motivo_transferencia.h) but where
    // the mail's own dialogue says more: which address or message the server
    // refused, a delivery whose answer did not come, a server without STARTTLS.
    bool Clasificar(CURLcode rc, bool mensajeEntero = false) {
        // The order of the tests below matters: an unanswered DATA comes first, then refusals by
        // command, then a missing STARTTLS, then the transport's general reason.
        const int codigo = CodigoRespuesta();
        // `comando` holds "MAIL FROM:<...>" or "RCPT TO:<...>" in full, so only the first four
        // letters compare. STARTTLS becomes "STAR", which matches none of the tests.
        const QByteArray verbo = comando.left(4);
        const QString servidor = host + QLatin1Char(':') + QString::number(puerto);
        const QString textoRespuesta = QString::fromUtf8(respuesta);
        const MotivoTransferencia m =
            ExplicarFalloTransferencia(rc, {QStringLiteral("SMTP"), host, puerto, QString::fromUtf8(usuario)},
                                       respuestaCompleta ? textoRespuesta : QString(), QString::fromUtf8(errbuf));
        const QString citada = CodigoRechazo(textoRespuesta)
                                   ? QStringLiteral(" Respuesta del servidor: ") + textoRespuesta.trimmed()
                                   : QString();
        auto entre = [](const QByteArray& s) {
            const int a = s.indexOf('<'), b = s.indexOf('>', a + 1);
            return a >= 0 && b > a ? QString::fromUtf8(s.mid(a + 1, b - a - 1)) : QString();
        };
        FalloCorreo f = FalloCorreo::Otro;
        QString texto = m.motivo;
        // These three codes also force the connection to be left below, whatever the last reply
        // was.
        const bool sinRespuesta = rc == CURLE_OPERATION_TIMEDOUT || rc == CURLE_RECV_ERROR || rc == CURLE_GOT_NOTHING;
        // The whole message went out after DATA, but no answer came, so the server may already
        // hold the message; delivery is reported as unknown.
        if (sinRespuesta && mensajeEntero && verbo == "DATA") {
            f = FalloCorreo::SinRespuesta;
            texto = QStringLiteral(
                        "El servidor SMTP %1 no respondió después del mensaje: no se sabe si el correo fue entregado.")
                        .arg(servidor);
        } else if (codigo >= 400 && verbo == "RCPT") {
            f = FalloCorreo::DestinatarioRechazado;
            texto = QStringLiteral("El servidor SMTP rechazó el destinatario %1.").arg(entre(comando)) + citada;
        } else if (codigo >= 400 && verbo == "MAIL" && codigo != 530) {
            f = FalloCorreo::RemitenteRechazado;
            texto = QStringLiteral("El servidor SMTP rechazó el remitente %1.").arg(entre(comando)) + citada;
        } else if (codigo >= 400 && verbo == "DATA") {
            f = FalloCorreo::MensajeRechazado;
            texto = QStringLiteral("El servidor SMTP rechazó el mensaje.") + citada;
        } else if (rc == CURLE_USE_SSL_FAILED) {
            f = FalloCorreo::Seguridad;
            // Mentions the login only when there is one, under the same condition Preparar uses to
            // log in.
            texto = !usuario.isEmpty() && !password.isEmpty()
                        ? QStringLiteral(
                              "El servidor SMTP %1 no ofrece una conexión segura (STARTTLS): el usuario y la "
                              "contraseña de la cuenta no se envían por una conexión sin cifrar.")
                              .arg(servidor)
                        : QStringLiteral("El servidor SMTP %1 no ofrece una conexión segura (STARTTLS).").arg(servidor);
        } else {
            switch (m.fallo) {
            case FalloTransferencia::NombreDesconocido:
            case FalloTransferencia::SinConexion:
            case FalloTransferencia::SinRespuesta: f = FalloCorreo::SinConexion; break;
            case FalloTransferencia::Seguridad:
            case FalloTransferencia::Certificado: f = FalloCorreo::Seguridad; break;
            case FalloTransferencia::LoginRechazado: f = FalloCorreo::LoginRechazado; break;
            case FalloTransferencia::ConexionCortada: f = FalloCorreo::ConexionCortada; break;
            default:
                // A refused login of another reply; a server that refuses the
                // greeting, or says nothing at all, can't be reached for mail.
                if (codigo >= 400 && verbo == "AUTH") f = FalloCorreo::LoginRechazado;
                else if (comando.isEmpty() || verbo == "EHLO" || verbo == "HELO") f = FalloCorreo::SinConexion;
            }
        }
        // Only a server that answered the last command in full keeps its
        // connection (a refused recipient: the next message goes on it).
        if (codigo < 400 || !respuestaCompleta || sinRespuesta) Abandonar();
        // Fallar clears the detail, so the library's words are set after it; both texts pass
        // through Ocultar.
        Fallar(f, texto);
        detalle = Ocultar(m.detalle);
        return false;
    }
};

// The handle is created here only so CrearPyEmail can return nullptr when libcurl cannot start;
// Conectar replaces it through Preparar.
PyEmail::PyEmail() : d(std::make_unique<Impl>()) {
    IniciarCurl();
    d->curl = curl_easy_init();
}

PyEmail::~PyEmail() = default;

std::unique_ptr<PyEmail> CrearPyEmail() {
    auto mail = std::make_unique<PyEmail>();
    // A friend of PyEmail, so it can read the private handle.
    if (!mail->d->curl) return nullptr;
    return mail;
}

bool PyEmail::Conectar(const QString& host, const QString& usuario, const QString& password, int32_t puerto) {
    // Resetting first means a failed Conectar leaves `conectado` false, and every later Enviar
    // then refuses to send.
    d->Limpiar();
    d->conectado = false;
    d->Cerrar();
    // The previous password's bytes are zeroed before the buffer is reassigned.
    d->password.fill('\0');
    d->password = password.toUtf8();
    // User and host are trimmed; the password is not, since blanks can be part of it.
    d->usuario = usuario.trimmed().toUtf8();
    d->host = host.trimmed();
    d->puerto = puerto;
    if (d->host.isEmpty())
        return d->Fallar(FalloCorreo::DatosFaltantes, QStringLiteral("Falta el servidor SMTP de la cuenta."));
    d->hostUrl = HostParaUrl(d->host);
    if (d->hostUrl.isEmpty())
        return d->Fallar(FalloCorreo::DatosFaltantes,
                         QStringLiteral("El servidor SMTP \"%1\" no es un nombre válido.").arg(d->host));
    if (puerto <= 0 || puerto > 65535)
        return d->Fallar(FalloCorreo::DatosFaltantes,
                         QStringLiteral("El puerto %1 del servidor SMTP no es válido.").arg(puerto));
    // Preparar releases any connection of the previous account before opening the new one.
    if (!d->Preparar()) return false;
    // A NOOP makes the whole opening happen now: greeting, TLS, login.
    curl_easy_setopt(d->curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(d->curl, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(d->curl, CURLOPT_CUSTOMREQUEST, "NOOP");
    const CURLcode rc = d->Ejecutar();
    curl_easy_setopt(d->curl, CURLOPT_CUSTOMREQUEST, nullptr);
    // On failure `conectado` stays false, and Clasificar records the reason.
    if (rc != CURLE_OK) return d->Clasificar(rc);
    d->conectado = true;
    return true;
}

bool PyEmail::Crear() {
    // Attachment files are not read here; Enviar reads the stored paths.
    d->mensaje = MensajeCorreo();
    d->rutas.clear();
    d->Limpiar();
    return true;
}

void PyEmail::Remitente(const QString& v) { d->mensaje.remitente = v; }
void PyEmail::ResponderA(const QString& v) { d->mensaje.responderA = v; }
void PyEmail::Motivo(const QString& v) { d->mensaje.motivo = v; }
void PyEmail::MensajeTexto(const QString& v) { d->mensaje.texto = v; }
void PyEmail::MensajeHTML(const QString& v) { d->mensaje.html = v; }
QString PyEmail::Remitente() const { return d->mensaje.remitente; }
QString PyEmail::ResponderA() const { return d->mensaje.responderA; }
QString PyEmail::Motivo() const { return d->mensaje.motivo; }
QString PyEmail::MensajeTexto() const { return d->mensaje.texto; }
QString PyEmail::MensajeHTML() const { return d->mensaje.html; }

bool PyEmail::AgregarDestinatario(const QString& direccion) {
    d->Limpiar();
    // Only the check uses the bare address. The trimmed text, display name included, is stored,
    // and the address is extracted again for RCPT and for the To header.
    if (mime::Direccion(direccion).isEmpty())
        return d->Fallar(FalloCorreo::DatosFaltantes,
                         QStringLiteral("\"%1\" no es una dirección de correo válida.").arg(direccion.trimmed()));
    d->mensaje.destinatarios << direccion.trimmed();
    return true;
}

bool PyEmail::Adjuntar(const QString& ruta) {
    d->Limpiar();
    QString r = ruta.trimmed();
    // Only a path that does not exist as given is converted. For example, "C:\dir\a.pdf" becomes
    // "C:/dir/a.pdf".
    if (!QFileInfo::exists(r) && r.contains(QLatin1Char('\\'))) r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QFileInfo info(r);
    // Checked now and read again in Enviar, so a file removed in between fails the sending with
    // AdjuntoFaltante.
    if (r.isEmpty() || !info.isFile() || !info.isReadable())
        return d->Fallar(FalloCorreo::AdjuntoFaltante,
                         QStringLiteral("No se encuentra el archivo para adjuntar \"%1\".").arg(r));
    d->rutas << r;
    return true;
}

bool PyEmail::Enviar() {
    d->Limpiar();
    if (!d->conectado)
        return d->Fallar(FalloCorreo::DatosFaltantes,
                         QStringLiteral("No hay conexión con el servidor SMTP: la cuenta no se pudo conectar."));
    const QString de = mime::Direccion(d->mensaje.remitente);
    if (de.isEmpty())
        return d->Fallar(FalloCorreo::DatosFaltantes,
                         d->mensaje.remitente.trimmed().isEmpty()
                             ? QStringLiteral("Falta la dirección del remitente.")
                             : QStringLiteral("\"%1\" no es una dirección de remitente válida.")
                                   .arg(d->mensaje.remitente.trimmed()));
    if (d->mensaje.destinatarios.isEmpty())
        return d->Fallar(FalloCorreo::DatosFaltantes, QStringLiteral("El correo no tiene destinatarios."));

    // Every attachment is read before anything goes out.
    MensajeCorreo m = d->mensaje;
    // Attachments go into a copy, so `d->mensaje` never holds them and sending the same message
    // again does not duplicate them.
    for (const QString& ruta : d->rutas) {
        QFile f(ruta);
        if (!f.open(QIODevice::ReadOnly))
            return d->Fallar(FalloCorreo::AdjuntoFaltante,
                             QStringLiteral("No se puede leer el archivo adjunto \"%1\": %2. No se envió el correo.")
                                 .arg(ruta, f.errorString()));
        m.adjuntos << AdjuntoCorreo{QFileInfo(ruta).fileName(), f.readAll()};
    }
    // An empty seed makes ArmarMensajeMime pick random boundaries and Message-ID for each sending.
    d->datos = ArmarMensajeMime(m, QDateTime::currentDateTime());
    d->enviado = 0;

    // The handle is also null after Clasificar has left a connection. Preparar reopens it with the
    // stored account.
    if (!d->curl && !d->Preparar()) return false;  // after Desconectar
    // Direccion's pattern admits only ASCII characters, so toLatin1 loses nothing in the MAIL and
    // RCPT addresses.
    const QByteArray desde = '<' + de.toLatin1() + '>';
    curl_slist* destinos = nullptr;
    for (const QString& para : m.destinatarios)
        destinos = curl_slist_append(destinos, ('<' + mime::Direccion(para).toLatin1() + '>').constData());
    curl_easy_setopt(d->curl, CURLOPT_MAIL_FROM, desde.constData());
    curl_easy_setopt(d->curl, CURLOPT_MAIL_RCPT, destinos);
    curl_easy_setopt(d->curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(d->curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(d->datos.size()));
    const CURLcode rc = d->Ejecutar();
    // The recipient list is detached from the handle before it is freed, so the handle never keeps
    // a pointer to freed memory. Upload is turned off for a later NOOP.
    curl_easy_setopt(d->curl, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(d->curl, CURLOPT_UPLOAD, 0L);
    curl_slist_free_all(destinos);
    // Must be computed before `datos` is cleared, because the clear changes its size.
    const bool mensajeEntero = d->enviado == d->datos.size();
    d->datos.clear();
    if (rc != CURLE_OK) return d->Clasificar(rc, mensajeEntero);
    return true;
}

// `conectado` stays true, so a later Enviar reopens the connection through Preparar.
void PyEmail::Desconectar() { d->Cerrar(); }

FalloCorreo PyEmail::UltimoFallo() const { return d->fallo; }
QString PyEmail::UltimoError() const { return d->error; }
QString PyEmail::UltimoDetalle() const { return d->detalle; }

long PyEmail::NumeroError() const {
    // Only three kinds of failure have a window error number; every other kind, Ninguno included,
    // gives 0.
    switch (d->fallo) {
    case FalloCorreo::SinConexion: return kErrCorreoSinConexion;
    case FalloCorreo::DatosFaltantes: return kErrCorreoDatosFaltantes;
    case FalloCorreo::LoginRechazado: return kErrCorreoLoginRechazado;
    default: return 0;
    }
}

void PyEmail::Seguridad(SeguridadSmtp modo) { d->seguridad = modo; }
// Each transfer adds its count of new connections, so reused connections add nothing.
int PyEmail::ConexionesAbiertas() const { return d->conexiones; }

ServidorSmtp ServidorSmtpPorTipo(const QString& tipoServidor, const QString& servidorOtro, const QString& puerto) {
    // Only the leading number of the text counts, and 0 when there is none.
    const int32_t cargado = CLng(Val(puerto));
    if (tipoServidor.compare(QLatin1String("Hotmail"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("smtp-mail.outlook.com"), 587};
    if (tipoServidor.compare(QLatin1String("Gmail"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("smtp.gmail.com"), cargado == 0 ? 465 : cargado};
    if (tipoServidor.compare(QLatin1String("Otro"), Qt::CaseInsensitive) == 0) return {servidorOtro, 25};
    return {QString(), cargado};
}

}  // namespace kv
