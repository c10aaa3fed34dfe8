// The FTP window driven with keys and mouse against a real server.
#include "fixtures.h"
#include "ftp/frmmainftp.h"
#include "ftp/notificacion.h"
#include "ftp/rizadu.h"
#include "outside/utilidades.h"
#include "outside/vb/seams.h"
#include "servidor_ftp.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace kv::ftp;
using kvtest::ServidorFTP;
namespace ui = kv::ui;
using kvtest::Control;

namespace {

class VentanaFTPTest : public ::testing::Test {
protected:
    // Runs before each test. It stops the test if the server did not start (port 0 or less),
    // clears what ui::testing has recorded and sets gFTPEnNotificacion to false, so no earlier
    // test's value carries over. It then installs the handler that answers every modal dialog the
    // window opens.
    void SetUp() override {
        ASSERT_GT(srv.Puerto(), 0);
        ui::testing::Reset();
        gFTPEnNotificacion = false;
        // File dialogs get `archivo` selected and accepted. When `archivo` is empty they are
        // rejected, which is how a test cancels an upload or download. A dialog holding a
        // QLineEdit named "respuesta" is an input prompt: its "pregunta" label text is added to
        // `preguntas`, `respuesta` is typed in, and the dialog is accepted. Any other dialog is
        // rejected.
        ui::testing::SetDialogHandler([this](QDialog& d) {
            if (auto* f = qobject_cast<QFileDialog*>(&d)) {
                if (archivo.isEmpty()) return int(QDialog::Rejected);
                f->selectFile(archivo);
                return int(QDialog::Accepted);
            }
            if (auto* t = d.findChild<QLineEdit*>(QStringLiteral("respuesta"))) {
                // The prompt is recorded so tests can check which question was asked and how many
                // times, or that none was asked at all.
                preguntas << d.findChild<QLabel*>(QStringLiteral("pregunta"))->text();
                t->setText(respuesta);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
    }
    // Resets the ui::testing state again after each test, so recorded messages and queued answers
    // do not reach the next test.
    void TearDown() override { ui::testing::Reset(); }

    // The caller owns the shown window. Tests that need it closed before reading settings keep it
    // inside an inner scope.
    std::unique_ptr<frmMainFTP> Abrir() {
        auto w = std::make_unique<frmMainFTP>();
        w->show();
        return w;
    }
    void Conectar(frmMainFTP& w, const QString& clave = QLatin1String(ServidorFTP::kClave)) {
        auto* servidor = Control<QLineEdit>(w, "txtServer");
        auto* usuario = Control<QLineEdit>(w, "txtUser");
        auto* password = Control<QLineEdit>(w, "txtPassword");
        for (QLineEdit* e : {servidor, usuario, password}) e->clear();
        QTest::keyClicks(servidor, QStringLiteral("127.0.0.1:") + srv.PuertoTexto());
        QTest::keyClicks(usuario, QLatin1String(ServidorFTP::kUsuario));
        QTest::keyClicks(password, clave);
        QTest::mouseClick(Control<QPushButton>(w, "cmdConnect"), Qt::LeftButton);
    }
    // Exact match on column 0, first hit only. It returns nullptr when no row has the name, which
    // tests use to check that a row is gone after a refresh.
    QTreeWidgetItem* Fila(frmMainFTP& w, const QString& nombre) {
        const auto l = Control<QTreeWidget>(w, "lv")->findItems(nombre, Qt::MatchExactly, 0);
        return l.isEmpty() ? nullptr : l.first();
    }
    // Clicks the centre of the row's rectangle inside the viewport, as a user would. If the row is
    // missing or does not end up selected, the ASSERT returns from this helper only, and the test
    // goes on with the failure recorded.
    void Elegir(frmMainFTP& w, const QString& nombre) {
        QTreeWidgetItem* it = Fila(w, nombre);
        ASSERT_NE(it, nullptr) << nombre.toStdString();
        auto* lv = Control<QTreeWidget>(w, "lv");
        QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, lv->visualItemRect(it).center());
        ASSERT_TRUE(it->isSelected());
    }
    // A single click comes before the double click at the same point. On a folder row the window
    // then changes folder; on a file row it downloads through the save dialog.
    void DobleClic(frmMainFTP& w, const QString& nombre) {
        QTreeWidgetItem* it = Fila(w, nombre);
        ASSERT_NE(it, nullptr) << nombre.toStdString();
        auto* lv = Control<QTreeWidget>(w, "lv");
        const QPoint p = lv->visualItemRect(it).center();
        QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(lv->viewport(), Qt::LeftButton, {}, p);
    }
    // Column 0 of every top-level row in list order, with ".." included, so an empty folder gives
    // {".."}.
    QStringList Nombres(frmMainFTP& w) {
        QStringList n;
        auto* lv = Control<QTreeWidget>(w, "lv");
        for (int i = 0; i < lv->topLevelItemCount(); ++i) n << lv->topLevelItem(i)->text(0);
        return n;
    }
    // Prompt of the most recent message box, or an empty string when none has been shown.
    QString UltimoMensaje() const {
        return ui::testing::Shown().empty() ? QString() : ui::testing::Shown().back().prompt;
    }

    // Declared before `srv`, so the isolated settings exist before the server and window are
    // built.
    kvtest::AjustesAislados ajustes;
    ServidorFTP srv;
    QTemporaryDir local;
    // `archivo` answers file dialogs and `respuesta` answers input prompts. Tests set them before
    // the click that opens the dialog.
    QString archivo, respuesta;
    QStringList preguntas;
};

// Opens the same user-scope settings store the window uses, so tests can read what it saved.
QSettings Ajustes() { return QSettings(QSettings::UserScope, QLatin1String(kAplicacionAjustes)); }

}  // namespace

// A failed login shows exactly one critical box, leaves the title alone and saves nothing. A
// successful login saves the password in a form that is not the clear text but decrypts back to
// it. The next window comes up prefilled, and disconnecting empties the list.
TEST_F(VentanaFTPTest, LoginRememberedEncipheredOnlyWhenItWorks) {
    {
        auto w = Abrir();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("No Conectado."));
        EXPECT_TRUE(Control<QRadioButton>(*w, "optPassive")->isChecked() &&
                    Control<QRadioButton>(*w, "optBin")->isChecked());
        Conectar(*w, QStringLiteral("mala"));
        ASSERT_EQ(ui::testing::Shown().size(), 1u);
        EXPECT_EQ(ui::testing::Shown()[0].prompt, QStringLiteral("No se pudo conectar"));
        EXPECT_EQ(ui::testing::Shown()[0].title, QStringLiteral("Aviso al Operador"));
        EXPECT_EQ(ui::testing::Shown()[0].style, ui::vbCritical);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("No Conectado."));
        // Nothing is written on failure; the server key stands for the whole saved login.
        EXPECT_FALSE(Ajustes().contains(QStringLiteral("Settings/Server")));

