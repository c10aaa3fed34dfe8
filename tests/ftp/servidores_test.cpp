// The client and the transfer runner against the kinds of server the sites
// run, each started by the test on loopback: pyftpdlib with MLSD and
// without it (Unix-style LIST), and vsftpd (Unix-style LIST, no MLSD, a
// login folder that is not "/", names as the file system's bytes).
#include "entorno.h"
#include "fixtures.h"
#include "ftp/cftp.h"
#include "ftp/notificacion.h"
#include "ftp/rizadu.h"
#include "outside/vb/seams.h"
#include "servidor_ftp.h"
#include "servidor_vsftpd.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>
#include <utime.h>

using namespace kv::ftp;
namespace ui = kv::ui;

namespace {

enum class Clase { Pyftpdlib, PyftpdlibSinMlsd, Vsftpd };

// One server of a kind, with its login folder on disk.
class Sitio {
public:
    explicit Sitio(Clase c) {
        if (c == Clase::Vsftpd) vs_ = std::make_unique<kvtest::ServidorVsftpd>();
        else
            py_ = std::make_unique<kvtest::ServidorFTP>(
                c == Clase::PyftpdlibSinMlsd ? QStringList{QStringLiteral("--no-mlsd")} : QStringList{});
    }
    QString Motivo() const { return vs_ ? vs_->Motivo() : QString(); }
    QString Error() const { return vs_ ? vs_->Error() : QString(); }
    int Puerto() const { return vs_ ? vs_->Puerto() : py_->Puerto(); }
    QString Usuario() const { return vs_ ? vs_->Usuario() : QLatin1String(kvtest::ServidorFTP::kUsuario); }
    QString Clave() const { return QLatin1String(vs_ ? kvtest::ServidorVsftpd::kClave : kvtest::ServidorFTP::kClave); }
    // The login folder as the client sees it, and a folder under it.
    QString Inicio() const { return vs_ ? vs_->Home() : QStringLiteral("/"); }
    QString EnInicio(const QString& relativa) const { return vs_ ? vs_->Home() + u'/' + relativa : u'/' + relativa; }
    // The login folder on disk, and a file or folder in it (raw bytes).
    QByteArray Disco() const { return vs_ ? vs_->Home().toUtf8() : py_->Ruta().chopped(1).toUtf8(); }
    QByteArray Ruta(const QByteArray& relativa) const { return Disco() + '/' + relativa; }
    bool Escribir(const QByteArray& relativa, const QByteArray& datos) {
        return vs_ ? vs_->Escribir(relativa, datos) : kvtest::EscribirBytes(Ruta(relativa), datos);
    }

private:
    std::unique_ptr<kvtest::ServidorFTP> py_;
    std::unique_ptr<kvtest::ServidorVsftpd> vs_;
};

class Servidores : public ::testing::TestWithParam<Clase>, protected EntornoRunner {
protected:
    void SetUp() override {
        sitio = std::make_unique<Sitio>(GetParam());
        if (!sitio->Motivo().isEmpty()) GTEST_SKIP() << sitio->Motivo().toStdString();
        ASSERT_GT(sitio->Puerto(), 0) << sitio->Error().toStdString();
    }
    void Conectar(cFTP& ftp) {
        ASSERT_TRUE(ftp.OpenConnection(QStringLiteral("127.0.0.1"), sitio->Usuario(), sitio->Clave(),
                                       QString::number(sitio->Puerto())))
            << ftp.GetLastErrorMessage().toStdString();
        ftp.SetModePassive();
        ftp.SetTransferBinary();
        ASSERT_EQ(ftp.GetFTPDirectory(), sitio->Inicio());
    }
    // Runs a job; true when it failed.
    bool Correr(const QString& download, const QString& archivo, const QString& dirWeb) {
        bool fallo = false;
        EjecutarFTP(QStringLiteral("DOWNLOAD=%1;SERVER=127.0.0.1;USUARIO=%2;PASSWORD=%3;PUERTO=%4;ARCHIVO=%5;"
                                   "DIRWEB=%6;DIRDESTINO=%7;")
                        .arg(download, sitio->Usuario(), sitio->Clave(), QString::number(sitio->Puerto()), archivo,
                             dirWeb, destino),
                    fallo);
        return fallo;
    }

    std::unique_ptr<Sitio> sitio;
};

std::string NombreClase(Clase c) {
    switch (c) {
    case Clase::Pyftpdlib: return "pyftpdlib";
    case Clase::PyftpdlibSinMlsd: return "pyftpdlib_LIST";
    case Clase::Vsftpd: return "vsftpd";
    }
    return "?";
}
void PrintTo(Clase c, std::ostream* os) { *os << NombreClase(c); }

}  // namespace

