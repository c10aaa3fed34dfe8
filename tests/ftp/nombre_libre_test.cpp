// Uploads that replace nothing take a name only when the server said that it
// was free, with commands the account may use: pyftpdlib on loopback with
// accounts of fewer rights (one that may not list, whose server refuses SIZE
// and answers CWD on a file "550 Not a directory."; one that may not make
// folders; one that may not remove them; one that may not rename), servers
// whose disk is full when a folder is made or a file renamed, a claim that
// another upload held and let go before it could be looked at, and
// uploaders of one name at the same moment.
#include "ftp/cftp.h"
#include "ftp/notificacion.h"
#include "servidor_ftp.h"

#include <QDir>
#include <QTemporaryDir>
#include <barrier>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace kv::ftp;
using kvtest::ServidorFTP;

namespace {

void Conectar(cFTP& ftp, const ServidorFTP& srv) {
    ASSERT_TRUE(ftp.OpenConnection(QStringLiteral("127.0.0.1"), QLatin1String(ServidorFTP::kUsuario),
                                   QLatin1String(ServidorFTP::kClave), srv.PuertoTexto()))
        << ftp.GetLastErrorMessage().toStdString();
    ftp.SetModePassive();
    ftp.SetTransferBinary();
    ftp.SetSubidaSinReemplazar(true);
}

QStringList Nombres(const QString& carpeta) {
    return QDir(carpeta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

struct CasoCuenta {
    const char* nombre;
    QStringList extra;      // the server's options
    bool suben;             // both uploads succeed ("X_2.PDF", "X_3.PDF")
    const char* motivo;     // else: what the reason of each says...
    const char* respuesta;  // ... the server's reply it quotes...
    bool limpio;            // ... and whether the server is left as it was
};
void PrintTo(const CasoCuenta& c, std::ostream* os) { *os << c.nombre; }

class NombreLibre : public ::testing::TestWithParam<CasoCuenta> {
protected:
    void SetUp() override { gFTPEnNotificacion = true; }
    QTemporaryDir local;
};

}  // namespace

// "X.PDF" is on the server; two uploads of that name follow. Where the
// account may prove a name free they write "X_2.PDF" and "X_3.PDF", each
// its own bytes; where it may not, each fails with the right it lacks, or
// with the full server when the server's reply says so (a right is named
// only then), and neither takes the place of anything.
TEST_P(NombreLibre, TwoUploadsOfATakenName) {
    const CasoCuenta& c = GetParam();
    ServidorFTP srv(c.extra);
    ASSERT_GT(srv.Puerto(), 0);
    kvtest::EscribirArchivo(srv.Ruta("X.PDF"), "primero");
    cFTP ftp;
    Conectar(ftp, srv);
    QStringList escritos, motivos;
    for (const QByteArray& datos : {QByteArray("segundo"), QByteArray("tercero")}) {
        kvtest::EscribirArchivo(local.path() + QStringLiteral("/X.PDF"), datos);
        QString l = local.path() + QStringLiteral("/X.PDF"), r = QStringLiteral("X.PDF");
        if (ftp.FTPUploadFile(l, r)) escritos << ftp.UltimoArchivoSubido();
        else motivos << ftp.UltimoMotivo().motivo;
    }
    EXPECT_EQ(kvtest::LeerArchivo(srv.Ruta("X.PDF")), QByteArray("primero"));
    if (c.suben) {
        EXPECT_EQ(escritos, (QStringList{QStringLiteral("X_2.PDF"), QStringLiteral("X_3.PDF")}))
            << motivos.join(u'\n').toStdString();
        EXPECT_EQ(kvtest::LeerArchivo(srv.Ruta("X_2.PDF")), QByteArray("segundo"));
        EXPECT_EQ(kvtest::LeerArchivo(srv.Ruta("X_3.PDF")), QByteArray("tercero"));
        // No copy half-way, no claim and no folder of a proof stay.
        EXPECT_EQ(Nombres(srv.Ruta()),
                  (QStringList{QStringLiteral("X.PDF"), QStringLiteral("X_2.PDF"), QStringLiteral("X_3.PDF")}));
        return;
    }
    EXPECT_TRUE(escritos.isEmpty()) << escritos.join(u',').toStdString();
    ASSERT_EQ(motivos.size(), 2);
    const QString motivo = QString::fromUtf8(c.motivo);
    for (const QString& m : motivos) {
        EXPECT_TRUE(m.contains(motivo)) << m.toStdString();
        EXPECT_EQ(m.contains(QStringLiteral("necesita permiso")), motivo.contains(QStringLiteral("necesita permiso")))
            << m.toStdString();
        EXPECT_TRUE(m.endsWith(QStringLiteral(" Respuesta del servidor: ") + QString::fromUtf8(c.respuesta)))
            << m.toStdString();
    }
    // Nothing was written under a name of the document; where the account
    // may delete files and made no folder, nothing at all stays.
    EXPECT_EQ(QDir(srv.Ruta()).entryList({QStringLiteral("X*.PDF")}, QDir::Files),
              QStringList{QStringLiteral("X.PDF")});
    if (c.limpio) { EXPECT_EQ(Nombres(srv.Ruta()), QStringList{QStringLiteral("X.PDF")}); }
}

INSTANTIATE_TEST_SUITE_P(
    FTP, NombreLibre,
    ::testing::Values(
        CasoCuenta{"MayNotList", {QStringLiteral("--perm"), QStringLiteral("eradfmw")}, true, "", "", true},
        CasoCuenta{"ClaimLostToAnotherUpload", {QStringLiteral("--claim-lost")}, true, "", "", true},
        CasoCuenta{"MayNotMakeFolders",
                   {QStringLiteral("--perm"), QStringLiteral("elradfw")},
                   false,
                   "no dejó crear una carpeta: la cuenta de subida necesita permiso para crear y borrar carpetas",
                   "550 Not enough privileges.",
                   true},
        CasoCuenta{"MayNotRemoveFolders",
                   {QStringLiteral("--perm"), QStringLiteral("elrafmw")},
                   false,
                   "no dejó borrar una carpeta: la cuenta de subida necesita permiso para crear y borrar carpetas",
                   "550 Not enough privileges.",
                   false},
        CasoCuenta{"NoSpaceForAFolder",
                   {QStringLiteral("--refuse"), QStringLiteral("MKD"), QStringLiteral("550 No space left on device.")},
                   false,
                   "no tiene espacio para guardarlo (disco o casilla llenos).",
                   "550 No space left on device.",
                   true},
        CasoCuenta{"MayNotRename",
                   {QStringLiteral("--perm"), QStringLiteral("elradmw")},
                   false,
                   "la cuenta de subida necesita permiso para renombrar archivos",
                   "550 Not enough privileges.",
                   true},
        CasoCuenta{"RenameDenied",
                   {QStringLiteral("--refuse"), QStringLiteral("RNTO"), QStringLiteral("550 Permission denied.")},
                   false,
                   "la cuenta de subida necesita permiso para renombrar archivos",
                   "550 Permission denied.",
                   true},
        CasoCuenta{"NoQuotaForTheRename",
                   {QStringLiteral("--refuse"), QStringLiteral("RNTO"), QStringLiteral("550 Disk quota exceeded.")},
                   false,
                   "no tiene espacio para guardarlo (disco o casilla llenos).",
                   "550 Disk quota exceeded.",
                   true}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Four uploaders of one name at the same moment, a few rounds on an account
// that may not list: every upload succeeds, each under a name of its own
// holding its own bytes, and only those files stay.
TEST(NombreLibreALaVez, UploadersOfOneNameTakeDistinctNames) {
    gFTPEnNotificacion = true;
    ServidorFTP srv(QStringList{QStringLiteral("--perm"), QStringLiteral("eradfmw")});
    ASSERT_GT(srv.Puerto(), 0);
    QTemporaryDir local;
    constexpr int kSubidores = 4;
    constexpr int kRondas = 5;
    for (int ronda = 1; ronda <= kRondas; ++ronda) {
        SCOPED_TRACE(ronda);
        const QString carpeta = QStringLiteral("r%1").arg(ronda);
        ASSERT_TRUE(QDir(srv.Ruta()).mkdir(carpeta));
        std::vector<QString> escritos(kSubidores), motivos(kSubidores);
        std::vector<QByteArray> datos(kSubidores);
        std::barrier todos(kSubidores);
        std::vector<std::thread> hilos;
        for (int i = 0; i < kSubidores; ++i) {
            datos[size_t(i)] = QStringLiteral("subida %1 de la ronda %2").arg(i).arg(ronda).toUtf8();
            const QString origen = local.path() + QStringLiteral("/%1.pdf").arg(i);
            kvtest::EscribirArchivo(origen, datos[size_t(i)]);
            hilos.emplace_back([&, i, origen] {
                cFTP ftp;
                const bool conectado =
                    ftp.OpenConnection(QStringLiteral("127.0.0.1"), QLatin1String(ServidorFTP::kUsuario),
                                       QLatin1String(ServidorFTP::kClave), srv.PuertoTexto());
                ftp.SetModePassive();
                ftp.SetTransferBinary();
                ftp.SetSubidaSinReemplazar(true);
                todos.arrive_and_wait();
                if (conectado && ftp.SimpleFTPPutFile(origen, carpeta + QStringLiteral("/X.PDF")))
                    escritos[size_t(i)] = ftp.UltimoArchivoSubido();
                else motivos[size_t(i)] = ftp.GetLastErrorMessage() + u' ' + ftp.UltimoMotivo().motivo;
            });
        }
        for (std::thread& h : hilos) h.join();
        for (int i = 0; i < kSubidores; ++i) {
            EXPECT_FALSE(escritos[size_t(i)].isEmpty()) << motivos[size_t(i)].toStdString();
            EXPECT_EQ(kvtest::LeerArchivo(srv.Ruta(carpeta + u'/' + escritos[size_t(i)])), datos[size_t(i)]);
        }
        QStringList nombres(escritos.begin(), escritos.end());
        nombres.sort();
        const QStringList esperados{QStringLiteral("X.PDF"), QStringLiteral("X_2.PDF"), QStringLiteral("X_3.PDF"),
                                    QStringLiteral("X_4.PDF")};
        EXPECT_EQ(nombres, esperados);
        EXPECT_EQ(Nombres(srv.Ruta(carpeta)), esperados);
    }
}
