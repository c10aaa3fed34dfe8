// The transfer runner driven by parameter texts against a real server.
#include "ftp/rizadu.h"
#include "entorno.h"
#include "ftp/frmmainftp.h"
#include "ftp/notificacion.h"
#include "outside/db/conexion.h"
#include "outside/vb/seams.h"
#include "servidor_ftp.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv::ftp;
using kvtest::ServidorFTP;
namespace ui = kv::ui;

namespace {

// EntornoRunner is a base class, so its folders, TEMP and settings are in place before srv is
// built and are undone only after srv is destroyed.
class Runner : public ::testing::Test, protected EntornoRunner {
protected:
    // A port of 0 or less means the server did not start, and the test stops there.
    void SetUp() override { ASSERT_GT(srv.Puerto(), 0); }
    // destino and the port are read on each call, so a test that reassigns destino changes every
    // text built afterwards; the default clave is the server's own password.
    QString Texto(const QString& download, const QString& archivo, const QString& dirWeb = QStringLiteral("docs"),
                  const QString& servidor = QStringLiteral("127.0.0.1"),
                  const QString& clave = QLatin1String(ServidorFTP::kClave)) const {
        return QStringLiteral(
                   "DOWNLOAD=%1;SERVER=%2;USUARIO=%3;PASSWORD=%4;PUERTO=%5;ARCHIVO=%6;DIRWEB=%7;DIRDESTINO=%8;")
            .arg(download, servidor, QLatin1String(ServidorFTP::kUsuario), clave, srv.PuertoTexto(), archivo, dirWeb,
                 destino);
    }
    // Correr returns what EjecutarFTP leaves in its out flag, starting from false.
    bool Correr(const QString& texto) {
        bool fallo = false;
        EjecutarFTP(texto, fallo);
        return fallo;
    }
    // The command file, in the temporary folder (the program folder is
    // read-only once installed).
    void Comandos(const QByteArray& lineas) { kvtest::EscribirArchivo(temporal.path() + "/ComandosI.txt", lineas); }

    ServidorFTP srv;
};

}  // namespace

// A blank text opens the window, counted through the window seam by its object name, and clears
// gFTPEnNotificacion.
TEST_F(Runner, EmptyTextOpensTheWindow) {
    int mostradas = 0;
    ui::testing::SetWindowHandler([&](QWidget& w) { mostradas += w.objectName() == QLatin1String("frmMainFTP"); });
    gFTPEnNotificacion = true;
    EXPECT_TRUE(Correr(QStringLiteral("   ")));
    EXPECT_EQ(mostradas, 1);
    EXPECT_FALSE(gFTPEnNotificacion);
    EXPECT_TRUE(VentanaFTPCargada());
    // The next run with a text unloads it.
    EXPECT_TRUE(Correr(Texto(QStringLiteral("NO"), QStringLiteral("nada.pdf"))));
    EXPECT_FALSE(VentanaFTPCargada());
    EXPECT_TRUE(gFTPEnNotificacion);
}

TEST_F(Runner, CommandFileUploadsAndClearsTheFailureFlag) {
    kvtest::EscribirArchivo(destino + "a.pdf", "PDF-a");
    kvtest::EscribirArchivo(destino + "b.pdf", "PDF-b");
    Comandos("a.pdf\n\nb.pdf\n");
    // The command file is named in another case than the file written in TEMP and is still found;
    // its blank second line counts toward the total of 3 but uploads nothing, so the texts go from
    // 1 to 3.
    EXPECT_FALSE(Correr(Texto(QStringLiteral("NO"), QStringLiteral("comandosi.TXT"))));
    EXPECT_EQ(kvtest::LeerArchivo(srv.Ruta("docs/a.pdf")), QByteArray("PDF-a"));
    EXPECT_EQ(kvtest::LeerArchivo(srv.Ruta("docs/b.pdf")), QByteArray("PDF-b"));
    EXPECT_EQ(TextosNotificacion(), (QStringList{QStringLiteral("Subiendo 1 de 3|Subiendo a.pdf"),
                                                 QStringLiteral("Subiendo 3 de 3|Subiendo b.pdf")}));
    // After the job the notification is unloaded or hidden, and no dialog was shown.
    EXPECT_FALSE(NotificacionCargada() && Notificacion().isVisible());
    EXPECT_TRUE(ui::testing::Shown().empty());
}

