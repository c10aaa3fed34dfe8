#include "cftp.h"

#include "notificacion.h"
#include "outside/vb/vb.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <curl/curl.h>
#include <future>
#include <mutex>

namespace kv::ftp {

namespace {

// Transfers move 64 KiB per step at most (libcurl's own upload size), so
// that progress advances smoothly also on a slow link.
constexpr long kBufferTransferencia = 64 * 1024;
// A transfer with progress keeps the window alive: it yields and reports its
// progress at least this often (ms), also while the link is stalled or the
// server has not yet confirmed the transfer...
constexpr int kIntervaloMs = 50;
// ... and whenever this part of the file moved.
constexpr int kFraccionesProgreso = 100;
constexpr long kSinConexion = 12003;  // no connection or a busy client
const char* const kSufijoParcial = ".kvparte";
const char* const kSufijoReserva = ".kvreserva";
const char* const kSufijoPrueba = ".kvprueba";  // a folder that tells whether the account may make folders
// Names tried for one upload that replaces nothing ("_2" ... "_1000").
constexpr int kMaxNombres = 1000;

// The path with "_" and n before the extension of its last name
// ("/a/X.PDF", 2: "/a/X_2.PDF"; "/a/.perfil", 2: "/a/.perfil_2").
QString ConNumero(const QString& ruta, int n) {
    const qsizetype barra = ruta.lastIndexOf(u'/');
    const qsizetype punto = ruta.lastIndexOf(u'.');
    const qsizetype donde = punto > barra + 1 ? punto : ruta.size();
    return ruta.left(donde) + u'_' + QString::number(n) + ruta.mid(donde);
}

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

bool contieneSaltos(const QString& s) { return s.contains(u'\r') || s.contains(u'\n') || s.contains(QChar(0)); }

}  // namespace

struct cFTP::Peticion {
    QString ruta;                                       // absolute remote path; empty: just log in
    bool directorio = false;                            // the path names a directory
    bool nobody = false;                                // no transfer
    bool texto = false;                                 // ASCII transfer
    QStringList quote, postquote;                       // raw commands before and after
    QByteArray custom;                                  // a listing command other than LIST
    std::function<bool(const char*, size_t)> escribir;  // download sink
    QFile* origen = nullptr;                            // upload source
    int64_t tamanoSubida = -1;
    std::function<void(int64_t)> progreso;  // bytes so far; the window is kept alive meanwhile
    int64_t total = -1;                     // bytes expected, -1 unknown
    int64_t movidos = 0;                    // bytes read from the source or written to the sink
    // Shared by the transfer's thread and the window's (conVentanaViva).
    std::mutex guarda;
    std::condition_variable aviso;
    int64_t transferidos = 0;  // bytes on the wire, as the progress callback tells
    int64_t avisados = 0;      // when the window was last woken for progress
    int64_t paso = INT64_MAX;  // bytes that wake the window
    bool terminada = false;
    QString respuesta;  // the server's last reply line
    QString pwd;        // the directory a "257" reply names
};

// Marks the client busy for one operation.
struct cFTP::Guardia {
    cFTP& f;
    explicit Guardia(cFTP& c) : f(c) { f.ocupado_ = true; }
    ~Guardia() { f.ocupado_ = false; }
};

cFTP::cFTP(QObject* parent) : QObject(parent) {
    static CurlGlobal global;
    prepararHandle();
}

cFTP::~cFTP() {
    if (curl_) curl_easy_cleanup(curl_);
    if (multi_) curl_multi_cleanup(multi_);
}

void cFTP::prepararHandle() {
    // The multi handle keeps the connection between operations; new handles end the old one.
    if (curl_) curl_easy_cleanup(curl_);
    if (multi_) curl_multi_cleanup(multi_);
    curl_ = curl_easy_init();
    multi_ = curl_multi_init();
    if (!curl_ || !multi_) ReportFTPError(CURLE_FAILED_INIT, QStringLiteral("InternetOpen"), QStringLiteral("libcurl"));
}

void cFTP::CloseConnection() {
    if (ocupado_) return;
    if (conectado_) prepararHandle();  // a new handle: the old connection ends with the old one
    conectado_ = false;
}

QString cFTP::RutaAbsoluta(const QString& nombre) const {
    const QString completa = nombre.startsWith(u'/') ? nombre : cwd_ + u'/' + nombre;
    QStringList partes;
    for (const QString& p : completa.split(u'/', Qt::SkipEmptyParts)) {
        if (p == QLatin1String(".")) continue;
        if (p == QLatin1String("..")) {
            if (!partes.isEmpty()) partes.removeLast();
            continue;
        }
        partes << p;
    }
    return u'/' + partes.join(u'/');
}

QString cFTP::url(const QString& ruta, bool esDirectorio) const {
    QString host = servidor_;
    if (host.contains(u':')) host = u'[' + host + u']';
    QString u = QStringLiteral("ftp://%1:%2/").arg(host).arg(puerto_);
    if (ruta.isEmpty()) return u;
    u += QStringLiteral("%2F");
    const QStringList partes = ruta.split(u'/', Qt::SkipEmptyParts);
    for (int i = 0; i < partes.size(); ++i) {
        u += QString::fromLatin1(BytesDeNombre(partes[i]).toPercentEncoding());
        if (i + 1 < partes.size() || esDirectorio) u += u'/';
    }
    if (partes.isEmpty()) u += u'/';
    return u;
}

size_t cFTP::alRecibirCabecera(char* buf, size_t size, size_t n, void* peticion) {
    auto* p = static_cast<Peticion*>(peticion);
    QString linea = NombreDeBytes(QByteArray(buf, qsizetype(size * n))).trimmed();
    if (linea.size() >= 4 && linea.at(0).isDigit() && linea.at(1).isDigit() && linea.at(2).isDigit()) {
        p->respuesta = linea;
        if (linea.startsWith(QLatin1String("257 "))) {
            static const QRegularExpression re(QStringLiteral("^257 \"((?:[^\"]|\"\")*)\""));
            const QRegularExpressionMatch m = re.match(linea);
            if (m.hasMatch()) p->pwd = m.captured(1).replace(QLatin1String("\"\""), QLatin1String("\""));
        }
    }
    return size * n;
}

int cFTP::respuestaCodigo() const { return lastReply_.left(3).toInt(); }

int cFTP::ejecutar(Peticion& p) {
    if (!curl_ || !multi_) return CURLE_FAILED_INIT;
    CURL* c = curl_;
    curl_easy_reset(c);  // keeps the live connection
    errbuf_[0] = 0;
    lastReply_.clear();
    const QByteArray u = url(p.ruta, p.directorio).toUtf8();
    const QByteArray usr = usuario_.toUtf8();
    const QByteArray pwd = clave_.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, u.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, usr.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, pwd.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf_);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "ZEZEREzeduru");
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, kBufferTransferencia);
    curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, kBufferTransferencia);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &cFTP::alRecibirCabecera);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &p);
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, p.texto ? 1L : 0L);
    if (!pasivo_) curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
    const QByteArray proxy = pProxyName.toString().toUtf8();
    const QByteArray sinProxy = pProxyPass.toString().toUtf8();
    if (!proxy.trimmed().isEmpty()) {
        curl_easy_setopt(c, CURLOPT_PROXY, proxy.constData());
        curl_easy_setopt(c, CURLOPT_HTTPPROXYTUNNEL, 1L);
        if (!sinProxy.trimmed().isEmpty()) curl_easy_setopt(c, CURLOPT_NOPROXY, sinProxy.constData());
    }

    struct curl_slist* quote = nullptr;
    struct curl_slist* postquote = nullptr;
    std::vector<QByteArray> guardados;
    for (const QString& q : p.quote) {
        guardados.push_back(BytesDeNombre(q));
        quote = curl_slist_append(quote, guardados.back().constData());
    }
    for (const QString& q : p.postquote) {
        guardados.push_back(BytesDeNombre(q));
        postquote = curl_slist_append(postquote, guardados.back().constData());
    }
    if (quote) curl_easy_setopt(c, CURLOPT_QUOTE, quote);
    if (postquote) curl_easy_setopt(c, CURLOPT_POSTQUOTE, postquote);
    if (!p.custom.isEmpty()) curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, p.custom.constData());

    auto escribir = +[](char* buf, size_t size, size_t n, void* ud) -> size_t {
        auto* pet = static_cast<Peticion*>(ud);
        const size_t total = size * n;
        if (!pet->escribir) return total;
        if (!pet->escribir(buf, total)) return 0;
        pet->movidos += int64_t(total);
        return total;
    };
    auto leer = +[](char* buf, size_t size, size_t n, void* ud) -> size_t {
        auto* pet = static_cast<Peticion*>(ud);
        const qint64 leidos = pet->origen->read(buf, qint64(size * n));
        if (leidos < 0) return CURL_READFUNC_ABORT;
        pet->movidos += leidos;
        return size_t(leidos);
    };
    // The transfer's progress callback: the bytes on the wire so far; the
    // window is woken whenever a step of the file moved.
    auto avance = +[](void* ud, curl_off_t, curl_off_t bajados, curl_off_t, curl_off_t subidos) -> int {
        auto* pet = static_cast<Peticion*>(ud);
        std::lock_guard<std::mutex> l(pet->guarda);
        pet->transferidos = int64_t(pet->origen ? subidos : bajados);
        if (pet->transferidos - pet->avisados >= pet->paso) {
            pet->avisados = pet->transferidos;
            pet->aviso.notify_one();
        }
        return 0;
    };
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, escribir);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &p);
    if (p.origen) {
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, leer);
        curl_easy_setopt(c, CURLOPT_READDATA, &p);
        if (p.tamanoSubida >= 0) curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(p.tamanoSubida));
    }
    if (p.nobody) curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    if (p.progreso) {
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, avance);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &p);
    }

    const int rc = p.progreso ? conVentanaViva(p) : realizar(curl_, multi_);
    curl_slist_free_all(quote);
    curl_slist_free_all(postquote);
    lastReply_ = p.respuesta;
    if (!p.pwd.isEmpty()) pwdRespuesta_ = p.pwd;
    return rc;
}

