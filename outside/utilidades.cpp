#include "utilidades.h"

#include "conexion.h"
#include "dialogos.h"
#include "seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

// ------------------------------------------------------------ cipher

namespace {
const QByteArray kPrefijo = QByteArrayLiteral("kv1:");

QString archivoClave() {
    if (!qEnvironmentVariableIsEmpty("KV_KEY_FILE")) return qEnvironmentVariable("KV_KEY_FILE");
    return QDir::homePath() + QStringLiteral("/.config/kestrova/clave.key");
}

// The fault of a key file that exists but can't be used. The file is never
// replaced: the values enciphered with it would be lost for good.
VbError claveInutilizable(const QString& path, const QString& motivo) {
    return VbError(kErrClaveCifrado,
                   QStringLiteral("No se puede usar la clave de cifrado %1: %2. Los valores cifrados con ella no se pueden "
                                  "leer ni se guardan otros; el archivo no se reemplazó: restáurelo desde una copia.")
                       .arg(QDir::toNativeSeparators(path), motivo),
                   QStringLiteral("ClsUtilidades"));
}

// Reads an existing key file; nothing when there is none.
std::optional<QByteArray> leerClave(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (errno == ENOENT) return std::nullopt;
        throw claveInutilizable(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw claveInutilizable(path, f.errorString());
    const QByteArray texto = f.readAll().trimmed();
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    if (!hex.match(QString::fromLatin1(texto)).hasMatch())
        throw claveInutilizable(path, QStringLiteral("el archivo está dañado"));
    return QByteArray::fromHex(texto);
}

// The key: 32 random bytes in a file readable only by its user, made on
// first use. An existing file is never overwritten.
QByteArray clave() {
    const QString path = archivoClave();
    if (std::optional<QByteArray> k = leerClave(path)) return *k;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray k(32, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(k.data()), k.size()) != 1)
        throw VbError(5, QStringLiteral("No se pudo generar la clave de cifrado"));
    // Written whole under a temporary name, then linked under its own name
    // only if no file took it meanwhile.
    QByteArray temporal = QFile::encodeName(path + QStringLiteral(".nueva-XXXXXX"));
    const int fd = ::mkstemp(temporal.data());
    if (fd < 0) throw VbError(75, QStringLiteral("No se pudo guardar la clave de cifrado"));
    const QByteArray texto = k.toHex();
    const bool escrito = ::fchmod(fd, 0600) == 0 && ::write(fd, texto.constData(), size_t(texto.size())) == texto.size() &&
                         ::fsync(fd) == 0;
    ::close(fd);
    const bool enlazado = escrito && ::link(temporal.constData(), QFile::encodeName(path).constData()) == 0;
    const int error = errno;
    ::unlink(temporal.constData());
    if (enlazado) return k;
    if (escrito && error == EEXIST) {
        if (std::optional<QByteArray> otra = leerClave(path)) return *otra;  // made by another program meanwhile
    }
    throw VbError(75, QStringLiteral("No se pudo guardar la clave de cifrado"));
}

// Tells the operator once per run that a key can't be used (reading a value
// has no error of its own to give).
void avisarClave(const VbError& e) {
    static QStringList avisados;
    if (avisados.contains(e.description())) return;
    avisados << e.description();
    ui::MsgBox(e.description(), ui::vbCritical, QStringLiteral("Aviso al Operador"));
}
}  // namespace

QString Cifrar(const QString& texto) {
    QByteArray k = clave();
    QByteArray plain = texto.toUtf8();
    QByteArray iv(12, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), iv.size());
    QByteArray out(plain.size() + 16, '\0');
    QByteArray tag(16, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0, total = 0;
    bool ok = EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(k.constData()),
                                 reinterpret_cast<const unsigned char*>(iv.constData())) == 1 &&
              EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                                reinterpret_cast<const unsigned char*>(plain.constData()), plain.size()) == 1;
    total = len;
    ok = ok && EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + total, &len) == 1;
    total += len;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, tag.data()) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) throw VbError(5, QStringLiteral("No se pudo cifrar el valor"));
    out.resize(total);
    return QString::fromLatin1(kPrefijo + (iv + out + tag).toBase64());
}

