#include "cifrado.h"

#include "outside/vb/seams.h"
#include "outside/vb/vb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {
const QByteArray kPrefijo = QByteArrayLiteral("kv1:");

QString archivoClave() {
    if (!qEnvironmentVariableIsEmpty("KV_KEY_FILE")) return qEnvironmentVariable("KV_KEY_FILE");
    return QDir::homePath() + QStringLiteral("/.config/kestrova/clave.key");
}

// The fault of a key file that exists but can't be used. The file is never
// replaced: the values enciphered with it would be lost for good.
VbError claveInutilizable(const QString& path, const QString& motivo) {
    return VbError(
        kErrClaveCifrado,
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
    const bool escrito = ::fchmod(fd, 0600) == 0 &&
                         ::write(fd, texto.constData(), size_t(texto.size())) == texto.size() && ::fsync(fd) == 0;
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

}  // namespace kv