// Runs a prepared handle to its end. libcurl's own loop (curl_easy_perform)
// may leave a data connection unwatched for a second before it connects; this
// one looks at the sockets at least every 10 ms.
int cFTP::realizar(CURL* c, CURLM* m) {
    if (curl_multi_add_handle(m, c) != CURLM_OK) return CURLE_FAILED_INIT;
    int activos = 1;
    CURLMcode mc = CURLM_OK;
    for (;;) {
        mc = curl_multi_perform(m, &activos);
        if (mc != CURLM_OK || activos == 0) break;
        mc = curl_multi_poll(m, nullptr, 0, 10, nullptr);
        if (mc != CURLM_OK) break;
    }
    int rc = mc == CURLM_OK ? int(CURLE_OK) : int(CURLE_OUT_OF_MEMORY);
    int quedan = 0;
    while (CURLMsg* msg = curl_multi_info_read(m, &quedan))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == c) rc = int(msg->data.result);
    curl_multi_remove_handle(m, c);
    return rc;
}

// A transfer with progress. libcurl waits for some of the server's replies
// without returning (the confirmation after an upload can take seconds on a
// slow link), so the transfer runs on a thread of its own while this thread
// reports the progress its callback tells and yields to the window every
// kIntervaloMs. Nothing else touches the handle meanwhile: the client is
// busy (Guardia) and refuses every other operation.
int cFTP::conVentanaViva(Peticion& p) {
    CURL* c = curl_;
    CURLM* m = multi_;
    if (p.total > 0) p.paso = std::max<int64_t>(1, p.total / kFraccionesProgreso);
    std::future<int> hecho = std::async(std::launch::async, [c, m, &p] {
        const int rc = realizar(c, m);
        std::lock_guard<std::mutex> l(p.guarda);
        p.terminada = true;
        p.aviso.notify_one();
        return rc;
    });
    int64_t reportados = 0;
    for (;;) {
        int64_t n = 0;
        bool terminada = false;
        {
            std::unique_lock<std::mutex> l(p.guarda);
            p.aviso.wait_for(l, std::chrono::milliseconds(kIntervaloMs),
                             [&] { return p.terminada || p.transferidos - reportados >= p.paso; });
            n = p.transferidos;
            terminada = p.terminada;
        }
        reportados = n;
        p.progreso(n);  // reports when bytes moved, and yields
        if (terminada) break;
    }
    return hecho.get();
}