        Conectar(*w);
        EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Conectado a 127.0.0.1:") + srv.PuertoTexto() +
                                                QStringLiteral(" como operador a la hora: ")));
        EXPECT_EQ(Control<QLineEdit>(*w, "TxtDir")->text(), QStringLiteral("/"));
        EXPECT_EQ(Nombres(*w), QStringList{QStringLiteral("..")});  // an empty folder
    }
    // Read only after the inner scope has destroyed the first window.
    QSettings s = Ajustes();
    const QString guardada = s.value(QStringLiteral("Settings/Password")).toString();
    EXPECT_NE(guardada, QLatin1String(ServidorFTP::kClave));
    EXPECT_FALSE(guardada.contains(QLatin1String(ServidorFTP::kClave)));
    EXPECT_EQ(kv::Descifrar(guardada), QLatin1String(ServidorFTP::kClave));
    auto w = Abrir();
    EXPECT_EQ(Control<QLineEdit>(*w, "txtServer")->text(), QStringLiteral("127.0.0.1:") + srv.PuertoTexto());
    EXPECT_EQ(Control<QLineEdit>(*w, "txtUser")->text(), QLatin1String(ServidorFTP::kUsuario));
    EXPECT_EQ(Control<QLineEdit>(*w, "txtPassword")->text(), QLatin1String(ServidorFTP::kClave));
    QTest::mouseClick(Control<QPushButton>(*w, "cmdDisconnect"), Qt::LeftButton);
    // After a disconnect the title has no trailing period, unlike the title shown before any
    // connection; the test pins both texts exactly.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("No Conectado"));
    EXPECT_EQ(Control<QTreeWidget>(*w, "lv")->topLevelItemCount(), 0);
}

