#include "paginacodigos.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace kv {

namespace {
QByteArray nombre(const QString& pagina) {
    QByteArray n = pagina.trimmed().toLatin1();
    if (n.isEmpty() || !QStringEncoder(n.constData()).isValid()) n = kPaginaWindows;
    return n;
}
}  // namespace

bool PaginaCodigosValida(const QString& pagina) {
    QByteArray n = pagina.trimmed().toLatin1();
    return !n.isEmpty() && QStringEncoder(n.constData()).isValid();
}

QByteArray ACodigos(const QString& texto, const QString& pagina) {
    QByteArray n = nombre(pagina);
    QByteArray out;
    out.reserve(texto.size());
    // One character at a time, so that a missing one becomes a plain "?"
    // instead of the converter's own substitute.
    QStringEncoder enc(n.constData());
    for (qsizetype i = 0; i < texto.size();) {
        qsizetype largo = (texto[i].isHighSurrogate() && i + 1 < texto.size()) ? 2 : 1;
        QByteArray b = enc(QStringView(texto).mid(i, largo));
        if (enc.hasError() || b.size() != 1) {
            out.append('?');
            enc = QStringEncoder(n.constData());  // the error stays with the converter
        } else {
            out.append(b);
        }
        i += largo;
    }
    return out;
}

QString DeCodigos(const QByteArray& bytes, const QString& pagina) {
    QStringDecoder dec(nombre(pagina).constData());
    return dec(bytes);
}

}  // namespace kv
