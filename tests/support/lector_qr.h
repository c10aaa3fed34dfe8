// QR pictures read back with zbarimg (package zbar-tools), as a phone
// would read them, and the tax agency's payload taken out of the text.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kvtest {

// The text of the one QR code of a picture file; empty when none is read.
inline QString LeerQr(const QString& archivo) {
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), archivo});
    if (!p.waitForFinished(60000)) return QStringLiteral("<zbarimg no terminó>");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The same for the bytes of a picture.
inline QString LeerQrDeImagen(const QByteArray& png) {
    QTemporaryDir dir;
    const QString archivo = dir.filePath(QStringLiteral("qr.png"));
    QFile f(archivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(png) != png.size()) return QString();
    f.close();
    return LeerQr(archivo);
}

// The JSON text of the agency's payload ("https://www.afip.gob.ar/fe/qr/?p="
// and the JSON in base64), checked to be one JSON object; empty (and a
// failure) when the text is no such payload.
inline QString JsonDeQrAfip(const QString& texto) {
    const QString prefijo = QStringLiteral("https://www.afip.gob.ar/fe/qr/?p=");
    EXPECT_TRUE(texto.startsWith(prefijo)) << texto.toStdString();
    if (!texto.startsWith(prefijo)) return QString();
    const QByteArray json =
        QByteArray::fromBase64(texto.mid(prefijo.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    EXPECT_TRUE(doc.isObject()) << error.errorString().toStdString() << ": " << json.toStdString();
    return QString::fromUtf8(json);
}

}  // namespace kvtest