// A job that replaces nothing writes a name taken on the server (by a file,
// a folder, or another upload's claim) with "_2", "_3", ... and says which.
TEST_F(Runner, UploadsThatReplaceNothing) {
    // mkpath makes folders, so "a_2.pdf" is taken by a folder and "a_3.pdf.kvreserva" holds
    // another upload's claim on "a_3.pdf"; "a.pdf" therefore goes to "a_4.pdf", while "b", without
    // extension, gets its suffix at the end as "b_2".
    QDir(srv.Ruta()).mkpath(QStringLiteral("docs/a_2.pdf"));
    QDir(srv.Ruta()).mkpath(QStringLiteral("docs/a_3.pdf.kvreserva"));  // another upload claims it
    kvtest::EscribirArchivo(srv.Ruta("docs/a.pdf"), "primero");
    kvtest::EscribirArchivo(srv.Ruta("docs/b"), "otro b");
    kvtest::EscribirArchivo(destino + "a.pdf", "segundo");
    kvtest::EscribirArchivo(destino + "b", "sin extension");
    Comandos("a.pdf\nb\n");
    const QString texto = Texto(QStringLiteral("NO"), QStringLiteral("ComandosI.txt")) +
                          ItemParametro(QStringLiteral("REEMPLAZAR"), QStringLiteral("no"));
    const auto remoto = [&] {
        QStringList n = QDir(srv.Ruta("docs")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        n.sort();
        return n;
    };
    EXPECT_FALSE(Correr(texto));
    // ArchivosEscritos gives the remote names the last job wrote, in the order of the command
    // file.
    EXPECT_EQ(ArchivosEscritos(), (QStringList{QStringLiteral("a_4.pdf"), QStringLiteral("b_2")}));
    EXPECT_EQ(kvtest::LeerArchivo(srv.Ruta("docs/a.pdf")), QByteArray("primero"));
    EXPECT_EQ(kvtest::LeerArchivo(srv.Ruta("docs/b")), QByteArray("otro b"));
    EXPECT_EQ(kvtest::LeerArchivo(srv.Ruta("docs/a_4.pdf")), QByteArray("segundo"));
    EXPECT_EQ(kvtest::LeerArchivo(srv.Ruta("docs/b_2")), QByteArray("sin extension"));
    // No copy half-way and no claim of its own stay.
    EXPECT_EQ(remoto(),
              (QStringList{QStringLiteral("a.pdf"), QStringLiteral("a_2.pdf"), QStringLiteral("a_3.pdf.kvreserva"),
                           QStringLiteral("a_4.pdf"), QStringLiteral("b"), QStringLiteral("b_2")}));
    EXPECT_TRUE(ui::testing::Shown().empty());

    // Again: the next free names.
    EXPECT_FALSE(Correr(texto));
    // The second run finds a_4.pdf and b_2 taken now, so it writes a_5.pdf and b_3.
    EXPECT_EQ(ArchivosEscritos(), (QStringList{QStringLiteral("a_5.pdf"), QStringLiteral("b_3")}));
    EXPECT_EQ(kvtest::LeerArchivo(srv.Ruta("docs/a_4.pdf")), QByteArray("segundo"));

    // A job that does not ask it replaces the file of that name, as ever.
    kvtest::EscribirArchivo(destino + "a.pdf", "tercero");
    // Without REEMPLAZAR the plain names are written and "a.pdf" on the server is overwritten.
    EXPECT_FALSE(Correr(Texto(QStringLiteral("NO"), QStringLiteral("ComandosI.txt"))));
    EXPECT_EQ(ArchivosEscritos(), (QStringList{QStringLiteral("a.pdf"), QStringLiteral("b")}));
    EXPECT_EQ(kvtest::LeerArchivo(srv.Ruta("docs/a.pdf")), QByteArray("tercero"));
}

// A server that goes away between an upload and the rename that gives the
// file its name: the job that tries the upload again tells the lost
// connection, not the second try's reconnection that nobody answers.
TEST_F(Runner, AConnectionLostBeforeTheRenameIsToldAsThat) {
    kvtest::EscribirArchivo(destino + "a.pdf", "PDF-a");
    Comandos("a.pdf\n");
    for (const char* archivo : {"ComandosI.txt", "TODOS"}) {
        SCOPED_TRACE(archivo);
        ServidorFTP sePierde(QStringList{QStringLiteral("--gone-after-stor")});
        ASSERT_GT(sePierde.Puerto(), 0);
        const QString texto = Texto(QStringLiteral("NO"), QLatin1String(archivo))
                                  .replace(QStringLiteral("PUERTO=") + srv.PuertoTexto(),
                                           QStringLiteral("PUERTO=") + sePierde.PuertoTexto()) +
                              ItemParametro(QStringLiteral("REEMPLAZAR"), QStringLiteral("NO"));
        // The job fails with nothing written, and the reason names the host and port of the server
        // that went away.
        EXPECT_TRUE(Correr(texto));
        EXPECT_TRUE(ArchivosEscritos().isEmpty());
        const kv::MotivoTransferencia& m = MotivoUltimoFallo();
        EXPECT_EQ(m.fallo, kv::FalloTransferencia::ConexionCortada) << m.motivo.toStdString();
        EXPECT_TRUE(m.motivo.startsWith(QStringLiteral("Se cortó la conexión con el servidor FTP 127.0.0.1:") +
                                        sePierde.PuertoTexto()))
            << m.motivo.toStdString();
        EXPECT_TRUE(ui::testing::Shown().empty());
    }
}

TEST_F(Runner, CommandFileLineThatFailsIsRetriedAndShown) {
    // "falta.pdf" is absent from the local folder and "../fuera.pdf" points outside it; the
    // missing one is shown both as failed and as retried, and nothing reaches the server.
    Comandos("falta.pdf\n../fuera.pdf\n");
    EXPECT_TRUE(Correr(Texto(QStringLiteral("NO"), QStringLiteral("ComandosI.txt"))));
    const QStringList t = TextosNotificacion();
    EXPECT_TRUE(t.contains(QStringLiteral("Subiendo 1 de 2|** FALLO  falta.pdf")));
    EXPECT_TRUE(t.contains(QStringLiteral("Subiendo 1 de 2|** REINTENTANDO  falta.pdf")));
    EXPECT_TRUE(t.contains(QStringLiteral("Subiendo 2 de 2|** FALLO  ../fuera.pdf")));
    EXPECT_EQ(QDir(srv.Ruta("docs")).entryList(QDir::Files), QStringList());
}

TEST_F(Runner, OneFileUpDownAndDelete) {
    kvtest::EscribirArchivo(destino + "a.pdf", "PDF-a");
    // A DIRWEB of "/x/y" lands under x/y of the server's root, its folders made as needed;
    // single-file jobs in this test leave the flag true even when they succeed.
    EXPECT_TRUE(Correr(Texto(QStringLiteral("NO"), QStringLiteral("a.pdf"), QStringLiteral("/x/y"))));
    EXPECT_EQ(kvtest::LeerArchivo(srv.Ruta("x/y/a.pdf")), QByteArray("PDF-a"));
    EXPECT_EQ(TextosNotificacion(), QStringList{QStringLiteral("Subiendo Información|Subiendo a.pdf")});

    destino = local.path() + QStringLiteral("/nueva/");  // a missing local folder is created
    // DOWNLOAD is read without regard to case, as "si" here and "SI" below show.
    EXPECT_TRUE(Correr(Texto(QStringLiteral("si"), QStringLiteral("a.pdf"), QStringLiteral("/x/y"))));
    EXPECT_EQ(kvtest::LeerArchivo(destino + "a.pdf"), QByteArray("PDF-a"));
    EXPECT_EQ(TextosNotificacion(), QStringList{QStringLiteral("Descargando Información|Descargando a.pdf")});

    // BORRAR with one name deletes that file on the server and posts no notification text.
    EXPECT_TRUE(Correr(Texto(QStringLiteral("BORRAR"), QStringLiteral("a.pdf"), QStringLiteral("/x/y"))));
    EXPECT_FALSE(QFileInfo::exists(srv.Ruta("x/y/a.pdf")));
    EXPECT_TRUE(TextosNotificacion().isEmpty());
}

TEST_F(Runner, AllFilesBothWays) {
    kvtest::EscribirArchivo(destino + "uno.txt", "1");
    kvtest::EscribirArchivo(destino + ".oculto", "2");
    QDir(destino).mkdir(QStringLiteral("sub"));
    // Only files, hidden ones included, go up; the local folder "sub" does not.
    EXPECT_TRUE(Correr(Texto(QStringLiteral("BORRAR"), QStringLiteral("TODOS"))));  // uploads every file
    QStringList subidos = QDir(srv.Ruta("docs")).entryList(QDir::Files | QDir::Hidden);
    subidos.sort();
    EXPECT_EQ(subidos, (QStringList{QStringLiteral(".oculto"), QStringLiteral("uno.txt")}));

    destino = local.path() + QStringLiteral("/bajada/");
    QDir(srv.Ruta("docs")).mkdir(QStringLiteral("carpeta"));
    // The server folder "carpeta" is not downloaded, so the local files and folders equal the
    // uploaded files.
    EXPECT_TRUE(Correr(Texto(QStringLiteral("SI"), QStringLiteral("todos"))));
    QStringList bajados = QDir(destino).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
    bajados.sort();
    EXPECT_EQ(bajados, subidos);
}

// A folder holding names that differ only in case ("README" and "readme",
// ordinary on Linux servers) is downloaded whole, without a dialog.
TEST_F(Runner, DownloadAllKeepsNamesThatDifferOnlyInCase) {
    QDir(srv.Ruta()).mkdir(QStringLiteral("docs"));
    kvtest::EscribirArchivo(srv.Ruta("docs/README"), "mayusculas");
    kvtest::EscribirArchivo(srv.Ruta("docs/readme"), "minusculas");
    kvtest::EscribirArchivo(srv.Ruta("docs/zeta.txt"), "z");
    EXPECT_TRUE(Correr(Texto(QStringLiteral("SI"), QStringLiteral("TODOS"))));
    EXPECT_EQ(kvtest::LeerArchivo(destino + "README"), "mayusculas");
    EXPECT_EQ(kvtest::LeerArchivo(destino + "readme"), "minusculas");
    EXPECT_EQ(kvtest::LeerArchivo(destino + "zeta.txt"), "z");
    // The streamed prompt is evaluated only when the check fails, that is, when a dialog was
    // shown.
    EXPECT_TRUE(ui::testing::Shown().empty()) << ui::testing::Shown().front().prompt.toStdString();
}

// The environment's constructor clears the fallback server, so this test starts without one.
TEST_F(Runner, FallbackServerOnlyWhenSet) {
    kvtest::EscribirArchivo(destino + "a.pdf", "PDF-a");
    Comandos("a.pdf\n");
    const QString texto = Texto(QStringLiteral("NO"), QStringLiteral("ComandosI.txt"), QStringLiteral("docs"),
                                QStringLiteral("127.0.0.2"));
    EXPECT_TRUE(Correr(texto));  // unreachable and no fallback: nothing shown, flag stays
    EXPECT_TRUE(ui::testing::Shown().empty());
    EXPECT_FALSE(QFileInfo::exists(srv.Ruta("docs/a.pdf")));
    SetServidorAlternativo(QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(Correr(texto));
    EXPECT_TRUE(QFileInfo::exists(srv.Ruta("docs/a.pdf")));
}

TEST_F(Runner, WrongPasswordAndServerDown) {
    kvtest::EscribirArchivo(destino + "a.pdf", "PDF-a");
    // The password "mala" is refused at login, so no "docs" folder is made on the server.
    EXPECT_TRUE(Correr(Texto(QStringLiteral("NO"), QStringLiteral("a.pdf"), QStringLiteral("docs"),
                             QStringLiteral("127.0.0.1"), QStringLiteral("mala"))));
    EXPECT_FALSE(QFileInfo::exists(srv.Ruta("docs")));
    // With the server stopped, the download fails without a dialog or a visible notification, and
    // the local folder holds only its a.pdf.
    srv.Detener();
    EXPECT_TRUE(Correr(Texto(QStringLiteral("SI"), QStringLiteral("a.pdf"))));
    EXPECT_TRUE(ui::testing::Shown().empty());
    EXPECT_FALSE(NotificacionCargada() && Notificacion().isVisible());
    EXPECT_EQ(QDir(destino).entryList(QDir::Files), QStringList{QStringLiteral("a.pdf")});
}

TEST_F(Runner, MalformedTextGoesToTheErrorDialog) {
    kvtest::EscribirArchivo(destino + "a.pdf", "PDF-a");
    // The last item lacks its ";": PROXYPASS fails (PROXY, another key, is
    // not read inside it); Ignore goes on.
    const QString texto = Texto(QStringLiteral("NO"), QStringLiteral("a.pdf")) + QStringLiteral("PROXYPASS=x");
    // Ignore is queued as the answer to the Abort, Retry, Ignore dialog.
    ui::testing::QueueAnswer(ui::vbIgnore);
    EXPECT_TRUE(Correr(texto));
    ASSERT_EQ(ui::testing::Shown().size(), 1u);
    EXPECT_TRUE(ui::testing::Shown()[0].prompt.contains(QLatin1String("PROXYPASS")));
    const ui::ShownBox& b = ui::testing::Shown()[0];
    EXPECT_EQ(b.title, QStringLiteral("Atencion"));
    // The lowest three style bits choose the buttons.
    EXPECT_EQ(b.style & 7, ui::vbAbortRetryIgnore);
    EXPECT_TRUE(b.prompt.startsWith(QLatin1String("Error ")));
    // The prompt lists the file, the local folder, an empty "imagen" and the web folder, separated
    // by CR LF.
    EXPECT_TRUE(b.prompt.contains(QStringLiteral("\r\nArchivo:a.pdf\r\nDest: ") + destino +
                                  QStringLiteral("\r\nimagen: \r\nDirWeb docs")));
    // The password of the text is left out of the prompt.
    EXPECT_FALSE(b.prompt.contains(QLatin1String(ServidorFTP::kClave)));
    // After Ignore the job goes on, and the upload still happens.
    EXPECT_TRUE(QFileInfo::exists(srv.Ruta("docs/a.pdf")));

    // Abort leaves at once: nothing transferred.
    ui::testing::Reset();
    // Reset emptied the queue, so only this Abort answers the next dialog.
    ui::testing::QueueAnswer(ui::vbAbort);
    kvtest::EscribirArchivo(destino + "b.pdf", "PDF-b");
    EXPECT_TRUE(Correr(Texto(QStringLiteral("NO"), QStringLiteral("b.pdf")) + QStringLiteral("PROXYPASS=x")));
    EXPECT_EQ(ui::testing::Shown().size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(srv.Ruta("docs/b.pdf")));

    // A missing command file and a port that is no number.
    ui::testing::Reset();
    // No command file exists in TEMP this time, so the dialog names it.
    EXPECT_TRUE(Correr(Texto(QStringLiteral("NO"), QStringLiteral("ComandosI.txt"))));
    ASSERT_EQ(ui::testing::Shown().size(), 1u);  // answered Abort
    EXPECT_TRUE(ui::testing::Shown()[0].prompt.contains(QLatin1String("ComandosI.txt")));
    ui::testing::Reset();
    // A port "x1" is not a number, and this text also lacks USUARIO and DIRDESTINO; one dialog is
    // shown.
    EXPECT_TRUE(Correr(QStringLiteral("DOWNLOAD=NO;SERVER=127.0.0.1;PUERTO=x1;ARCHIVO=a.pdf;")));
    EXPECT_EQ(ui::testing::Shown().size(), 1u);
}
