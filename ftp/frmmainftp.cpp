/*
 * Builds the interactive FTP window and a one-line input dialog on top of a cFTP client. Every
 * button, the list's double click and Return in the directory field go through manejar. manejar
 * refuses to run while a transfer is under way and turns thrown errors into message boxes.
 * Handlers call the client, then ListarDirectorioRemoto rebuilds the list from the client's
 * Directory(). Each row keeps the server's own name, so later actions send that exact name back.
 * The window is a single instance held by a QPointer; it is created on first use and deleted when
 * closed.
 */
#include "frmmainftp.h"

#include "notificacion.h"
#include "outside/utilidades.h"
#include "outside/vb/seams.h"
#include "outside/vb/vb.h"
#include "rizadu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kv::ftp {

// ------------------------------------------------------------ input box

DlgTexto::DlgTexto(const QString& pregunta, const QString& titulo, const QString& propuesta, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("DlgTexto"));
    // An empty title falls back to the application's name.
    setWindowTitle(titulo.isEmpty() ? QApplication::applicationName() : titulo);
    auto* l = new QVBoxLayout(this);
    auto* etiqueta = new QLabel(pregunta, this);
    etiqueta->setObjectName(QStringLiteral("pregunta"));
    etiqueta->setWordWrap(true);
    respuesta_ = new QLineEdit(propuesta, this);
    respuesta_->setObjectName(QStringLiteral("respuesta"));
    auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
    l->addWidget(etiqueta);
    l->addWidget(respuesta_);
    l->addWidget(botones);
}

QString DlgTexto::texto() const { return respuesta_->text(); }

// Runs through the ui::ExecDialog seam; any result other than Accepted gives an empty string, so a
// cancel and an empty answer look the same to callers.
QString InputBox(const QString& pregunta, const QString& titulo, const QString& propuesta) {
    DlgTexto d(pregunta, titulo, propuesta);
    if (ui::ExecDialog(d) != QDialog::Accepted) return QString();
    return d.texto();
}

// ------------------------------------------------------------ the window

namespace {

// The notice of a transfer or a change that went well: no line in the error
// log.
void Exito(const QString& texto, int estilo = ui::vbOKOnly) {
    // The guard is a named local so it lives until MsgBox returns.
    const ui::UnloggedBoxes exito;
    ui::MsgBox(texto, estilo);
}

QString fechaGeneral(const QDateTime& t) {
    // ShortDate's date, a space, then a 24-hour time such as 14:05:09.
    return ShortDate(t.date()) + u' ' + t.time().toString(QStringLiteral("HH:mm:ss"));
}

// Each call opens its own user-scope store; the constructor reads and cmdConnect_Click writes the
// same "Settings" group.
QSettings ajustes() { return QSettings(QSettings::UserScope, QLatin1String(kAplicacionAjustes)); }

// A function-local static QPointer; it turns null by itself when the window is deleted, which lets
// VentanaFTP build a new one.
QPointer<frmMainFTP>& ventanaCargada() {
    static QPointer<frmMainFTP> p;
    return p;
}

}  // namespace