QString cFTP::sinClave(QString texto) const {
    if (clave_.size() >= 3) texto.replace(clave_, QStringLiteral("****"));
    return texto;
}

void cFTP::ReportFTPError(long codigo, const QString& etiqueta, const QString& mensaje) {
    lastError_ = sinClave(etiqueta + QStringLiteral(" error code: ") + QString::number(codigo) +
                          QStringLiteral(" Message: ") + mensaje);
    // The client's own messages are the operator's already.
    motivo_ = {FalloTransferencia::Otro, sinClave(mensaje), QString()};
}

void cFTP::reportarCurl(int codigo, const QString& etiqueta) {
    MotivoTransferencia motivo = ExplicarFalloTransferencia(
        codigo, {QStringLiteral("FTP"), servidor_, puerto_, usuario_}, lastReply_, QString::fromUtf8(errbuf_));
    motivo.motivo = sinClave(motivo.motivo);
    motivo.detalle = sinClave(motivo.detalle);
    // A refusal by the server is told by the server's own reply.
    if (respuestaCodigo() >= 400) {
        lastError_ = sinClave(lastReply_);
        motivo_ = motivo;
        if (!gFTPEnNotificacion) {
            FrmMsg& m = VentanaMsg();
            m.Label1->setText(lastError_);
            m.repaint();
        }
        return;
    }
    QString mensaje = QString::fromUtf8(curl_easy_strerror(CURLcode(codigo)));
    const QString detalle = QString::fromUtf8(errbuf_).trimmed();
    if (!detalle.isEmpty() && detalle != mensaje) mensaje += QStringLiteral(" (") + detalle + u')';
    ReportFTPError(codigo, etiqueta, mensaje);
    motivo_ = motivo;
}