TEST_F(VentanaFTPTest, UploadDownloadRenameDelete) {
    auto w = Abrir();
    Conectar(*w);
    // 5 MiB is large enough for progress signals to arrive while the upload is still running.
    const QByteArray datos = kvtest::Bytes(5 * 1024 * 1024);
    kvtest::EscribirArchivo(local.path() + "/informe 1.pdf", datos);
    kvtest::EscribirArchivo(srv.Ruta("cero.txt"), QByteArray());

    // While the upload runs, another operation is refused.
    bool rechazada = false;
    // Only progress with done < total counts. Once the refusal has been seen, `rechazada` stays
    // true and no further clicks are sent. `w.get()` as context ends the connection together with
    // the window.
    QObject::connect(&w->cliente(), &cFTP::FileTransferProgress, w.get(), [&](qint64 a, qint64 t) {
        if (a >= t || rechazada) return;
        EXPECT_TRUE(Control<QProgressBar>(*w, "pb")->isVisible());
        QTest::mouseClick(Control<QPushButton>(*w, "cmdRefresh"), Qt::LeftButton);
        rechazada = UltimoMensaje() == QStringLiteral("Espere a que termine la transferencia en curso.");
    });
    archivo = local.path() + "/informe 1.pdf";
    QTest::mouseClick(Control<QPushButton>(*w, "cmdUpload"), Qt::LeftButton);
    EXPECT_TRUE(rechazada);
    EXPECT_TRUE(UltimoMensaje().startsWith(QLatin1String("Subida de archivos completa en ")));
    EXPECT_TRUE(UltimoMensaje().endsWith(QLatin1String(" segundos.")));
    EXPECT_FALSE(Control<QProgressBar>(*w, "pb")->isVisible());
    EXPECT_EQ(kvtest::LeerArchivo(srv.Ruta("informe 1.pdf")), datos);
    QTreeWidgetItem* fila = Fila(*w, QStringLiteral("informe 1.pdf"));
    ASSERT_NE(fila, nullptr);
    EXPECT_EQ(fila->text(1), QString::number(datos.size()));
    // The time the server wrote the file, under the pinned regional settings,
    // and the attributes of a plain file.
    const QDateTime listado = QDateTime::fromString(fila->text(2), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    ASSERT_TRUE(listado.isValid()) << fila->text(2).toStdString();
    const QDateTime escrito = QFileInfo(srv.Ruta("informe 1.pdf")).lastModified();
    // Listing and disk may disagree by up to one second, for example 10:00:00 shown against
    // 10:00:00.7 written.
    EXPECT_LE(qAbs(listado.secsTo(escrito)), 1) << fila->text(2).toStdString();
    // The attributes column text of a plain file is compared exactly, spaces included.
    EXPECT_EQ(fila->text(3), QStringLiteral(" -  -  -  -  N  -  -  -  - "));
    // A zero-byte file still shows a size of "0", not a blank cell.
    EXPECT_EQ(Fila(*w, QStringLiteral("cero.txt"))->text(1), QStringLiteral("0"));

    // Download with the save dialog.
    Elegir(*w, QStringLiteral("informe 1.pdf"));
    archivo = local.path() + "/bajado.pdf";
    QTest::mouseClick(Control<QPushButton>(*w, "cmdDownload"), Qt::LeftButton);
    EXPECT_TRUE(UltimoMensaje().startsWith(QLatin1String("Bajada completada en "))) << UltimoMensaje().toStdString();
    EXPECT_EQ(kvtest::LeerArchivo(archivo), datos);

    // The ".." row: download, rename and delete do nothing at all.
    const size_t antes = ui::testing::Shown().size();
    // With ".." selected, the three buttons must neither show a message nor ask anything.
    Elegir(*w, QStringLiteral(".."));
    for (const char* boton : {"cmdDownload", "cmdRename", "cmdDelete"})
        QTest::mouseClick(Control<QPushButton>(*w, boton), Qt::LeftButton);
    EXPECT_EQ(ui::testing::Shown().size(), antes);
    EXPECT_TRUE(preguntas.isEmpty());

    Elegir(*w, QStringLiteral("informe 1.pdf"));
    // Leading and trailing spaces are expected to be trimmed, giving "final.pdf" on the server.
    respuesta = QStringLiteral("  final.pdf ");
    QTest::mouseClick(Control<QPushButton>(*w, "cmdRename"), Qt::LeftButton);
    EXPECT_EQ(preguntas, QStringList{QStringLiteral("Por favor ingrese un nuevo nombre para este archivo:")});
    EXPECT_EQ(UltimoMensaje(), QStringLiteral("Se ha renombrado al archivo correctamente"));
    EXPECT_TRUE(QFileInfo::exists(srv.Ruta("final.pdf")));
    ASSERT_NE(Fila(*w, QStringLiteral("final.pdf")), nullptr);

    Elegir(*w, QStringLiteral("final.pdf"));
    // The first answer, No, must leave the file; the queued Yes then deletes it. The confirmation
    // text is pinned exactly as the window builds it.
    ui::testing::QueueAnswer(ui::vbNo);
    QTest::mouseClick(Control<QPushButton>(*w, "cmdDelete"), Qt::LeftButton);
    EXPECT_EQ(UltimoMensaje(), QStringLiteral("Esta usted seguro que desea eliminarfinal.pdf?"));
    EXPECT_TRUE(QFileInfo::exists(srv.Ruta("final.pdf")));
    ui::testing::QueueAnswer(ui::vbYes);
    QTest::mouseClick(Control<QPushButton>(*w, "cmdDelete"), Qt::LeftButton);
    EXPECT_EQ(UltimoMensaje(), QStringLiteral("El Archivo final.pdf fue eliminado correctamente."));
    EXPECT_FALSE(QFileInfo::exists(srv.Ruta("final.pdf")));
    EXPECT_EQ(Fila(*w, QStringLiteral("final.pdf")), nullptr);
}

// Folder creation trims its input. A second create with the same name shows the server's own 550
// reply. Typing a path relative to the current folder with a trailing slash lands on "/nueva". A
// folder that does not exist leaves the typed text in place and the client where it was.
TEST_F(VentanaFTPTest, DirectoriesByButtonDoubleClickAndTyping) {
    auto w = Abrir();
    Conectar(*w);
    respuesta = QStringLiteral(" nueva ");
    QTest::mouseClick(Control<QPushButton>(*w, "cmdCreateDir"), Qt::LeftButton);
    EXPECT_EQ(UltimoMensaje(), QStringLiteral("El Directorio nueva fue creado correctamente"));
    EXPECT_EQ(Fila(*w, QStringLiteral("nueva"))->text(1), QStringLiteral("< DIRECTORIO >"));
    QTest::mouseClick(Control<QPushButton>(*w, "cmdCreateDir"), Qt::LeftButton);  // exists: the server's reply
    EXPECT_TRUE(UltimoMensaje().startsWith(QLatin1String("550"))) << UltimoMensaje().toStdString();

    DobleClic(*w, QStringLiteral("nueva"));
    EXPECT_EQ(Control<QLineEdit>(*w, "TxtDir")->text(), QStringLiteral("/nueva"));
    EXPECT_EQ(Nombres(*w), QStringList{QStringLiteral("..")});
    DobleClic(*w, QStringLiteral(".."));
    EXPECT_EQ(Control<QLineEdit>(*w, "TxtDir")->text(), QStringLiteral("/"));

    // Focus and select-all make the typed keys replace the current path instead of appending to
    // it.
    Control<QLineEdit>(*w, "TxtDir")->setFocus();
    Control<QLineEdit>(*w, "TxtDir")->selectAll();
    QTest::keyClicks(Control<QLineEdit>(*w, "TxtDir"), QStringLiteral("nueva/"));
    QTest::keyClick(Control<QLineEdit>(*w, "TxtDir"), Qt::Key_Return);
    EXPECT_EQ(Control<QLineEdit>(*w, "TxtDir")->text(), QStringLiteral("/nueva"));
    Control<QLineEdit>(*w, "TxtDir")->selectAll();
    QTest::keyClicks(Control<QLineEdit>(*w, "TxtDir"), QStringLiteral("/no-existe"));
    QTest::keyClick(Control<QLineEdit>(*w, "TxtDir"), Qt::Key_Return);
    EXPECT_EQ(Control<QLineEdit>(*w, "TxtDir")->text(), QStringLiteral("/no-existe"));  // silently left as it was
    EXPECT_EQ(w->cliente().GetFTPDirectory(), QStringLiteral("/nueva"));

    QTest::mouseClick(Control<QPushButton>(*w, "cmdRefresh"), Qt::LeftButton);
    DobleClic(*w, QStringLiteral(".."));
    Elegir(*w, QStringLiteral("nueva"));
    ui::testing::QueueAnswer(ui::vbYes);
    QTest::mouseClick(Control<QPushButton>(*w, "cmdDelete"), Qt::LeftButton);
    EXPECT_EQ(UltimoMensaje(), QStringLiteral("El directorio nueva fue eliminado correctamente"));
    EXPECT_FALSE(QFileInfo::exists(srv.Ruta("nueva")));
}

// A double click on a file downloads it. When the file has vanished from the server, the download
// leaves no local file, not even a hidden partial one, and the list is refreshed without it.
TEST_F(VentanaFTPTest, FailedDownloadLeavesNoLocalFileAndDoubleClickDownloads) {
    auto w = Abrir();
    kvtest::EscribirArchivo(srv.Ruta("doc.txt"), "contenido");
    Conectar(*w);
    archivo = local.path() + "/doc.txt";
    DobleClic(*w, QStringLiteral("doc.txt"));
    EXPECT_EQ(kvtest::LeerArchivo(archivo), QByteArray("contenido"));

    // The file goes away behind the window's back: the error, no local file.
    QFile::remove(srv.Ruta("doc.txt"));
    Elegir(*w, QStringLiteral("doc.txt"));
    archivo = local.path() + "/otro.txt";
    QTest::mouseClick(Control<QPushButton>(*w, "cmdDownload"), Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(archivo));
    // QDir::Hidden is included so a leftover temporary file would also be caught.
    EXPECT_EQ(QDir(local.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("doc.txt")});
    EXPECT_EQ(Fila(*w, QStringLiteral("doc.txt")), nullptr);  // listed again

    // Cancelled dialogs end quietly.
    archivo.clear();
    const size_t antes = ui::testing::Shown().size();
    QTest::mouseClick(Control<QPushButton>(*w, "cmdUpload"), Qt::LeftButton);
    EXPECT_EQ(ui::testing::Shown().size(), antes);
}

// An empty file downloads as an empty file; a file deleted since the listing
// is refused with its own reason, never an earlier failure's text.
TEST_F(VentanaFTPTest, EmptyFileDownloadsAndAVanishedOneSaysWhy) {
    kvtest::EscribirArchivo(srv.Ruta("cero.txt"), QByteArray());
    kvtest::EscribirArchivo(srv.Ruta("doc.txt"), "contenido");
    auto w = Abrir();
    Conectar(*w);
    // Creating a folder under an existing file's name leaves a 550 failure on record. The later
    // download error is then checked not to repeat that text.
    respuesta = QStringLiteral("cero.txt");  // a name that exists: an earlier failure
    QTest::mouseClick(Control<QPushButton>(*w, "cmdCreateDir"), Qt::LeftButton);
    const QString anterior = UltimoMensaje();
    ASSERT_TRUE(anterior.startsWith(QLatin1String("550"))) << anterior.toStdString();

    Elegir(*w, QStringLiteral("cero.txt"));
    archivo = local.path() + "/cero.txt";
    QTest::mouseClick(Control<QPushButton>(*w, "cmdDownload"), Qt::LeftButton);
    EXPECT_TRUE(UltimoMensaje().startsWith(QLatin1String("Bajada completada en "))) << UltimoMensaje().toStdString();
    EXPECT_TRUE(QFileInfo(archivo).isFile());
    // The empty download must exist as a file of size 0, not be skipped.
    EXPECT_EQ(QFileInfo(archivo).size(), 0);

    QFile::remove(srv.Ruta("doc.txt"));
    Elegir(*w, QStringLiteral("doc.txt"));
    archivo = local.path() + "/doc.txt";
    const size_t antes = ui::testing::Shown().size();
    QTest::mouseClick(Control<QPushButton>(*w, "cmdDownload"), Qt::LeftButton);
    // Exactly one new message, carrying the missing file's own reason.
    ASSERT_EQ(ui::testing::Shown().size(), antes + 1);
    const QString motivo = UltimoMensaje();
    EXPECT_TRUE(motivo.contains(QLatin1String("El archivo doc.txt no existe en el servidor"))) << motivo.toStdString();
    EXPECT_NE(motivo, anterior);
    EXPECT_FALSE(QFileInfo::exists(archivo));
}

// Names that differ only in case are listed and fetched each as itself.
TEST_F(VentanaFTPTest, NamesThatDifferOnlyInCase) {
    // Two files whose names differ only in case must show as two rows without any error. The
    // double click must fetch the lowercase one's content.
    auto w = Abrir();
    kvtest::EscribirArchivo(srv.Ruta("README"), "mayusculas");
    kvtest::EscribirArchivo(srv.Ruta("readme"), "minusculas");
    Conectar(*w);
    QStringList nombres = Nombres(*w);
    nombres.sort();
    EXPECT_EQ(nombres, (QStringList{QStringLiteral(".."), QStringLiteral("README"), QStringLiteral("readme")}));
    EXPECT_TRUE(ui::testing::Shown().empty()) << UltimoMensaje().toStdString();
    archivo = local.path() + "/bajado";
    DobleClic(*w, QStringLiteral("readme"));
    EXPECT_EQ(kvtest::LeerArchivo(archivo), QByteArray("minusculas"));
}

// A name an older program wrote in the single-byte code page is shown in
// words, and fetched, renamed and deleted under the server's own bytes.
TEST_F(VentanaFTPTest, NamesInTheOldCodePage) {
    // Ruta() ends with a separator, so names are appended directly, and chopped(1) at the end
    // gives the folder itself for listing.
    const QByteArray home = srv.Ruta().toUtf8();
    // The name is written as raw bytes that are not UTF-8. The window must list it as the words
    // expected below and act on it by those same bytes.
    ASSERT_TRUE(kvtest::EscribirBytes(home + "P\xE1gina \xD1"
                                             "and\xFA.pdf",
                                      "viejo"));
    ASSERT_TRUE(kvtest::EscribirBytes(home + "\xC9xito.txt", "x"));
    auto w = Abrir();
    Conectar(*w);
    QStringList nombres = Nombres(*w);
    nombres.sort();
    EXPECT_EQ(nombres,
              (QStringList{QStringLiteral(".."), QStringLiteral("Página Ñandú.pdf"), QStringLiteral("Éxito.txt")}));

    archivo = local.path() + "/bajado.pdf";
    DobleClic(*w, QStringLiteral("Página Ñandú.pdf"));
    EXPECT_EQ(kvtest::LeerArchivo(archivo), QByteArray("viejo"));

    Elegir(*w, QStringLiteral("Página Ñandú.pdf"));
    respuesta = QStringLiteral("renombrado.pdf");
    QTest::mouseClick(Control<QPushButton>(*w, "cmdRename"), Qt::LeftButton);
    EXPECT_EQ(UltimoMensaje(), QStringLiteral("Se ha renombrado al archivo correctamente"));
    // The new name is checked as bytes on disk, after a rename done from the row the window shows
    // in words.
    EXPECT_EQ(kvtest::LeerBytes(home + "renombrado.pdf"), QByteArray("viejo"));

    Elegir(*w, QStringLiteral("Éxito.txt"));
    ui::testing::QueueAnswer(ui::vbYes);
    QTest::mouseClick(Control<QPushButton>(*w, "cmdDelete"), Qt::LeftButton);
    EXPECT_EQ(UltimoMensaje(), QStringLiteral("El Archivo Éxito.txt fue eliminado correctamente."));
    // Only the renamed file is left, so the old-byte name was removed by the rename and the other
    // file by the delete.
    EXPECT_EQ(kvtest::NombresBytes(home.chopped(1)), QList<QByteArray>{QByteArray("renombrado.pdf")});
}
