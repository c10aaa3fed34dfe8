// The FTP client against a real server on loopback.
#include "ftp/cftp.h"
#include "ftp/notificacion.h"
#include "outside/vb/vb.h"
#include "servidor_ftp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kv::ftp;
using kvtest::ServidorFTP;

namespace {

// Each test gets a new server, a temporary local folder, and a client connected in binary passive
// mode. gFTPEnNotificacion is set true here, whereas the login test sets it false to check the
// interactive message window.
class ClienteFTP : public ::testing::Test {
protected:
    void SetUp() override {
        // A port of 0 or less means the test server did not start.
        ASSERT_GT(srv.Puerto(), 0);
        gFTPEnNotificacion = true;
        ASSERT_TRUE(ftp.OpenConnection(QStringLiteral("127.0.0.1"), QLatin1String(ServidorFTP::kUsuario),
                                       QLatin1String(ServidorFTP::kClave), srv.PuertoTexto()))
            << ftp.GetLastErrorMessage().toStdString();
        ftp.SetTransferBinary();
        ftp.SetModePassive();
    }
    QString Local(const QString& n) const { return local.path() + u'/' + n; }

    ServidorFTP srv;
    QTemporaryDir local;
    cFTP ftp;
};

}  // namespace

TEST_F(ClienteFTP, UploadListRenameDownloadDeleteWithProgress) {
    // 3 MiB plus 17 bytes, so the last block of the transfer is a partial one.
    const QByteArray datos = kvtest::Bytes(3 * 1024 * 1024 + 17);
    kvtest::EscribirArchivo(Local("origen.bin"), datos);
    std::vector<std::pair<qint64, qint64>> eventos;
    QObject::connect(&ftp, &cFTP::FileTransferProgress, [&](qint64 a, qint64 t) { eventos.push_back({a, t}); });

    // Spaces around both names check trimming. The remote name also holds '#', '%20' and inner
    // spaces, which must reach the server literally.
    QString l = QStringLiteral("  ") + Local("origen.bin") + u' ';
    QString r = QStringLiteral(" raro #1 %20.bin ");
    ASSERT_TRUE(ftp.FTPUploadFile(l, r)) << ftp.GetLastErrorMessage().toStdString();
    EXPECT_EQ(r, QStringLiteral("raro #1 %20.bin"));  // trimmed in place
    EXPECT_EQ(kvtest::LeerArchivo(srv.Ruta("raro #1 %20.bin")), datos);
    // At least two progress reports are expected, the last at (size, size), and every report
    // carries the full size as its total.
    ASSERT_GE(eventos.size(), 2u);
    EXPECT_EQ(eventos.back(), (std::pair<qint64, qint64>(datos.size(), datos.size())));
    for (size_t i = 0; i + 1 < eventos.size(); ++i) EXPECT_EQ(eventos[i].second, datos.size());
    // The last word is the server's to the rename that puts the file in place.
    EXPECT_EQ(ftp.GetLastServerReply().left(4), QStringLiteral("250 ")) << ftp.GetLastServerReply().toStdString();
    // No file with the partial-upload suffix may remain on the server once the rename has put the
    // upload in place.
    EXPECT_FALSE(QDir(srv.Ruta()).entryList(QDir::Files).join(u',').contains(QLatin1String(".kvparte")));

    ASSERT_NE(ftp.GetDirectoryListing(QStringLiteral("*.*")), nullptr);
    // The upper-case name still finds the entry: Item is expected to match names regardless of
    // case.
    const cDirItem& it = ftp.Directory().Item(QStringLiteral("RARO #1 %20.BIN"));
    EXPECT_EQ(it.FileSize, datos.size());
    EXPECT_FALSE(it.Directory);
    EXPECT_LE(qAbs(it.LastWriteTime.secsTo(QDateTime::currentDateTime())), 120);
    EXPECT_EQ(ftp.GetFTPFileSize(QStringLiteral("raro #1 %20.bin")), datos.size());

    ASSERT_TRUE(ftp.RenameFTPFile(QStringLiteral("raro #1 %20.bin"), QStringLiteral("nuevo.bin")));
    EXPECT_FALSE(QFileInfo::exists(srv.Ruta("raro #1 %20.bin")));

    eventos.clear();
    // The local file is longer than the download, so leftover bytes past the new end would show in
    // the comparison below.
    kvtest::EscribirArchivo(Local("bajado.bin"), QByteArray(10 * 1024 * 1024, 'x'));  // longer: must not remain
    QString lb = Local("bajado.bin");
    QString rb = QStringLiteral("nuevo.bin");
    ASSERT_TRUE(ftp.FTPDownloadFile(lb, rb)) << ftp.GetLastErrorMessage().toStdString();
    EXPECT_EQ(kvtest::LeerArchivo(Local("bajado.bin")), datos);
    ASSERT_GE(eventos.size(), 2u);
    // A finished download ends its progress at size + 1 over size + 1, while its first report
    // carries the plain size as its total.
    EXPECT_EQ(eventos.back(), (std::pair<qint64, qint64>(datos.size() + 1, datos.size() + 1)));
    EXPECT_EQ(eventos.front().second, datos.size());
    // Hidden files are counted too, so only origen.bin and bajado.bin may be there.
    EXPECT_EQ(QDir(local.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no temporary left beside it

    ASSERT_TRUE(ftp.DeleteFTPFile(QStringLiteral("nuevo.bin")));
    EXPECT_EQ(ftp.GetFTPFileSize(QStringLiteral("nuevo.bin")), -1);
    EXPECT_EQ(ftp.GetDirectoryListing(), nullptr);  // empty folder: no list, no error text
    EXPECT_EQ(ftp.Directory().Count(), 0);
}

TEST_F(ClienteFTP, SimpleTransfersActiveModeAndAscii) {
    kvtest::EscribirArchivo(Local("t.txt"), "uno\ndos\n");
    // The mode change is followed by a new OpenConnection, so active mode is in use for the
    // transfers below.
    ftp.SetModeActive();
    ASSERT_TRUE(ftp.OpenConnection(QStringLiteral("127.0.0.1"), QLatin1String(ServidorFTP::kUsuario),
                                   QLatin1String(ServidorFTP::kClave), srv.PuertoTexto()));
    ASSERT_TRUE(ftp.SimpleFTPPutFile(Local("t.txt"), QStringLiteral("t.txt")))
        << ftp.GetLastErrorMessage().toStdString();
    ASSERT_TRUE(ftp.SimpleFTPGetFile(Local("b.txt"), QStringLiteral("t.txt")));
    EXPECT_EQ(kvtest::LeerArchivo(Local("b.txt")), QByteArray("uno\ndos\n"));
    ftp.SetTransferASCII();
    // An ASCII-mode download of LF-only text must come back byte for byte.
    ASSERT_TRUE(ftp.SimpleFTPGetFile(Local("a.txt"), QStringLiteral("t.txt")));
    EXPECT_EQ(kvtest::LeerArchivo(Local("a.txt")), QByteArray("uno\ndos\n"));
}

TEST_F(ClienteFTP, DirectoriesAndTheCurrentDirectory) {
    // Empty segments are dropped and " b" is trimmed to "b"; the client is left in the deepest
    // folder.
    ftp.FtpCreaArbolDirectorios(QStringLiteral("//a// b/"));
    EXPECT_EQ(ftp.GetFTPDirectory(), QStringLiteral("/a/b"));
    EXPECT_TRUE(QFileInfo(srv.Ruta("a/b")).isDir());
    ftp.FtpCreaArbolDirectorios(QStringLiteral("/a/b"));  // again: only walks
    EXPECT_EQ(ftp.GetFTPDirectory(), QStringLiteral("/a/b"));
    ASSERT_TRUE(ftp.CreateFTPDirectory(QStringLiteral("c d")));
    EXPECT_TRUE(QFileInfo(srv.Ruta("a/b/c d")).isDir());
    ASSERT_TRUE(ftp.SetFTPDirectory(QStringLiteral("c d")));
    EXPECT_EQ(ftp.GetFTPDirectory(), QStringLiteral("/a/b/c d"));
    // From /a/b/c d, "../.." climbs two levels to /a.
    ASSERT_TRUE(ftp.SetFTPDirectory(QStringLiteral("../..")));
    EXPECT_EQ(ftp.GetFTPDirectory(), QStringLiteral("/a"));
    ASSERT_NE(ftp.GetDirectoryListing(), nullptr);
    EXPECT_TRUE(ftp.Directory().Item(QStringLiteral("b")).Directory);

    // A failed change of folder leaves the current folder as it was and keeps the server's 550
    // reply as the error.
    EXPECT_FALSE(ftp.SetFTPDirectory(QStringLiteral("/no/existe")));
    EXPECT_EQ(ftp.GetFTPDirectory(), QStringLiteral("/a"));
    EXPECT_TRUE(ftp.GetLastErrorMessage().startsWith(QLatin1String("550"))) << ftp.GetLastErrorMessage().toStdString();
    EXPECT_FALSE(ftp.CreateFTPDirectory(QStringLiteral("b")));  // exists
    EXPECT_FALSE(ftp.RemoveFTPDirectory(QStringLiteral("b")));  // not empty
    ASSERT_TRUE(ftp.RemoveFTPDirectory(QStringLiteral("/a/b/c d")));
    EXPECT_FALSE(QFileInfo::exists(srv.Ruta("a/b/c d")));
}

TEST_F(ClienteFTP, MissingFilesAndEmptyArguments) {
    QString l = QStringLiteral("   ");
    QString r = QStringLiteral("x");
    // Blank arguments fail before any command is sent, so the last error text must stay as it was.
    const QString antes = ftp.GetLastErrorMessage();
    EXPECT_FALSE(ftp.FTPUploadFile(l, r));
    EXPECT_FALSE(ftp.FTPDownloadFile(r, l));
    EXPECT_EQ(ftp.GetLastErrorMessage(), antes);

    // A missing remote file: nothing written locally, an existing file kept.
    kvtest::EscribirArchivo(Local("quedo.txt"), "previo");
    QString ll = Local("quedo.txt");
    QString rr = QStringLiteral("no-hay.txt");
    // -1 is the size reported for a remote file that does not exist.
    EXPECT_EQ(ftp.GetFTPFileSize(rr), -1);
    EXPECT_FALSE(ftp.FTPDownloadFile(ll, rr));
    EXPECT_EQ(kvtest::LeerArchivo(Local("quedo.txt")), QByteArray("previo"));
    // Its own reason, not an earlier one's.
    EXPECT_TRUE(ftp.GetLastErrorMessage().contains(QLatin1String("El archivo no-hay.txt no existe en el servidor")))
        << ftp.GetLastErrorMessage().toStdString();
    EXPECT_FALSE(ftp.SimpleFTPGetFile(Local("nuevo.txt"), QStringLiteral("no-hay.txt")));
    EXPECT_FALSE(QFileInfo::exists(Local("nuevo.txt")));

    // A remote file of 0 bytes downloads as an empty file, also over a longer one.
    kvtest::EscribirArchivo(srv.Ruta("vacio.txt"), QByteArray());
    kvtest::EscribirArchivo(Local("vacio.txt"), "anterior");
    QString lv = Local("vacio.txt");
    QString rv = QStringLiteral("vacio.txt");
    EXPECT_TRUE(ftp.FTPDownloadFile(lv, rv)) << ftp.GetLastErrorMessage().toStdString();
    EXPECT_TRUE(QFileInfo(Local("vacio.txt")).isFile());
    EXPECT_EQ(QFileInfo(Local("vacio.txt")).size(), 0);

    // A missing local file: a readable error and nothing on the server.
    QString lf = Local("no-existe.bin");
    QString rf = QStringLiteral("no-existe.bin");
    EXPECT_FALSE(ftp.FTPUploadFile(lf, rf));
    EXPECT_TRUE(ftp.GetLastErrorMessage().contains(QLatin1String("no-existe.bin")));
    // The failed upload must create nothing on the server beside the existing vacio.txt.
    EXPECT_EQ(QDir(srv.Ruta()).entryList(QDir::Files), QStringList{QStringLiteral("vacio.txt")});
    EXPECT_FALSE(ftp.DeleteFTPFile(QStringLiteral("no-existe.bin")));
    EXPECT_FALSE(ftp.RenameFTPFile(QStringLiteral("no-existe.bin"), QStringLiteral("z")));
    EXPECT_FALSE(ftp.GetLastErrorMessage().isEmpty());
}

TEST(ClienteFTPConexion, LoginFailuresPortsAndNoConnection) {
    ServidorFTP srv;
    ASSERT_GT(srv.Puerto(), 0);
    cFTP ftp;
    gFTPEnNotificacion = false;
    // Before any connection, the size query returns -2 and the error names FtpFindFirstFile.
    EXPECT_EQ(ftp.GetFTPFileSize(QStringLiteral("x")), -2);
    EXPECT_TRUE(ftp.GetLastErrorMessage().startsWith(QLatin1String("FtpFindFirstFile error code: ")));

    const QString malaClave = QStringLiteral("clave-equivocada");
    EXPECT_FALSE(ftp.OpenConnection(QStringLiteral("127.0.0.1"), QLatin1String(ServidorFTP::kUsuario), malaClave,
                                    srv.PuertoTexto()));
    EXPECT_FALSE(ftp.Conectado());
    EXPECT_TRUE(ftp.GetLastErrorMessage().startsWith(QLatin1String("530"))) << ftp.GetLastErrorMessage().toStdString();
    // The error text must never echo the password.
    EXPECT_FALSE(ftp.GetLastErrorMessage().contains(malaClave));
    EXPECT_EQ(VentanaMsg().Label1->text(), ftp.GetLastErrorMessage());  // the interactive mode shows the reply

    // Each invalid port, including the empty text, must raise overflow or type mismatch rather
    // than return false.
    for (const char* p : {"0", "65536", "-1", "abc", ""}) {
        try {
            ftp.OpenConnection(QStringLiteral("127.0.0.1"), QStringLiteral("u"), QStringLiteral("p"), QLatin1String(p));
            ADD_FAILURE() << p;
        } catch (const kv::VbError& e) {
            EXPECT_TRUE(e.number() == kv::kErrOverflow || e.number() == kv::kErrTypeMismatch) << p;
        }
    }
    srv.Detener();  // server down
    EXPECT_FALSE(ftp.OpenConnection(QStringLiteral("127.0.0.1"), QLatin1String(ServidorFTP::kUsuario),
                                    QLatin1String(ServidorFTP::kClave), srv.PuertoTexto()));
    // With the server stopped, the failure is reported as InternetConnect error code 7, again
    // without the password.
    EXPECT_TRUE(ftp.GetLastErrorMessage().startsWith(QLatin1String("InternetConnect error code: 7 Message: ")))
        << ftp.GetLastErrorMessage().toStdString();
    EXPECT_FALSE(ftp.GetLastErrorMessage().contains(QLatin1String(ServidorFTP::kClave)));
}

TEST(ClienteFTPCorte, ConnectionCutInTheMiddle) {
    // The server runs with its --throttle option, so the transfer is still running when the first
    // partial report arrives.
    ServidorFTP srv({QStringLiteral("--throttle"), QStringLiteral("262144")});
    ASSERT_GT(srv.Puerto(), 0);
    QTemporaryDir local;
    gFTPEnNotificacion = true;
    const QByteArray datos = kvtest::Bytes(2 * 1024 * 1024);
    kvtest::EscribirArchivo(srv.Ruta("grande.bin"), datos);
    kvtest::EscribirArchivo(local.path() + "/grande.bin", datos);
    kvtest::EscribirArchivo(local.path() + "/previo.bin", "previo");
    cFTP ftp;
    ASSERT_TRUE(ftp.OpenConnection(QStringLiteral("127.0.0.1"), QLatin1String(ServidorFTP::kUsuario),
                                   QLatin1String(ServidorFTP::kClave), srv.PuertoTexto()));
    ftp.SetTransferBinary();
    bool segundaRechazada = false;
    // On the first report before completion, a second upload is tried and must be refused with "en
    // curso"; then the server is stopped mid-transfer.
    QObject::connect(&ftp, &cFTP::FileTransferProgress, [&](qint64 a, qint64 t) {
        if (a >= t) return;
        // A second transfer can't start while one runs.
        QString l = local.path() + "/grande.bin";
        QString r = QStringLiteral("otra.bin");
        segundaRechazada = !ftp.FTPUploadFile(l, r) && ftp.GetLastErrorMessage().contains(QLatin1String("en curso"));
        srv.Detener();
    });
    QString l = local.path() + "/previo.bin";
    QString r = QStringLiteral("grande.bin");
    // The cut download must fail, leave previo.bin unchanged, and leave only the two original
    // local files, with no hidden temporary.
    EXPECT_FALSE(ftp.FTPDownloadFile(l, r));
    EXPECT_TRUE(segundaRechazada);
    EXPECT_EQ(kvtest::LeerArchivo(local.path() + "/previo.bin"), QByteArray("previo"));
    EXPECT_EQ(QDir(local.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    EXPECT_FALSE(ftp.GetLastErrorMessage().isEmpty());
}

TEST(ClienteFTPCorte, UploadCutLeavesNoCompleteLookingFile) {
    ServidorFTP srv({QStringLiteral("--throttle"), QStringLiteral("262144")});
    ASSERT_GT(srv.Puerto(), 0);
    QTemporaryDir local;
    gFTPEnNotificacion = true;
    kvtest::EscribirArchivo(local.path() + "/sube.bin", kvtest::Bytes(4 * 1024 * 1024));
    cFTP ftp;
    ASSERT_TRUE(ftp.OpenConnection(QStringLiteral("127.0.0.1"), QLatin1String(ServidorFTP::kUsuario),
                                   QLatin1String(ServidorFTP::kClave), srv.PuertoTexto()));
    int n = 0;
    QObject::connect(&ftp, &cFTP::FileTransferProgress, [&](qint64, qint64) {
        // The server is stopped on the first report, so it cannot have received the whole file.
        if (++n == 1) srv.Detener();  // the first report: the server has taken a part at most
    });
    QString l = local.path() + "/sube.bin";
    QString r = QStringLiteral("sube.bin");
    EXPECT_FALSE(ftp.FTPUploadFile(l, r));
    // An interrupted upload must leave no file under the final name.
    EXPECT_FALSE(QFileInfo::exists(srv.Ruta("sube.bin")));
}

TEST(ClienteFTPSinMLSD, ListsThroughLIST) {
    // With MLSD disabled, the listing must be parsed from LIST, including folders and names with
    // spaces.
    ServidorFTP srv({QStringLiteral("--no-mlsd")});
    ASSERT_GT(srv.Puerto(), 0);
    QDir(srv.Ruta()).mkdir(QStringLiteral("carpeta"));
    kvtest::EscribirArchivo(srv.Ruta("con espacio.txt"), "12345");
    cFTP ftp;
    ASSERT_TRUE(ftp.OpenConnection(QStringLiteral("127.0.0.1"), QLatin1String(ServidorFTP::kUsuario),
                                   QLatin1String(ServidorFTP::kClave), srv.PuertoTexto()));
    ASSERT_NE(ftp.GetDirectoryListing(), nullptr) << ftp.GetLastErrorMessage().toStdString();
    ASSERT_EQ(ftp.Directory().Count(), 2);
    EXPECT_TRUE(ftp.Directory().Item(QStringLiteral("carpeta")).Directory);
    EXPECT_EQ(ftp.Directory().Item(QStringLiteral("con espacio.txt")).FileSize, 5);
    // The "*.TXT" mask must select "con espacio.txt" regardless of case and leave out the folder.
    ASSERT_NE(ftp.GetDirectoryListing(QStringLiteral("*.TXT")), nullptr);
    EXPECT_EQ(ftp.Directory().Count(), 1);
}

// A slow link: the window stays alive during the whole transfer, both ways,
// and the progress advances step by step.
TEST(ClienteFTPLento, YieldsOftenAndReportsProgressBothWays) {
    ServidorFTP srv({QStringLiteral("--throttle"), QStringLiteral("262144")});
    ASSERT_GT(srv.Puerto(), 0);
    QTemporaryDir local;
    gFTPEnNotificacion = true;
    const QByteArray datos = kvtest::Bytes(1024 * 1024);
    kvtest::EscribirArchivo(local.path() + "/lento.bin", datos);
    cFTP ftp;
    ASSERT_TRUE(ftp.OpenConnection(QStringLiteral("127.0.0.1"), QLatin1String(ServidorFTP::kUsuario),
                                   QLatin1String(ServidorFTP::kClave), srv.PuertoTexto()));
    ftp.SetTransferBinary();
    ftp.SetModePassive();

    QElapsedTimer reloj;
    std::vector<qint64> cedidas;                     // when the window got control (ms)
    std::vector<std::pair<qint64, qint64>> avances;  // (ms, bytes)
    QTimer latido;
    // The 5 ms timer fires only when the event loop runs, so its timestamps show how often the
    // transfer yields.
    latido.setInterval(5);
    QObject::connect(&latido, &QTimer::timeout, [&] { cedidas.push_back(reloj.elapsed()); });
    QObject::connect(&ftp, &cFTP::FileTransferProgress, [&](qint64 a, qint64) {
        avances.push_back({reloj.elapsed(), a});
    });
    auto revisar = [&](const char* sentido) {
        ASSERT_FALSE(cedidas.empty()) << sentido;
        // The longest gap is measured from the start to the first tick, between consecutive ticks,
        // and from the last tick to the end; it must stay under 500 ms.
        qint64 mayor = cedidas.front();
        for (size_t i = 1; i < cedidas.size(); ++i) mayor = std::max(mayor, cedidas[i] - cedidas[i - 1]);
        mayor = std::max(mayor, reloj.elapsed() - cedidas.back());
        EXPECT_LT(mayor, 500) << sentido << ": the window waited " << mayor << " ms";
        // A transfer shorter than a second would prove nothing about yielding, so the link must be
        // shown to be slow.
        EXPECT_GT(reloj.elapsed(), 1000) << sentido << ": the link was not slow";
        // Progress arrives while the transfer runs and only moves forward.
        ASSERT_GE(avances.size(), 2u) << sentido;
        // The first report must come well before the end, not only when the transfer finishes.
        EXPECT_LT(avances.front().first, reloj.elapsed() - 500) << sentido;
        for (size_t i = 1; i < avances.size(); ++i) EXPECT_GE(avances[i].second, avances[i - 1].second) << sentido;
    };

    reloj.start();
    latido.start();
    QString l = local.path() + "/lento.bin", r = QStringLiteral("lento.bin");
    ASSERT_TRUE(ftp.FTPUploadFile(l, r)) << ftp.GetLastErrorMessage().toStdString();
    latido.stop();
    EXPECT_EQ(kvtest::LeerArchivo(srv.Ruta("lento.bin")), datos);
    revisar("upload");

    cedidas.clear();
    avances.clear();
    // The clock, the ticks and the reports restart so the download is judged on its own.
    reloj.restart();
    latido.start();
    QString lb = local.path() + "/bajado.bin", rb = QStringLiteral("lento.bin");
    ASSERT_TRUE(ftp.FTPDownloadFile(lb, rb)) << ftp.GetLastErrorMessage().toStdString();
    latido.stop();
    EXPECT_EQ(kvtest::LeerArchivo(local.path() + "/bajado.bin"), datos);
    revisar("download");
}