bool cFTP::ocupadoOError(const QString& etiqueta) {
    if (!ocupado_) return false;
    ReportFTPError(kSinConexion, etiqueta, QStringLiteral("Hay una transferencia en curso; espere a que termine."));
    return true;
}

bool cFTP::conectadoOError(const QString& etiqueta) {
    if (ocupadoOError(etiqueta)) return false;
    if (conectado_) return true;
    ReportFTPError(kSinConexion, etiqueta, QStringLiteral("No hay conexión con el servidor FTP."));
    return false;
}

bool cFTP::OpenConnection(const QString& sServer, const QString& sUser, const QString& sPassword,
                          const QString& sPort) {
    bool ok = false;
    const QString textoPuerto = Trim(sPort);
    const long puerto = textoPuerto.toLong(&ok);
    if (!ok)
        throw VbError(kErrTypeMismatch, QStringLiteral("No coinciden los tipos: puerto \"%1\"").arg(textoPuerto),
                      QStringLiteral("cFTP"));
    if (puerto < 1 || puerto > 65535)
        throw VbError(kErrOverflow, QStringLiteral("Desbordamiento: puerto %1").arg(puerto), QStringLiteral("cFTP"));
    if (ocupadoOError(QStringLiteral("InternetConnect"))) return false;
    CloseConnection();
    prepararHandle();
    const QString host = Trim(sServer);
    static const QRegularExpression hostValido(QStringLiteral("^[A-Za-z0-9._:\\-]+$"));
    if (!hostValido.match(host).hasMatch()) {
        ReportFTPError(CURLE_URL_MALFORMAT, QStringLiteral("InternetConnect"),
                       QStringLiteral("Nombre de servidor no válido: \"%1\"").arg(host));
        return false;
    }
    servidor_ = host;
    usuario_ = sUser;
    clave_ = sPassword;
    puerto_ = int(puerto);
    pwdRespuesta_.clear();
    Guardia g(*this);
    Peticion p;
    p.nobody = true;
    const int rc = ejecutar(p);
    if (rc != CURLE_OK) {
        reportarCurl(rc, QStringLiteral("InternetConnect"));
        conectado_ = false;
        return false;
    }
    conectado_ = true;
    cwd_ = pwdRespuesta_.startsWith(u'/') ? RutaAbsoluta(pwdRespuesta_) : QStringLiteral("/");
    dir_.Clear();
    return true;
}

bool cFTP::comando(const QStringList& comandos, const QString& etiqueta) {
    if (!conectadoOError(etiqueta)) return false;
    for (const QString& c : comandos)
        if (contieneSaltos(c)) {
            ReportFTPError(CURLE_URL_MALFORMAT, etiqueta, QStringLiteral("Nombre no válido."));
            return false;
        }
    Guardia g(*this);
    Peticion p;
    p.nobody = true;
    p.quote = comandos;
    const int rc = ejecutar(p);
    if (rc != CURLE_OK) {
        reportarCurl(rc, etiqueta);
        return false;
    }
    return true;
}

bool cFTP::RenameFTPFile(const QString& sExisting, const QString& sNewName) {
    return comando(
        {QStringLiteral("RNFR ") + RutaAbsoluta(sExisting), QStringLiteral("RNTO ") + RutaAbsoluta(sNewName)},
        QStringLiteral("RenameFTPFile"));
}

bool cFTP::CreateFTPDirectory(const QString& sDirectory) {
    return comando({QStringLiteral("MKD ") + RutaAbsoluta(sDirectory)}, QStringLiteral("CreateFTPDirectory"));
}

