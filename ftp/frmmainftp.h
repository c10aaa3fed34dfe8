// The interactive FTP window: log in, browse, download, upload, rename,
// delete and create directories; the last login is remembered (the password
// enciphered).
#pragma once

#include "cftp.h"

#include <QDialog>
#include <QWidget>
#include <memory>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class QProgressBar;
class QLabel;

namespace kv::ftp {

// A one-line question (the input box): label "pregunta", field "respuesta".
class DlgTexto : public QDialog {
    Q_OBJECT
public:
    DlgTexto(const QString& pregunta, const QString& titulo, const QString& propuesta, QWidget* parent = nullptr);
    QString texto() const;

private:
    QLineEdit* respuesta_;
};
// Asks through the dialog seam; empty when cancelled.
QString InputBox(const QString& pregunta, const QString& titulo = QString(), const QString& propuesta = QString());

class frmMainFTP : public QWidget {
    Q_OBJECT
public:
    explicit frmMainFTP(QWidget* parent = nullptr);
    ~frmMainFTP() override;

    // The FTP client of the window (its controls are private, each named by
    // its object name).
    cFTP& cliente() { return *mFTP; }

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QLineEdit *txtServer, *txtUser, *txtPassword, *TxtProxy, *TxtProxyPass, *TxtDir;
    QPushButton *cmdConnect, *cmdDisconnect, *cmdDownload, *cmdUpload, *cmdRename, *cmdDelete, *cmdCreateDir,
        *cmdRefresh;
    QRadioButton *optPassive, *optActive, *optBin, *optAscii;
    QTreeWidget* lv;
    QProgressBar* pb;

    // The handlers of the controls.
    void cmdConnect_Click();
    void cmdDisconnect_Click();
    void cmdRefresh_Click();
    void lv_DblClick();
    void cmdDownload_Click();
    void cmdUpload_Click();
    void cmdRename_Click();
    void cmdCreateDir_Click();
    void cmdDelete_Click();
    void ListarDirectorioRemoto();

    void mFTP_FileTransferProgress(qint64 lCurrentBytes, qint64 lTotalBytes);
    void descargar(const QString& remoto);
    // Runs a transfer (when there is one to run) with the progress bar shown,
    // tells its outcome and elapsed seconds, and lists the directory again.
    void transferir(bool hay, const std::function<bool()>& op, const QString& exito, const QString& unidad);
    bool pedirArchivo(bool guardar, QString& ruta);
    QString seleccionado() const;
    // Runs a handler unless a transfer is under way; errors are shown.
    void manejar(const char* rutina, const std::function<void()>& f);

    std::unique_ptr<cFTP> mFTP;
    bool enTransferencia_ = false;
};

// The one FTP window, loaded on first use; unloading deletes it.
frmMainFTP& VentanaFTP();
bool VentanaFTPCargada();
void DescargarVentanaFTP();

}  // namespace kv::ftp
