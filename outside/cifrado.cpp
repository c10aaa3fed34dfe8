#include "cifrado.h"

#include "outside/vb/vb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>

namespace kv {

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
    } catch (const VbError&) { return QString(); }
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