bool cFTP::RemoveFTPDirectory(const QString& sDirectory) {
    return comando({QStringLiteral("RMD ") + RutaAbsoluta(sDirectory)}, QStringLiteral("RemoveFTPDirectory"));
}

bool cFTP::DeleteFTPFile(const QString& sRemote) {
    return comando({QStringLiteral("DELE ") + RutaAbsoluta(sRemote)}, QStringLiteral("DeleteFTPFile"));
}

QString cFTP::GetFTPDirectory() {
    if (!conectadoOError(QStringLiteral("FtpGetCurrentDirectory"))) return QString();
    return cwd_;
}

bool cFTP::SetFTPDirectory(const QString& sDir) {
    const QString etiqueta = QStringLiteral("FtpSetCurrentDirectory");
    if (!conectadoOError(etiqueta)) return false;
    const QString destino = RutaAbsoluta(sDir);
    if (contieneSaltos(destino)) {
        ReportFTPError(CURLE_URL_MALFORMAT, etiqueta, QStringLiteral("Nombre no válido."));
        return false;
    }
    Guardia g(*this);
    Peticion p;
    p.ruta = destino;
    p.directorio = true;
    p.nobody = true;
    const int rc = ejecutar(p);
    if (rc != CURLE_OK) {
        reportarCurl(rc, etiqueta);
        return false;
    }
    cwd_ = destino;
    return true;
}

void cFTP::FtpCreaArbolDirectorios(const QString& sDir) {
    const QString antes = lastError_;
    const MotivoTransferencia motivoAntes = motivo_;
    const bool directo = SetFTPDirectory(sDir.startsWith(u'/') ? sDir : u'/' + sDir);
    if (directo) {  // the direct attempt records nothing
        lastError_ = antes;
        motivo_ = motivoAntes;
    }
    QString ruta;
    for (const QString& parte : sDir.split(u'/')) {
        const QString p = Trim(parte);
        if (p.isEmpty()) continue;
        ruta += u'/' + p;
        if (directo) {
            SetFTPDirectory(ruta);
        } else {
            if (!SetFTPDirectory(ruta)) CreateFTPDirectory(ruta);
            SetFTPDirectory(ruta);
        }
    }
    if (ruta.isEmpty()) SetFTPDirectory(QStringLiteral("/"));
}

int64_t cFTP::GetFTPFileSize(const QString& sFile) {
    const QString etiqueta = QStringLiteral("FtpFindFirstFile");
    if (!conectadoOError(etiqueta)) return -2;
    Guardia g(*this);
    Peticion p;
    p.ruta = RutaAbsoluta(sFile);
    p.nobody = true;
    const int rc = ejecutar(p);
    if (rc == CURLE_OK) {
        curl_off_t tam = -1;
        curl_easy_getinfo(curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &tam);
        if (tam >= 0) return int64_t(tam);
        ReportFTPError(rc, etiqueta, QStringLiteral("El servidor no informa el tamaño."));
        return -2;
    }
    if (respuestaCodigo() == 550 || rc == CURLE_REMOTE_FILE_NOT_FOUND) return -1;
    reportarCurl(rc, etiqueta);
    return -2;
}

const cDirList* cFTP::GetDirectoryListing(const QString& sFilter) {
    const QString etiqueta = QStringLiteral("FtpFindFirstFile");
    dir_.Clear();
    if (!conectadoOError(etiqueta)) return nullptr;
    Guardia g(*this);
    QByteArray datos;
    auto listar = [&](const QByteArray& orden) {
        datos.clear();
        Peticion p;
        p.ruta = cwd_;
        p.directorio = true;
        p.custom = orden;
        p.escribir = [&](const char* b, size_t n) {
            datos.append(b, qsizetype(n));
            return true;
        };
        return ejecutar(p);
    };
    bool conMlsd = mlsd_ != 0;
    int rc = conMlsd ? listar("MLSD") : listar(QByteArray());
    if (conMlsd && rc != CURLE_OK &&
        (respuestaCodigo() == 500 || respuestaCodigo() == 501 || respuestaCodigo() == 502)) {
        mlsd_ = 0;
        conMlsd = false;
        rc = listar(QByteArray());
    }
    if (rc != CURLE_OK) {
        reportarCurl(rc, etiqueta);
        return nullptr;
    }
    if (conMlsd) mlsd_ = 1;
    const QString filtro = Trim(sFilter);
    const bool todos = filtro.isEmpty() || filtro == QLatin1String("*.*") || filtro == QLatin1String("*");
    const QRegularExpression patron(
        QRegularExpression::wildcardToRegularExpression(todos ? QStringLiteral("*") : filtro),
        QRegularExpression::CaseInsensitiveOption);
    for (const QByteArray& crudo : datos.split('\n')) {
        const QString linea = NombreDeBytes(crudo);  // names keep the server's bytes
        if (Trim(linea).isEmpty()) continue;
        EntradaListado e;
        const bool ok = conMlsd ? LeerLineaMLSD(linea, e) : LeerLineaLIST(linea, e);
        if (!ok) continue;
        if (!todos && !patron.match(NombreVisible(e.nombre)).hasMatch()) continue;
        dir_.Add(e.atributos, e.modificado, e.modificado, e.modificado, e.tamano, e.nombre);
    }
    return dir_.Count() > 0 ? &dir_ : nullptr;
}

