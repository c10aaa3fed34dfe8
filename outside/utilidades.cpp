#include "utilidades.h"

#include "conexion.h"
#include "dialogos.h"
#include "seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>
#include <openssl/evp.h>
#include <openssl/rand.h>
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

// The key: 32 random bytes in a file readable only by its user.
QByteArray clave() {
    QString path = archivoClave();
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        QByteArray k = QByteArray::fromHex(f.readAll().trimmed());
        if (k.size() == 32) return k;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray k(32, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(k.data()), k.size()) != 1)
        throw VbError(5, QStringLiteral("No se pudo generar la clave de cifrado"));
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) throw VbError(75, QStringLiteral("No se pudo guardar la clave de cifrado"));
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(k.toHex());
    if (!out.commit()) throw VbError(75, QStringLiteral("No se pudo guardar la clave de cifrado"));
    ::chmod(QFile::encodeName(path).constData(), 0600);
    return k;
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
    } catch (const VbError&) {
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