QString Descifrar(const QString& cifrado) {
    QByteArray c = cifrado.trimmed().toLatin1();
    if (!c.startsWith(kPrefijo)) return QString();
    QByteArray raw = QByteArray::fromBase64(c.mid(kPrefijo.size()));
    if (raw.size() < 28) return QString();
    QByteArray k;
    try {
        k = clave();
    } catch (const VbError& e) {
        // The value stays as stored; the operator learns why it can't be read.
        if (e.number() == kErrClaveCifrado) avisarClave(e);
        return QString();
    }
    QByteArray iv = raw.left(12), tag = raw.right(16), data = raw.mid(12, raw.size() - 28);
    QByteArray out(data.size() + 16, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0, total = 0;
    bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(k.constData()),
                                 reinterpret_cast<const unsigned char*>(iv.constData())) == 1 &&
              EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                                reinterpret_cast<const unsigned char*>(data.constData()), data.size()) == 1;
    total = len;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag.data()) == 1;
    ok = ok && EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + total, &len) == 1;
    total += len;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) return QString();
    out.resize(total);
    return QString::fromUtf8(out);
}

// ------------------------------------------------------------ files

QString BuscarArchivoSinMayusculas(const QString& rutaDada) {
    QString ruta = rutaDada;
    ruta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (ruta.isEmpty()) return QString();
    if (QFileInfo::exists(ruta)) return ruta;
    QStringList parts = ruta.split(QLatin1Char('/'));
    QString cur = ruta.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QStringLiteral(".");
    for (int i = 0; i < parts.size(); ++i) {
        const QString& p = parts[i];
        if (p.isEmpty()) continue;
        QDir dir(cur);
        QString next = dir.filePath(p);
        if (!QFileInfo::exists(next)) {
            bool found = false;
            const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            for (const QString& e : entries)
                if (e.compare(p, Qt::CaseInsensitive) == 0) { next = dir.filePath(e); found = true; break; }
            if (!found) return QString();
        }
        cur = next;
    }
    return ruta.startsWith(QLatin1String("./")) || QFileInfo(ruta).isAbsolute() ? cur : QDir::cleanPath(cur);
}

// ------------------------------------------------------------ ClsUtilidades

QString ClsUtilidades::NormalizarCarpeta(const QString& carpeta) const {
    QString c = carpeta;
    c.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!c.endsWith(QLatin1Char('/'))) c += QLatin1Char('/');
    return c;
}

double ClsUtilidades::ValorNumerico(const QString& texto) const { return CDbl(texto); }

long ClsUtilidades::ValorEntero(const QString& texto) const { return CLng(std::trunc(Val(texto))); }

QString ClsUtilidades::AlinearIzquierda(const QString& texto, int ancho) const {
    return texto.left(ancho).leftJustified(ancho, QLatin1Char(' '));
}

QString ClsUtilidades::CompletarAncho(const QString& texto, int ancho) const {
    if (ancho < 0) return texto.trimmed();
    return texto.trimmed().left(ancho).rightJustified(ancho, QLatin1Char(' '));
}

QString ClsUtilidades::QuitarCaracter(const QString& texto, const QString& c1, const QString& c2) const {
    QString t = texto;
    if (!c1.isEmpty()) t.remove(c1);
    if (!c2.isEmpty()) t.remove(c2);
    return t;
}

QString ClsUtilidades::Reemplazar(const QString& texto, const QString& buscar, const QString& reemplazo) const {
    if (buscar.isEmpty()) return texto;
    QString t = texto;
    return t.replace(buscar, reemplazo);
}

int ClsUtilidades::ContarPalabras(const QString& texto) const {
    return int(texto.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
}

void ClsUtilidades::SeleccionarFecha(QString& fecha, QWidget* padre) const {
    DlgFecha dlg(ParseShortDate(fecha), padre);
    if (ui::ExecDialog(dlg) == QDialog::Accepted) fecha = ShortDate(dlg.fecha());
    else fecha.clear();
}

int ClsUtilidades::MostrarError(const VbError& e, const QString& rutina) const {
    return objUtilidadesMostrarError(e, rutina);
}

QString ClsUtilidades::LimpiarTexto(const QString& texto) const {
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        const ushort u = c.unicode();
        if ((u < 32 && u != 9 && u != 10 && u != 13) || u == 127) continue;
        r += c;
    }
    return Trim(r);
}

void ClsUtilidades::PrepararFormulario(QWidget* form, int) const {
    // Nothing to prepare beyond what the window sets itself.
    Q_UNUSED(form);
}
void ClsUtilidades::AbrirFormulario(QWidget* form, const QString&) const { Q_UNUSED(form); }
void ClsUtilidades::CerrarFormulario(QWidget* form, const QString&) const { Q_UNUSED(form); }

// ------------------------------------------------------------ ClsEquipo