void cFTP::conProgresoDe(Peticion& p, int64_t total, int64_t adelanto) {
    // The progress bar of the window in use and the event when bytes moved; a yield each time.
    auto barra = [] { return gFTPEnNotificacion ? Notificacion().pb : VentanaMsg().pb; };
    p.total = total;
    int64_t anterior = 0;
    p.progreso = [this, total, adelanto, barra, anterior](int64_t n) mutable {
        if (n != anterior) {
            anterior = n;
            PonerValor(barra(), n + adelanto);
            emit FileTransferProgress(n + adelanto, total);
        }
        QCoreApplication::processEvents();
    };
    PonerMaximo(barra(), total);
    PonerValor(barra(), 0);
}

bool cFTP::subir(const QString& local, const QString& remoto, bool conProgreso, const QString& etiqueta) {
    if (!conectadoOError(etiqueta)) return false;
    QFile origen(local);
    if (!origen.open(QIODevice::ReadOnly)) {
        ReportFTPError(kErrFileNotFound, etiqueta,
                       QStringLiteral("No se puede abrir el archivo local %1: %2").arg(local, origen.errorString()));
        return false;
    }
    const QString destino = RutaAbsoluta(remoto);
    // An upload that replaces nothing goes up under a name of its own and
    // takes a free name afterwards.
    const QString parcial =
        destino + (sinReemplazar_ ? u'.' + QString::number(QRandomGenerator::system()->generate(), 16) : QString()) +
        QLatin1String(kSufijoParcial);
    if (contieneSaltos(destino) || destino == QLatin1String("/")) {
        ReportFTPError(CURLE_URL_MALFORMAT, etiqueta, QStringLiteral("Nombre remoto no válido."));
        return false;
    }
    const int64_t total = origen.size();
    Guardia g(*this);
    Peticion p;
    p.ruta = parcial;
    p.texto = ascii_;
    p.origen = &origen;
    p.tamanoSubida = total;
    if (!sinReemplazar_) p.postquote = {QStringLiteral("RNFR ") + parcial, QStringLiteral("RNTO ") + destino};
    if (conProgreso) conProgresoDe(p, total, 0);
    int rc = ejecutar(p);
    if (rc == CURLE_QUOTE_ERROR && p.movidos == total) {
        // Uploaded, but the server would not put it over the old file.
        Peticion r;
        r.nobody = true;
        r.quote = {QStringLiteral("DELE ") + destino, QStringLiteral("RNFR ") + parcial,
                   QStringLiteral("RNTO ") + destino};
        rc = ejecutar(r);
    }
    // No half-written file stays on the server.
    const auto borrarParcial = [&] {
        const QString error = lastError_;
        Peticion borrar;
        borrar.nobody = true;
        borrar.quote = {QStringLiteral("DELE ") + parcial};
        ejecutar(borrar);
        lastError_ = error;
    };
    if (rc != CURLE_OK) {
        reportarCurl(rc, etiqueta);
        borrarParcial();
        return false;
    }
    QString escrito = destino;
    if (sinReemplazar_ && !ponerEnNombreLibre(parcial, destino, escrito, etiqueta)) {
        borrarParcial();
        return false;
    }
    ultimoSubido_ = escrito.section(u'/', -1);
    if (conProgreso) emit FileTransferProgress(p.movidos, p.movidos);
    return true;
}