// The document folder of a job can't be made: on vsftpd the login folder is
// not "/" and the user can't make "/DOC_ONLINE"; on pyftpdlib a file stands
// in its way. Every kind of job fails without touching the login folder,
// and the failure flag stays true.
TEST_P(Servidores, AFolderThatCantBeMadeFailsTheJob) {
    ASSERT_TRUE(sitio->Escribir("DOC_ONLINE", "un archivo, no una carpeta"));
    ASSERT_TRUE(sitio->Escribir("a.pdf", "del servidor"));
    ASSERT_TRUE(sitio->Escribir("c.pdf", "otro del servidor"));
    const QList<QByteArray> antes = kvtest::NombresBytes(sitio->Disco());
    kvtest::EscribirArchivo(destino + "a.pdf", "local a");
    kvtest::EscribirArchivo(destino + "b.pdf", "local b");
    kvtest::EscribirArchivo(temporal.path() + "/ComandosI.txt", "a.pdf\nb.pdf\n");
    const QString dirWeb = QStringLiteral("DOC_ONLINE/0042/202406/");
    struct Trabajo {
        const char* download;
        const char* archivo;
    };
    for (const Trabajo& t : {Trabajo{"NO", "ComandosI.txt"}, Trabajo{"NO", "a.pdf"}, Trabajo{"BORRAR", "TODOS"},
                             Trabajo{"BORRAR", "a.pdf"}, Trabajo{"SI", "c.pdf"}, Trabajo{"SI", "TODOS"}}) {
        SCOPED_TRACE(std::string(t.download) + " " + t.archivo);
        EXPECT_TRUE(Correr(QLatin1String(t.download), QLatin1String(t.archivo), dirWeb));
        EXPECT_EQ(kvtest::NombresBytes(sitio->Disco()), antes);
        EXPECT_EQ(kvtest::LeerBytes(sitio->Ruta("a.pdf")), QByteArray("del servidor"));
        EXPECT_TRUE(ui::testing::Shown().empty());
    }
    EXPECT_EQ(QDir(destino).entryList(QDir::Files), (QStringList{QStringLiteral("a.pdf"), QStringLiteral("b.pdf")}));

    // The same job into a folder under the login folder publishes.
    EXPECT_FALSE(
        Correr(QStringLiteral("NO"), QStringLiteral("ComandosI.txt"), sitio->EnInicio(QStringLiteral("docs/0042"))));
    EXPECT_EQ(kvtest::LeerBytes(sitio->Ruta("docs/0042/b.pdf")), QByteArray("local b"));
}

// "Jun 15  2020" is the 15th of June west of Greenwich too; MLSD's time of
// day is UTC shown in local time.
TEST_P(Servidores, ADateWithoutTimeKeepsTheServersDay) {
    ASSERT_TRUE(sitio->Escribir("viejo.txt", "1"));
    const utimbuf t{1592222400, 1592222400};  // 15/06/2020 12:00 UTC
    ASSERT_EQ(::utime(sitio->Ruta("viejo.txt").constData(), &t), 0);
    kvtest::ZonaHoraria zona("<-03>3");
    cFTP ftp;
    Conectar(ftp);
    ASSERT_NE(ftp.GetDirectoryListing(), nullptr) << ftp.GetLastErrorMessage().toStdString();
    const cDirItem& it = ftp.Directory().Item(QStringLiteral("viejo.txt"));
    EXPECT_EQ(it.LastWriteTime.date(), QDate(2020, 6, 15)) << it.LastWriteTime.toString().toStdString();
    EXPECT_EQ(it.LastWriteTime.timeSpec(), Qt::LocalTime);
}