QString ClsEquipo::NombreEquipo() const {
    if (!qEnvironmentVariableIsEmpty("KV_EQUIPO")) return qEnvironmentVariable("KV_EQUIPO");
    char buf[256] = {0};
    if (gethostname(buf, sizeof buf - 1) != 0) return QStringLiteral("EQUIPO");
    return QString::fromLocal8Bit(buf).section(QLatin1Char('.'), 0, 0);
}

QString ClsEquipo::NombreUsuario() const {
    if (!qEnvironmentVariableIsEmpty("KV_USUARIO")) return qEnvironmentVariable("KV_USUARIO");
    QString u = qEnvironmentVariable("USER");
    if (u.isEmpty()) u = qEnvironmentVariable("LOGNAME");
    return u;
}

// A folder of this user's own under the system's temporary folder, that no
// other local user can read (mode 0700). When that name is taken by someone
// else, a fresh private folder is made for the run instead.
QString ClsEquipo::CarpetaTemporal() const {
    QString base = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (base.isEmpty()) base = QStringLiteral("/tmp");
    const QString privada = base + QStringLiteral("/kestrova-") + QString::number(::getuid());
    const QByteArray ruta = QFile::encodeName(privada);
    ::mkdir(ruta.constData(), 0700);
    struct stat st {};
    if (::lstat(ruta.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) {
        if ((st.st_mode & 077) != 0) ::chmod(ruta.constData(), 0700);
        return privada;
    }
    static QString propia;
    if (propia.isEmpty() || !QFileInfo(propia).isDir()) {
        QByteArray plantilla = QFile::encodeName(privada + QStringLiteral("-XXXXXX"));
        propia = ::mkdtemp(plantilla.data()) ? QFile::decodeName(plantilla) : QString();
    }
    return propia;
}

long ClsEquipo::AbrirArchivo(const QString& archivo) const { return ui::OpenWithDesktop(archivo) ? 33 : 2; }

// ------------------------------------------------------------ ClsIni

QString ClsIni::Resolver(const QString& archivo) {
    QString a = archivo;
    a.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!a.contains(QLatin1Char('/'))) a = CarpetaPrograma() + a;
    return BuscarArchivoSinMayusculas(a);
}

QString ClsIni::LeerValor(const QString& archivo, const QString& seccion, const QString& clave,
                          const QString& porDefecto) const {
    QString path = Resolver(archivo);
    if (path.isEmpty()) return porDefecto;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return porDefecto;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    bool inSection = false;
    while (!in.atEnd()) {
        QString line = in.readLine();
        QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';'))) continue;
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            // "|" and blanks inside section names are literal.
            inSection = t.mid(1, t.size() - 2).compare(seccion, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection) continue;
        int eq = t.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        if (t.left(eq).trimmed().compare(clave.trimmed(), Qt::CaseInsensitive) == 0) return t.mid(eq + 1).trimmed();
    }
    return porDefecto;
}

bool ClsIni::EscribirValor(const QString& archivo, const QString& seccion, const QString& clave,
                           const QString& valor) const {
    QString path = Resolver(archivo);
    if (path.isEmpty()) {
        path = archivo;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!path.contains(QLatin1Char('/'))) path = CarpetaPrograma() + path;
    }
    QStringList lines;
    {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            QTextStream in(&f);
            while (!in.atEnd()) lines << in.readLine();
        }
    }
    int secStart = -1, insertAt = -1;
    for (int i = 0; i < lines.size(); ++i) {
        QString t = lines[i].trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            if (secStart >= 0) { insertAt = i; break; }
            if (t.mid(1, t.size() - 2).compare(seccion, Qt::CaseInsensitive) == 0) secStart = i;
            continue;
        }
        if (secStart >= 0) {
            int eq = t.indexOf(QLatin1Char('='));
            if (eq > 0 && t.left(eq).trimmed().compare(clave, Qt::CaseInsensitive) == 0) {
                lines[i] = clave + QLatin1Char('=') + valor;
                secStart = -2;
                break;
            }
        }
    }
    if (secStart == -1) {
        lines << QLatin1Char('[') + seccion + QLatin1Char(']') << clave + QLatin1Char('=') + valor;
    } else if (secStart >= 0) {
        if (insertAt < 0) insertAt = lines.size();
        lines.insert(insertAt, clave + QLatin1Char('=') + valor);
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    return out.commit();
}

ClsUtilidades& objUtilidades() {
    static ClsUtilidades u;
    return u;
}
ClsEquipo& objEquipo() {
    static ClsEquipo e;
    return e;
}
ClsIni& objIni() {
    static ClsIni i;
    return i;
}

}  // namespace kv