bool cFTP::ponerEnNombreLibre(const QString& parcial, const QString& destino, QString& escrito,
                              const QString& etiqueta) {
    const auto pedir = [this](const QStringList& comandos) {
        Peticion p;
        p.nobody = true;
        p.quote = comandos;
        return ejecutar(p);
    };
    // The server refused the command with a reply that says no cause of its
    // own (not a lost connection, a time-out, a reply that asks to try later
    // or one that says the disk or the quota is full): the account may not do
    // it, or, for "550" to a folder made, the name is taken.
    const auto rechazado = [this](int codigo) {
        return codigo == CURLE_QUOTE_ERROR && respuestaCodigo() >= 500 && respuestaCodigo() <= 599 &&
               ExplicarFalloTransferencia(codigo, {}, lastReply_, QString()).fallo == FalloTransferencia::Rechazado;
    };
    const auto tomado = [&](int codigo) { return rechazado(codigo) && respuestaCodigo() == 550; };
    // A failure is told as the request that met it saw it, also after the
    // commands that clean up behind it. `falta`: what the server would not
    // let the account do, and the right the upload needs for it.
    struct Derecho {
        const char* accion;
        const char* permiso;
    };
    static constexpr const char* kPermisoCarpetas =
        "crear y borrar carpetas (con ellas reserva el nombre del documento sin reemplazar otro archivo)";
    static constexpr Derecho kCrearCarpeta{"crear una carpeta", kPermisoCarpetas};
    static constexpr Derecho kBorrarCarpeta{"borrar una carpeta", kPermisoCarpetas};
    static constexpr Derecho kRenombrar{
        "renombrar la copia subida",
        "renombrar archivos (el documento sube con un nombre provisional y toma el suyo al renombrarlo)"};
    struct Falla {
        int codigo = CURLE_OK;
        QString respuesta;
        QByteArray detalle;
        const Derecho* falta = nullptr;
    };
    const auto anotar = [this, &rechazado](int codigo, const Derecho* falta = nullptr) {
        return Falla{codigo, lastReply_, QByteArray(errbuf_), rechazado(codigo) ? falta : nullptr};
    };
    const auto contar = [&](const Falla& f) {
        lastReply_ = f.respuesta;
        qstrncpy(errbuf_, f.detalle.constData(), sizeof errbuf_);
        reportarCurl(f.codigo, etiqueta);
        if (f.falta)
            motivo_.motivo = sinClave(
                QStringLiteral("El servidor FTP %1:%2 no dejó %3: la cuenta de subida necesita "
                               "permiso para %4. Respuesta del servidor: %5")
                    .arg(servidor_)
                    .arg(puerto_)
                    .arg(QLatin1String(f.falta->accion), QLatin1String(f.falta->permiso), f.respuesta.trimmed()));
        return false;
    };
    // Whether the account may make and remove folders here, found out only
    // when a claim was refused: a folder of a name of its own, made and
    // removed. Until then a refused claim can't say whether another upload
    // holds it or the account lacks the right.
    bool puedeCarpetas = false;
    const auto probarCarpetas = [&](Falla& f) {
        const QString prueba =
            destino + u'.' + QString::number(QRandomGenerator::system()->generate(), 16) + QLatin1String(kSufijoPrueba);
        int codigo = pedir({QStringLiteral("MKD ") + prueba});
        if (codigo != CURLE_OK) {
            f = anotar(codigo, &kCrearCarpeta);
            return false;
        }
        codigo = pedir({QStringLiteral("RMD ") + prueba});
        if (codigo != CURLE_OK) {
            f = anotar(codigo, &kBorrarCarpeta);
            return false;
        }
        puedeCarpetas = true;
        return true;
    };
    for (int n = 1; n <= kMaxNombres; ++n) {
        const QString candidato = n == 1 ? destino : ConNumero(destino, n);
        const QString reserva = candidato + QLatin1String(kSufijoReserva);
        // The claim: MKD fails when anything of that name exists.
        int codigo = pedir({QStringLiteral("MKD ") + reserva});
        if (codigo != CURLE_OK) {
            if (!tomado(codigo)) return contar(anotar(codigo));
            Falla f;
            if (!puedeCarpetas && !probarCarpetas(f)) return contar(f);
            continue;  // another upload's claim, held now or let go since
        }
        // The name is free when a folder of that name can be made: anything
        // of that name refuses it. Only a free name is renamed to.
        bool ocupado = false;
        Falla falla;
        codigo = pedir({QStringLiteral("MKD ") + candidato});
        if (tomado(codigo)) {
            ocupado = true;
        } else if (codigo != CURLE_OK) {
            falla = anotar(codigo);
        } else if ((codigo = pedir({QStringLiteral("RMD ") + candidato})) != CURLE_OK) {
            falla = anotar(codigo, &kBorrarCarpeta);
        } else if ((codigo = pedir({QStringLiteral("RNFR ") + parcial, QStringLiteral("RNTO ") + candidato})) !=
                   CURLE_OK) {
            falla = anotar(codigo, &kRenombrar);
        }
        // The claim ends. One that stays keeps its name taken, as one of an
        // upload that broke off: once the file has its name that is all it
        // does.
        codigo = pedir({QStringLiteral("RMD ") + reserva});
        if (falla.codigo != CURLE_OK) return contar(falla);
        if (!ocupado) {
            escrito = candidato;
            return true;
        }
        if (codigo != CURLE_OK) return contar(anotar(codigo, &kBorrarCarpeta));
    }
    ReportFTPError(CURLE_REMOTE_FILE_EXISTS, etiqueta,
                   QStringLiteral("No queda un nombre libre para %1 en el servidor.").arg(NombreVisible(destino)));
    return false;
}

