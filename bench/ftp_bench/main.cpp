// Uploads and downloads a 100 MB file on a loopback FTP server through cFTP
// and through the curl command-line tool, and prints the times and
// "ratio: X" (ours / curl, the worse direction).
#include "ftp/cftp.h"
#include "ftp/notificacion.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using kv::ftp::cFTP;

namespace {

const char* const kUsuario = "bench";
const char* const kClave = "bench-clave";
constexpr qint64 kTamano = 100LL * 1024 * 1024;
constexpr int kVueltas = 2;

double curl(const QStringList& args) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral("curl"), args);
    if (!p.waitForFinished(300000) || p.exitCode() != 0) {
        std::fprintf(stderr, "curl failed: %s\n", p.readAllStandardError().constData());
        std::exit(1);
    }
    return t.elapsed() / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home, local;
    QProcess srv;
    srv.start(QStringLiteral("/usr/bin/python3"),
              {QStringLiteral(KV_SOURCE_DIR "/tests/support/ftp_server.py"), home.path(), QLatin1String(kUsuario),
               QLatin1String(kClave)});
    QByteArray linea;
    while (!linea.contains('\n') && srv.waitForReadyRead(10000)) linea += srv.readAllStandardOutput();
    const QString puerto = QString::fromLatin1(linea.mid(5).trimmed());
    if (!linea.startsWith("PORT ")) {
        std::fprintf(stderr, "the FTP server did not start\n");
        return 1;
    }
    const QString origen = local.path() + QStringLiteral("/origen.bin");
    {
        QFile f(origen);
        f.open(QIODevice::WriteOnly);
        QByteArray bloque(1024 * 1024, '\0');
        for (int i = 0; i < bloque.size(); ++i) bloque[i] = char((i * 131) >> 3);
        for (qint64 n = 0; n < kTamano; n += bloque.size()) f.write(bloque);
    }
    const QString netrc = local.path() + QStringLiteral("/netrc");
    {
        QFile f(netrc);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("machine 127.0.0.1 login %1 password %2\n").arg(kUsuario, kClave).toUtf8());
    }
    const QString base = QStringLiteral("ftp://127.0.0.1:%1/").arg(puerto);

    cFTP ftp;
    ftp.SetModePassive();
    ftp.SetTransferBinary();
    if (!ftp.OpenConnection(QStringLiteral("127.0.0.1"), QLatin1String(kUsuario), QLatin1String(kClave), puerto)) {
        std::fprintf(stderr, "%s\n", qPrintable(ftp.GetLastErrorMessage()));
        return 1;
    }
    double nuestraSubida = 1e9, nuestraBajada = 1e9, curlSubida = 1e9, curlBajada = 1e9;
    for (int v = 0; v < kVueltas; ++v) {
        QElapsedTimer t;
        t.start();
        QString l = origen, r = QStringLiteral("nuestro.bin");
        if (!ftp.FTPUploadFile(l, r)) return std::fprintf(stderr, "%s\n", qPrintable(ftp.GetLastErrorMessage())), 1;
        nuestraSubida = std::min(nuestraSubida, t.elapsed() / 1000.0);
        t.restart();
        QString lb = local.path() + QStringLiteral("/nuestro.bin"), rb = QStringLiteral("nuestro.bin");
        if (!ftp.FTPDownloadFile(lb, rb)) return std::fprintf(stderr, "%s\n", qPrintable(ftp.GetLastErrorMessage())), 1;
        nuestraBajada = std::min(nuestraBajada, t.elapsed() / 1000.0);
        if (QFile(lb).size() != kTamano) return std::fprintf(stderr, "download size differs\n"), 1;

        curlSubida = std::min(curlSubida, curl({QStringLiteral("-s"), QStringLiteral("-S"), QStringLiteral("--netrc-file"),
                                                netrc, QStringLiteral("-T"), origen, base + QStringLiteral("curl.bin")}));
        curlBajada = std::min(curlBajada, curl({QStringLiteral("-s"), QStringLiteral("-S"), QStringLiteral("--netrc-file"),
                                                netrc, QStringLiteral("-o"), local.path() + QStringLiteral("/curl.bin"),
                                                base + QStringLiteral("curl.bin")}));
    }
    srv.kill();
    srv.waitForFinished();
    const double rSubida = nuestraSubida / curlSubida;
    const double rBajada = nuestraBajada / curlBajada;
    std::printf("file: %lld bytes, best of %d runs\n", kTamano, kVueltas);
    std::printf("upload   cFTP %.3f s   curl %.3f s   ratio %.2f\n", nuestraSubida, curlSubida, rSubida);
    std::printf("download cFTP %.3f s   curl %.3f s   ratio %.2f\n", nuestraBajada, curlBajada, rBajada);
    std::printf("ratio: %.2f\n", std::max(rSubida, rBajada));
    return 0;
}
