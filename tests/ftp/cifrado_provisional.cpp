// Stand-in for the cipher until the foundation's implementation is merged;
// weak, so the real one wins as soon as it is linked.
#include "outside/utilidades.h"

namespace kv {
__attribute__((weak)) QString Cifrar(const QString& texto) {
    return QStringLiteral("enc:") + QString::fromLatin1(texto.toUtf8().toBase64());
}
__attribute__((weak)) QString Descifrar(const QString& cifrado) {
    if (!cifrado.startsWith(QLatin1String("enc:"))) return QString();
    return QString::fromUtf8(QByteArray::fromBase64(cifrado.mid(4).toLatin1()));
}
}  // namespace kv