bool cFTP::bajar(const QString& local, const QString& remoto, bool conProgreso, int64_t total,
                 const QString& etiqueta) {
    // Written beside the target under a temporary name and put in its place
    // only when complete: no half-written local file, an old one kept on failure.
    const QFileInfo fi(local);
    QTemporaryFile destino(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".XXXXXX"));
    if (fi.isDir() || !destino.open()) {
        ReportFTPError(
            kErrPathNotFound, etiqueta,
            QStringLiteral("No se puede escribir el archivo local %1: %2").arg(local, destino.errorString()));
        return false;
    }
    Guardia g(*this);
    Peticion p;
    p.ruta = RutaAbsoluta(remoto);
    p.texto = ascii_;
    p.escribir = [&destino](const char* b, size_t n) { return destino.write(b, qint64(n)) == qint64(n); };
    // The download's counts run one ahead of the bytes received, as the window expects.
    if (conProgreso) conProgresoDe(p, total, 1);
    const int rc = ejecutar(p);
    if (rc != CURLE_OK) {
        reportarCurl(rc, etiqueta);
        return false;  // the temporary file goes with `destino`
    }
    const QFile::Permissions permisos = fi.exists() ? QFile::permissions(local)
                                                    : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                          QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;
    const bool escrito = destino.flush() && destino.setPermissions(permisos);
    const QString temporal = destino.fileName();
    destino.close();
    if (!escrito || std::rename(QFile::encodeName(temporal).constData(), QFile::encodeName(local).constData()) != 0) {
        ReportFTPError(kErrPathNotFound, etiqueta,
                       QStringLiteral("No se puede escribir el archivo local %1").arg(local));
        return false;
    }
    destino.setAutoRemove(false);
    if (conProgreso) emit FileTransferProgress(p.movidos + 1, p.movidos + 1);
    return true;
}

bool cFTP::SimpleFTPPutFile(const QString& sLocal, const QString& sRemote) {
    return subir(sLocal, sRemote, false, QStringLiteral("SimpleFtpPutFile"));
}

bool cFTP::SimpleFTPGetFile(const QString& sLocal, const QString& sRemote) {
    if (!conectadoOError(QStringLiteral("SimpleFtpGetFile"))) return false;
    return bajar(sLocal, sRemote, false, -1, QStringLiteral("SimpleFtpGetFile"));
}

bool cFTP::FTPUploadFile(QString& sLocal, QString& sRemote) {
    sLocal = Trim(sLocal);
    sRemote = Trim(sRemote);
    if (sLocal.isEmpty() || sRemote.isEmpty()) return false;
    return subir(sLocal, sRemote, true, QStringLiteral("FtpOpenFile:PutFile"));
}

bool cFTP::FTPDownloadFile(QString& sLocal, QString& sRemote) {
    sLocal = Trim(sLocal);
    sRemote = Trim(sRemote);
    if (sLocal.isEmpty() || sRemote.isEmpty()) return false;
    const QString etiqueta = QStringLiteral("FtpOpenFile:GetFile");
    // An empty file downloads as an empty file; a missing one says so (a
    // failed lookup has told its own reason).
    const int64_t tam = GetFTPFileSize(sRemote);
    if (tam == -1)
        ReportFTPError(CURLE_REMOTE_FILE_NOT_FOUND, etiqueta,
                       QStringLiteral("El archivo %1 no existe en el servidor (pudo ser borrado o renombrado).")
                           .arg(NombreVisible(sRemote)));
    if (tam < 0) return false;
    return bajar(sLocal, sRemote, true, tam, etiqueta);
}

}  // namespace kv::ftp