// The client exists before any control, because the signal connections below and the settings load
// both use it.
frmMainFTP::frmMainFTP(QWidget* parent) : QWidget(parent), mFTP(std::make_unique<cFTP>()) {
    setObjectName(QStringLiteral("frmMainFTP"));
    auto mk = [this](const char* nombre, QLineEdit*& e) {
        e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nombre));
    };
    mk("txtServer", txtServer);
    mk("txtUser", txtUser);
    mk("txtPassword", txtPassword);
    mk("TxtProxy", TxtProxy);
    mk("TxtProxyPass", TxtProxyPass);
    mk("TxtDir", TxtDir);
    txtPassword->setEchoMode(QLineEdit::Password);
    TxtProxyPass->setEchoMode(QLineEdit::Password);
    auto boton = [this](const char* nombre, const char* texto, QPushButton*& b) {
        b = new QPushButton(QString::fromUtf8(texto), this);
        b->setObjectName(QLatin1String(nombre));
    };
    boton("cmdConnect", "&Conectar", cmdConnect);
    boton("cmdDisconnect", "&Desconectar", cmdDisconnect);
    boton("cmdDownload", "Bajar Archivo del Servidor", cmdDownload);
    boton("cmdUpload", "Subir Archivo al Server", cmdUpload);
    boton("cmdRename", "Renombrar Archivo", cmdRename);
    boton("cmdDelete", "Eliminar Item", cmdDelete);
    boton("cmdCreateDir", "Crear un Directorio", cmdCreateDir);
    boton("cmdRefresh", "Refrescar Lista", cmdRefresh);
    auto opcion = [this](const char* nombre, const char* texto, QRadioButton*& o) {
        o = new QRadioButton(QString::fromUtf8(texto), this);
        o->setObjectName(QLatin1String(nombre));
    };
    opcion("optPassive", "Conexion Pasiva", optPassive);
    opcion("optActive", "Conexion Activa", optActive);
    opcion("optBin", "Transferencia de archivos binarios", optBin);
    opcion("optAscii", "Transferencia de archivos ASCII", optAscii);

    auto* conexion = new QGroupBox(QStringLiteral("Propiedades de Conexion"), this);
    auto* g = new QGridLayout(conexion);
    g->addWidget(new QLabel(QStringLiteral("Server:")), 0, 0);
    g->addWidget(txtServer, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Usuario:")), 1, 0);
    g->addWidget(txtUser, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Password:")), 2, 0);
    g->addWidget(txtPassword, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Proxy:")), 0, 2);
    g->addWidget(TxtProxy, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Password:")), 1, 2);
    g->addWidget(TxtProxyPass, 1, 3);
    g->addWidget(cmdConnect, 2, 2);
    g->addWidget(cmdDisconnect, 2, 3);
    auto* modo = new QGroupBox(QStringLiteral("Modo de conexion"), this);
    auto* lm = new QVBoxLayout(modo);
    lm->addWidget(optPassive);
    lm->addWidget(optActive);
    auto* tipo = new QGroupBox(QStringLiteral("Modo de Transferecia de archivos"), this);
    auto* lt = new QVBoxLayout(tipo);
    lt->addWidget(optBin);
    lt->addWidget(optAscii);
    auto* opciones = new QHBoxLayout;
    opciones->addWidget(modo);
    opciones->addWidget(tipo);

    lv = new QTreeWidget(this);
    lv->setObjectName(QStringLiteral("lv"));
    lv->setRootIsDecorated(false);
    lv->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Last Accessed"),
                         QStringLiteral("Attributes")});
    // Widths are written in twips and turned into pixels by integer division by kTwipsPorPixel.
    lv->setColumnWidth(0, 3000 / kTwipsPorPixel);
    lv->setColumnWidth(1, 1500 / kTwipsPorPixel);
    lv->setColumnWidth(2, 2000 / kTwipsPorPixel);
    lv->setColumnWidth(3, 1500 / kTwipsPorPixel);

    auto* botones = new QGridLayout;
    botones->addWidget(cmdDownload, 0, 0);
    botones->addWidget(cmdUpload, 0, 1);
    botones->addWidget(cmdRename, 1, 0);
    botones->addWidget(cmdDelete, 1, 1);
    botones->addWidget(cmdCreateDir, 2, 0);
    botones->addWidget(cmdRefresh, 2, 1);
    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setVisible(false);

    auto* l = new QVBoxLayout(this);
    l->addWidget(conexion);
    l->addLayout(opciones);
    l->addWidget(TxtDir);
    l->addWidget(lv, 1);
    l->addLayout(botones);
    l->addWidget(pb);
    resize(640, 560);

    // Wires a button's click to a member handler through manejar; the routine name becomes the
    // title of any error box that handler causes.
    auto en = [this](QPushButton* b, void (frmMainFTP::*h)(), const char* rutina) {
        connect(b, &QPushButton::clicked, this, [this, h, rutina] { manejar(rutina, [this, h] { (this->*h)(); }); });
    };
    en(cmdConnect, &frmMainFTP::cmdConnect_Click, "cmdConnect_Click");
    en(cmdDisconnect, &frmMainFTP::cmdDisconnect_Click, "cmdDisconnect_Click");
    en(cmdRefresh, &frmMainFTP::cmdRefresh_Click, "cmdRefresh_Click");
    en(cmdDownload, &frmMainFTP::cmdDownload_Click, "cmdDownload_Click");
    en(cmdUpload, &frmMainFTP::cmdUpload_Click, "cmdUpload_Click");
    en(cmdRename, &frmMainFTP::cmdRename_Click, "cmdRename_Click");
    en(cmdCreateDir, &frmMainFTP::cmdCreateDir_Click, "cmdCreateDir_Click");
    en(cmdDelete, &frmMainFTP::cmdDelete_Click, "cmdDelete_Click");
    connect(lv, &QTreeWidget::itemDoubleClicked, this, [this] { manejar("lv_DblClick", [this] { lv_DblClick(); }); });
    // The mode and transfer-type radios call the client directly, not through manejar, so they are
    // not blocked during a transfer.
    connect(optPassive, &QRadioButton::clicked, this, [this] { mFTP->SetModePassive(); });
    connect(optActive, &QRadioButton::clicked, this, [this] { mFTP->SetModeActive(); });
    connect(optBin, &QRadioButton::clicked, this, [this] { mFTP->SetTransferBinary(); });
    connect(optAscii, &QRadioButton::clicked, this, [this] { mFTP->SetTransferASCII(); });
    // Progress reports of the client drive this window's bar and, in interactive runs, the FrmMsg
    // bar.
    connect(mFTP.get(), &cFTP::FileTransferProgress, this, &frmMainFTP::mFTP_FileTransferProgress);
    // The filter turns Return in the directory field into a change of remote directory.
    TxtDir->installEventFilter(this);

    // Load: the last login, passive mode, binary transfers.
    QSettings s = ajustes();
    s.beginGroup(QStringLiteral("Settings"));
    txtServer->setText(s.value(QStringLiteral("Server")).toString());
    txtUser->setText(s.value(QStringLiteral("User")).toString());
    const QString guardada = s.value(QStringLiteral("Password")).toString();
    // An empty stored value leaves the field blank without deciphering anything.
    txtPassword->setText(guardada.isEmpty() ? QString() : Descifrar(guardada));
    // setChecked below does not emit clicked, so the client's modes are set directly to match the
    // checked radios.
    mFTP->SetModePassive();
    mFTP->SetTransferBinary();
    optPassive->setChecked(true);
    optBin->setChecked(true);
    setWindowTitle(QStringLiteral("No Conectado."));
}

frmMainFTP::~frmMainFTP() {
    // The client may already be gone, so it is checked before closing the connection.
    if (mFTP) mFTP->CloseConnection();
}

void frmMainFTP::manejar(const char* rutina, const std::function<void()>& f) {
    // Two busy signals are checked: the window's own flag, set by transferir, and the client's
    // Ocupado. While either holds, nothing runs and only the notice is shown.
    if (enTransferencia_ || mFTP->Ocupado()) {
        ui::MsgBox(QStringLiteral("Espere a que termine la transferencia en curso."), ui::vbExclamation,
                   QStringLiteral("Aviso al Operador"));
        return;
    }
    // VbError shows its number and description; other std exceptions show what(). Exceptions of
    // any other type are not caught here.
    try {
        f();
    } catch (const VbError& e) {
        ui::MsgBox(QStringLiteral("Error %1: %2").arg(e.number()).arg(e.description()), ui::vbCritical,
                   QLatin1String(rutina));
    } catch (const std::exception& e) {
        ui::MsgBox(QString::fromUtf8(e.what()), ui::vbCritical, QLatin1String(rutina));
    }
}

void frmMainFTP::closeEvent(QCloseEvent* e) {
    // While busy the close is ignored and the window stays open; this includes the close asked by
    // DescargarVentanaFTP.
    if (enTransferencia_ || mFTP->Ocupado()) {
        e->ignore();
        return;
    }
    mFTP->CloseConnection();
    e->accept();
}

bool frmMainFTP::eventFilter(QObject* o, QEvent* e) {
    // Only Return and Enter in TxtDir are taken. The list is rebuilt only when the client accepts
    // the new directory; every other key goes on to the base class.
    if (o == TxtDir && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            manejar("TxtDir_KeyPress", [this] {
                if (mFTP->SetFTPDirectory(TxtDir->text())) ListarDirectorioRemoto();
            });
            // Returning true keeps the key from reaching the line edit.
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void frmMainFTP::cmdConnect_Click() {
    QString servidor = txtServer->text();
    QString puerto = QStringLiteral("21");
    // "server:port" names another port than 21.
    static const QRegularExpression conPuerto(QStringLiteral("^([^:]+):(\\d+)$"));
    const QRegularExpressionMatch m = conPuerto.match(Trim(servidor));
    if (m.hasMatch()) {
        servidor = m.captured(1);
        puerto = m.captured(2);
    }
    // On failure nothing is listed and no login is saved.
    if (!mFTP->OpenConnection(servidor, txtUser->text(), txtPassword->text(), puerto)) {
        ui::MsgBox(QStringLiteral("No se pudo conectar"), ui::vbCritical, QStringLiteral("Aviso al Operador"));
        return;
    }
    // Every connection starts at the root; the result of the change is not checked.
    mFTP->SetFTPDirectory(QStringLiteral("/"));
    // The title shows the server field as typed, port included.
    setWindowTitle(QStringLiteral("Conectado a ") + txtServer->text() + QStringLiteral(" como ") + txtUser->text() +
                   QStringLiteral(" a la hora: ") + fechaGeneral(QDateTime::currentDateTime()));
    ListarDirectorioRemoto();
    // The login is stored only after a successful connection, with the password passed through
    // Cifrar.
    QSettings s = ajustes();
    s.beginGroup(QStringLiteral("Settings"));
    s.setValue(QStringLiteral("Server"), txtServer->text());
    s.setValue(QStringLiteral("User"), txtUser->text());
    s.setValue(QStringLiteral("Password"), Cifrar(txtPassword->text()));
}

void frmMainFTP::cmdDisconnect_Click() {
    // The list and title are cleared whatever CloseConnection does.
    mFTP->CloseConnection();
    lv->clear();
    setWindowTitle(QStringLiteral("No Conectado"));
}

void frmMainFTP::cmdRefresh_Click() { ListarDirectorioRemoto(); }

void frmMainFTP::ListarDirectorioRemoto() {
    // The field shows the current remote directory through NombreVisible. The listing is then
    // requested and the list rebuilt from the client's Directory().
    TxtDir->setText(NombreVisible(Trim(mFTP->GetFTPDirectory())));
    mFTP->GetDirectoryListing(QStringLiteral("*.*"));
    lv->clear();
    const QIcon dirIcono = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon archivoIcono = style()->standardIcon(QStyle::SP_FileIcon);
    // The ".." row comes first in every listing and has no UserRole data, so seleccionado falls
    // back to its text "..".
    auto* arriba = new QTreeWidgetItem(lv, QStringList{QStringLiteral("..")});
    arriba->setIcon(0, dirIcono);
    for (const cDirItem& it : mFTP->Directory()) {
        auto* fila = new QTreeWidgetItem(lv);
        // The visible text may differ from the server's name; actions use the UserRole copy.
        fila->setText(0, it.TextoNombre());
        fila->setData(0, Qt::UserRole, it.Filename);  // the server's name, byte for byte
        if (it.Directory) {
            fila->setIcon(0, dirIcono);
            fila->setText(1, QStringLiteral("< DIRECTORIO >"));
        } else {
            fila->setIcon(0, archivoIcono);
            fila->setText(1, QString::number(it.FileSize));
            // A date the listing could not read leaves the column blank.
            fila->setText(2, it.LastWriteTime.isValid() ? fechaGeneral(it.LastWriteTime) : QString());
            fila->setText(3, it.TextoAtributos());
        }
    }
}

// Gives the first selected row's server name, else its shown text; empty when nothing is selected.
QString frmMainFTP::seleccionado() const {
    const QList<QTreeWidgetItem*> sel = lv->selectedItems();
    if (sel.isEmpty()) return QString();
    const QVariant nombre = sel.first()->data(0, Qt::UserRole);
    return nombre.isValid() ? nombre.toString() : sel.first()->text(0);
}

// ".." moves up; a directory found in the listing is entered; a file is downloaded; a name not
// found in the listing does nothing. The list is rebuilt in every case, even with nothing
// selected.
void frmMainFTP::lv_DblClick() {
    const QString nombre = seleccionado();
    if (!nombre.isEmpty()) {
        if (nombre == QLatin1String("..")) {
            mFTP->SetFTPDirectory(QStringLiteral(".."));
        } else if (const cDirItem* it = mFTP->Directory().Buscar(nombre)) {
            if (it->Directory) mFTP->SetFTPDirectory(nombre);
            else descargar(nombre);
        }
    }
    ListarDirectorioRemoto();
}

// Save mode accepts a new name, open mode only an existing file. On cancel it returns false and
// leaves ruta untouched; the callers ignore the result and rely on ruta staying empty.
bool frmMainFTP::pedirArchivo(bool guardar, QString& ruta) {
    QFileDialog d(this,
                  guardar ? QStringLiteral("Guardar el archivo como") : QStringLiteral("Elegir el archivo a subir"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(guardar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(guardar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (ui::ExecDialog(d) != QDialog::Accepted) return false;
    ruta = d.selectedFiles().value(0);
    return true;
}

// The progress bar is shown and hidden, and the list rebuilt, even when there is nothing to run.
void frmMainFTP::transferir(bool hay, const std::function<bool()>& op, const QString& exito, const QString& unidad) {
    pb->setVisible(true);
    QElapsedTimer reloj;
    reloj.start();
    if (hay) {
        // The flag is raised only around op, so clicks handled while the transfer runs are refused
        // by manejar.
        enTransferencia_ = true;
        const bool ok = op();
        enTransferencia_ = false;
        // Example: 12345 ms elapsed gives 12.345 seconds, formatted with the pattern ###,##0.00.
        if (!ok) ui::MsgBox(mFTP->GetLastErrorMessage());
        else Exito(exito + FormatNumber(reloj.elapsed() / 1000.0, QStringLiteral("###,##0.00")) + unidad);
    }
    pb->setVisible(false);
    ListarDirectorioRemoto();
}

void frmMainFTP::descargar(const QString& remotoElegido) {
    // The chosen name is copied because the lambda below captures by reference and runs inside
    // transferir.
    QString remoto = remotoElegido;
    QString local;
    pedirArchivo(true, local);
    // A cancelled or blank save path leaves local empty, so no transfer runs.
    local = Trim(local);
    transferir(
        !local.isEmpty(), [&] { return mFTP->FTPDownloadFile(local, remoto); }, QStringLiteral("Bajada completada en "),
        QStringLiteral(" Segundos."));
}

// "..", an empty selection and directories are skipped. A name missing from the listing still goes
// on to download.
void frmMainFTP::cmdDownload_Click() {
    const QString nombre = seleccionado();
    if (nombre.isEmpty() || nombre == QLatin1String("..")) return;
    const cDirItem* it = mFTP->Directory().Buscar(nombre);
    if (it && it->Directory) return;
    descargar(nombre);
}

void frmMainFTP::cmdUpload_Click() {
    QString local;
    pedirArchivo(false, local);
    // The remote name is the local file's base name. A cancelled dialog leaves local empty, so the
    // name is empty and nothing is sent, though the list is still rebuilt.
    QString remoto = Trim(QFileInfo(local).fileName());
    transferir(
        !remoto.isEmpty(), [&] { return mFTP->FTPUploadFile(local, remoto); },
        QStringLiteral("Subida de archivos completa en "), QStringLiteral(" segundos."));
}

// Only files found in the listing can be renamed here; directories and unknown names return
// silently.
void frmMainFTP::cmdRename_Click() {
    const QString nombre = seleccionado();
    if (nombre.isEmpty() || nombre == QLatin1String("..")) return;
    const cDirItem* it = mFTP->Directory().Buscar(nombre);
    if (!it || it->Directory) return;
    const QString nuevo = Trim(InputBox(QStringLiteral("Por favor ingrese un nuevo nombre para este archivo:")));
    // A blank or cancelled answer changes nothing.
    if (nuevo.isEmpty()) return;
    if (mFTP->RenameFTPFile(nombre, nuevo)) {
        Exito(QStringLiteral("Se ha renombrado al archivo correctamente"));
        ListarDirectorioRemoto();
    } else {
        ui::MsgBox(mFTP->GetLastErrorMessage());
    }
}

void frmMainFTP::cmdCreateDir_Click() {
    // A blank or cancelled name creates nothing; on failure the list is not rebuilt.
    const QString nombre = Trim(InputBox(QStringLiteral("Por Favor ingrese el nombre para el directorio:")));
    if (nombre.isEmpty()) return;
    if (mFTP->CreateFTPDirectory(nombre)) {
        Exito(QStringLiteral("El Directorio ") + nombre + QStringLiteral(" fue creado correctamente"),
              ui::vbInformation);
        ListarDirectorioRemoto();
    } else {
        ui::MsgBox(mFTP->GetLastErrorMessage());
    }
}

void frmMainFTP::cmdDelete_Click() {
    const QString nombre = seleccionado();
    if (nombre.isEmpty() || nombre == QLatin1String("..")) return;
    if (ui::MsgBox(QStringLiteral("Esta usted seguro que desea eliminar") + NombreVisible(nombre) + u'?',
                   ui::vbYesNo | ui::vbQuestion, QStringLiteral("Delete?")) != ui::vbYes)
        return;
    // The listing entry decides whether the directory or the file command is used. Either failure
    // ends at the last error message below.
    const cDirItem& it = mFTP->Directory().Item(nombre);
    if (it.Directory) {
        if (mFTP->RemoveFTPDirectory(nombre)) {
            Exito(QStringLiteral("El directorio ") + NombreVisible(nombre) +
                      QStringLiteral(" fue eliminado correctamente"),
                  ui::vbInformation);
            ListarDirectorioRemoto();
            return;
        }
    } else if (mFTP->DeleteFTPFile(nombre)) {
        Exito(QStringLiteral("El Archivo ") + NombreVisible(nombre) + QStringLiteral(" fue eliminado correctamente."),
              ui::vbInformation);
        ListarDirectorioRemoto();
        return;
    }
    ui::MsgBox(mFTP->GetLastErrorMessage());
}

void frmMainFTP::mFTP_FileTransferProgress(qint64 actual, qint64 total) {
    // FrmMsg's bar is touched only in interactive runs, and VentanaMsg() creates that window if it
    // is not loaded. Both maximums are set on every report, and the scale follows the total.
    if (!gFTPEnNotificacion) PonerMaximo(VentanaMsg().pb, total);
    PonerMaximo(pb, total);
    // The value is set only while actual < total, so the final report with actual == total leaves
    // both bars at their previous value.
    if (actual < total) {
        PonerValor(pb, actual);
        if (!gFTPEnNotificacion) PonerValor(VentanaMsg().pb, actual);
    }
}

frmMainFTP& VentanaFTP() {
    auto& p = ventanaCargada();
    // WA_DeleteOnClose makes a closed window delete itself and null the pointer. The next call
    // builds a fresh one, which reads the saved login again.
    if (!p) {
        p = new frmMainFTP();
        p->setAttribute(Qt::WA_DeleteOnClose);
    }
    return *p;
}

bool VentanaFTPCargada() { return !ventanaCargada().isNull(); }

void DescargarVentanaFTP() {
    auto& p = ventanaCargada();
    if (!p) return;
    // While the client is busy, only a close is asked, and closeEvent refuses it. Otherwise the
    // window is deleted at once, and its destructor closes the connection.
    if (p->cliente().Ocupado()) {
        p->close();
        return;
    }
    delete p.data();
}

}  // namespace kv::ftp