// A name an older program wrote in the single-byte code page is listed in
// words and fetched, renamed and deleted under the server's own bytes.
TEST_P(Servidores, NamesNotInUtf8AreKeptByteForByte) {
    const QByteArray viejo =
        "P\xE1gina \xD1"
        "and\xFA.pdf";
    const QByteArray otro = "\xC9xito \xBA.pdf";
    ASSERT_TRUE(sitio->Escribir(viejo, "viejo"));
    ASSERT_TRUE(sitio->Escribir("nuevo \xC3\xB1.txt", "nuevo"));
    cFTP ftp;
    Conectar(ftp);
    ASSERT_NE(ftp.GetDirectoryListing(), nullptr) << ftp.GetLastErrorMessage().toStdString();
    QStringList vistos;
    const cDirItem* item = nullptr;
    for (const cDirItem& it : ftp.Directory()) {
        vistos << it.TextoNombre();
        if (BytesDeNombre(it.Filename) == viejo) item = &it;
    }
    vistos.sort();
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("Página Ñandú.pdf"), QStringLiteral("nuevo ñ.txt")}));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->FileSize, 5);
    const QString remoto = item->Filename;

    QString l = local.path() + QStringLiteral("/bajado.pdf"), r = remoto;
    ASSERT_TRUE(ftp.FTPDownloadFile(l, r)) << ftp.GetLastErrorMessage().toStdString();
    EXPECT_EQ(kvtest::LeerArchivo(l), QByteArray("viejo"));

    // Download-all brings it under the name the operator reads.
    EXPECT_TRUE(Correr(QStringLiteral("SI"), QStringLiteral("TODOS"), sitio->Inicio()));
    EXPECT_EQ(kvtest::LeerArchivo(destino + QStringLiteral("Página Ñandú.pdf")), QByteArray("viejo"));
    EXPECT_EQ(kvtest::LeerArchivo(destino + QStringLiteral("nuevo ñ.txt")), QByteArray("nuevo"));

    ASSERT_TRUE(ftp.RenameFTPFile(remoto, NombreDeBytes(otro))) << ftp.GetLastErrorMessage().toStdString();
    EXPECT_FALSE(kvtest::ExisteBytes(sitio->Ruta(viejo)));
    EXPECT_EQ(kvtest::LeerBytes(sitio->Ruta(otro)), QByteArray("viejo"));
    ASSERT_TRUE(ftp.DeleteFTPFile(NombreDeBytes(otro))) << ftp.GetLastErrorMessage().toStdString();
    EXPECT_EQ(kvtest::NombresBytes(sitio->Disco()), QList<QByteArray>{QByteArray("nuevo \xC3\xB1.txt")});
}

// An upload that replaces nothing, on every kind of server: a name taken by
// a file, a folder or another upload's claim is written with "_2", "_3", ...
// (an empty file takes its name as any other).
TEST_P(Servidores, AnUploadThatReplacesNothing) {
    ASSERT_TRUE(sitio->Escribir("a.pdf", "del servidor"));
    ASSERT_TRUE(sitio->Escribir("a_4.pdf", ""));
    cFTP ftp;
    Conectar(ftp);
    ASSERT_TRUE(ftp.CreateFTPDirectory(QStringLiteral("a_2.pdf"))) << ftp.GetLastErrorMessage().toStdString();
    ASSERT_TRUE(ftp.CreateFTPDirectory(QStringLiteral("a_3.pdf.kvreserva")));
    ftp.SetSubidaSinReemplazar(true);
    kvtest::EscribirArchivo(destino + "a.pdf", "local");
    QStringList escritos;
    for (int i = 0; i < 2; ++i) {
        QString l = destino + QStringLiteral("a.pdf"), r = QStringLiteral("a.pdf");
        ASSERT_TRUE(ftp.FTPUploadFile(l, r)) << ftp.GetLastErrorMessage().toStdString();
        escritos << ftp.UltimoArchivoSubido();
    }
    EXPECT_EQ(escritos, (QStringList{QStringLiteral("a_5.pdf"), QStringLiteral("a_6.pdf")}));
    EXPECT_EQ(kvtest::LeerBytes(sitio->Ruta("a.pdf")), QByteArray("del servidor"));
    EXPECT_EQ(kvtest::LeerBytes(sitio->Ruta("a_4.pdf")), QByteArray());
    EXPECT_EQ(kvtest::LeerBytes(sitio->Ruta("a_5.pdf")), QByteArray("local"));
    EXPECT_EQ(kvtest::LeerBytes(sitio->Ruta("a_6.pdf")), QByteArray("local"));
    EXPECT_EQ(kvtest::NombresBytes(sitio->Disco()),
              (QList<QByteArray>{"a.pdf", "a_2.pdf", "a_3.pdf.kvreserva", "a_4.pdf", "a_5.pdf", "a_6.pdf"}));
}

INSTANTIATE_TEST_SUITE_P(FTP, Servidores, ::testing::Values(Clase::Pyftpdlib, Clase::PyftpdlibSinMlsd, Clase::Vsftpd),
                         [](const ::testing::TestParamInfo<Clase>& i) { return NombreClase(i.param); });
