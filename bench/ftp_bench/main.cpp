// Uploads and downloads a large sparse file (default 1024 MiB) on a loopback
// FTP server through cFTP and through the curl command-line tool, the same
// work on both sides: every run logs in, moves the file and logs out (a new
// client for cFTP, a new process for curl), binary and passive on both. The
// runs of both alternate; each direction's time is the median of the runs
// (default 5). What curl spends on starting its process (the least time of
// "curl --version" over the runs) is taken off its times: cFTP starts no
// process. The last
// line is "ratio: X" (cFTP / curl, the worse direction).
// Usage: ftp_bench [MiB] [runs]
#include "ftp/cftp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using kv::ftp::cFTP;

namespace {

const char* const kUsuario = "bench";
const char* const kClave = "bench-clave";

[[noreturn]] void fallar(const QString& que) {
    std::fprintf(stderr, "%s\n", qPrintable(que));
    std::exit(1);
}

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Seconds taken by a piece of work.
double medir(const std::function<void()>& trabajo) {
    QElapsedTimer t;
    t.start();
    trabajo();
    return t.nsecsElapsed() / 1e9;
}

void curl(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("curl"), args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        fallar(QStringLiteral("curl failed: ") + QString::fromLocal8Bit(p.readAllStandardError()));
}

// Checks a moved file and removes it.
void comprobarYBorrar(const QString& archivo, qint64 tamano) {
    if (QFile(archivo).size() != tamano)
        fallar(QStringLiteral("%1: %2 bytes instead of %3").arg(archivo).arg(QFile(archivo).size()).arg(tamano));
    QFile::remove(archivo);
}

// A folder in memory when the system has one: the disk is not what is measured.
QString carpeta(const char* nombre) {
    const QString memoria = QStringLiteral("/dev/shm");
    const QString base = QFileInfo(memoria).isDir() && QFileInfo(memoria).isWritable() ? memoria : QDir::tempPath();
    return base + u'/' + QLatin1String(nombre) + QStringLiteral("-XXXXXX");
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 mib = argc > 1 ? std::max(1L, std::atol(argv[1])) : 1024;
    const int vueltas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const qint64 tamano = mib * 1024 * 1024;

    QTemporaryDir home(carpeta("ftp_bench_servidor")), local(carpeta("ftp_bench_local"));
    QProcess srv;
    srv.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KV_SOURCE_DIR "/tests/support/ftp_server.py"),
                                                   home.path(), QLatin1String(kUsuario), QLatin1String(kClave)});
    QByteArray linea;
    while (!linea.contains('\n') && srv.waitForReadyRead(10000)) linea += srv.readAllStandardOutput();
    if (!linea.startsWith("PORT ")) fallar(QStringLiteral("the FTP server did not start"));
    const QString puerto = QString::fromLatin1(linea.mid(5).trimmed());

    // The file to move: sparse, in memory where it can be.
    const QString origen = local.filePath(QStringLiteral("origen.bin"));
    for (const QString& f : {origen, home.filePath(QStringLiteral("fuente.bin"))}) {
        QFile a(f);
        if (!a.open(QIODevice::WriteOnly) || !a.resize(tamano)) fallar(QStringLiteral("can't make ") + f);
    }
    const QString netrc = local.filePath(QStringLiteral("netrc"));
    {
        QFile f(netrc);
        if (!f.open(QIODevice::WriteOnly)) fallar(QStringLiteral("can't write ") + netrc);
        f.write(QStringLiteral("machine 127.0.0.1 login %1 password %2\n").arg(kUsuario, kClave).toUtf8());
    }
    const QString base = QStringLiteral("ftp://127.0.0.1:%1/").arg(puerto);

    // cFTP: log in, move the file, log out.
    auto nuestro = [&](bool subir, const QString& archivoLocal, const QString& remoto) {
        cFTP ftp;
        ftp.SetModePassive();
        ftp.SetTransferBinary();
        if (!ftp.OpenConnection(QStringLiteral("127.0.0.1"), QLatin1String(kUsuario), QLatin1String(kClave), puerto))
            fallar(ftp.GetLastErrorMessage());
        QString l = archivoLocal, r = remoto;
        if (!(subir ? ftp.FTPUploadFile(l, r) : ftp.FTPDownloadFile(l, r))) fallar(ftp.GetLastErrorMessage());
        ftp.CloseConnection();
    };
    const QStringList cuenta = {QStringLiteral("-s"), QStringLiteral("-S"), QStringLiteral("--netrc-file"), netrc};

    std::vector<double> nuestraSubida, curlSubida, nuestraBajada, curlBajada, arranque;
    for (int v = 0; v < vueltas; ++v) {
        arranque.push_back(medir([&] { curl({QStringLiteral("--version")}); }));
        const QString subidoNuestro = home.filePath(QStringLiteral("nuestro.bin"));
        const QString subidoCurl = home.filePath(QStringLiteral("curl.bin"));
        const QString bajadoNuestro = local.filePath(QStringLiteral("nuestro.bin"));
        const QString bajadoCurl = local.filePath(QStringLiteral("curl.bin"));

        nuestraSubida.push_back(medir([&] { nuestro(true, origen, QStringLiteral("nuestro.bin")); }));
        comprobarYBorrar(subidoNuestro, tamano);
        curlSubida.push_back(medir([&] {
            curl(cuenta + QStringList{QStringLiteral("-T"), origen, base + QStringLiteral("curl.bin")});
        }));
        comprobarYBorrar(subidoCurl, tamano);
        nuestraBajada.push_back(medir([&] { nuestro(false, bajadoNuestro, QStringLiteral("fuente.bin")); }));
        comprobarYBorrar(bajadoNuestro, tamano);
        curlBajada.push_back(medir([&] {
            curl(cuenta + QStringList{QStringLiteral("-o"), bajadoCurl, base + QStringLiteral("fuente.bin")});
        }));
        comprobarYBorrar(bajadoCurl, tamano);
    }
    srv.kill();
    srv.waitForFinished();

    const double ns = mediana(nuestraSubida), nb = mediana(nuestraBajada);
    const double inicio = *std::min_element(arranque.begin(), arranque.end());
    const double cs = std::max(1e-3, mediana(curlSubida) - inicio), cb = std::max(1e-3, mediana(curlBajada) - inicio);
    std::printf("file: %lld MiB (sparse), login, transfer and logout on both sides, median of %d runs\n", mib, vueltas);
    std::printf("curl process start (curl --version): %.3f s, taken off curl's times\n", inicio);
    std::printf("upload   cFTP %.3f s   curl %.3f s   ratio %.2f\n", ns, cs, ns / cs);
    std::printf("download cFTP %.3f s   curl %.3f s   ratio %.2f\n", nb, cb, nb / cb);
    std::printf("ratio: %.2f\n", std::max(ns / cs, nb / cb));
    return 0;
}
