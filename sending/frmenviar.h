// The sending window: sends a document or a message by e-mail (through the
// mail component) or as a WhatsApp Web link to a copy published on the
// document web server, and logs every sending in v_ma_emailmov.
//
// Hand-off: one shared window (frmEnviar()) whose public members keep their
// values between showings. A caller sets archAdjunto first, then reaches the
// fields (txtfields(): the first access loads the window; a ".RPT" report
// file is then exported to a PDF in the temporary folder and attached), sets
// the subject and any other member, and shows it (Mostrar: modal).
//
// Deployment settings (kestrova.conf, [Ajustes]): the built-in sending
// account "CorreoServidor", "CorreoUsuario", "CorreoClave"; the port of
// SMTP servers of the kind "Otro" "PuertoSmtpOtro" (25); the document web
// server "DocumentosServidor", its local-network alias
// "DocumentosServidorLocal" used from the computers listed in
// "DocumentosEquiposLocales" (names separated by ","), its upload account
// "DocumentosUsuario", "DocumentosClave", "DocumentosPuerto"; the WhatsApp
// Web host "WhatsappWeb".
#pragma once

#include "outside/mail/pyemail.h"
#include "outside/vb/seams.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTextBrowser;

namespace kv {

class CuadroImagen;

// Addresses picked in the multi-pick recipient lookup (element 0 empty),
// kept for the whole run.
extern QStringList gListaDestinatarios;

// The sending account loaded when the window loads.
struct CuentaCorreo {
    QString TipoServidor;    // "Gmail", "Hotmail", "Otro" (others kept as they are)
    QString UsuarioCorreo;   // SMTP login
    QString PasswordCorreo;  // never shown nor logged
    QString ServidorOtro;    // SMTP host of the kind "Otro"
    QString Puerto;          // port as text
    QString EmailDe;         // sender shown in "De"
};

class FrmEnviar : public QDialog {
    Q_OBJECT
public:
    explicit FrmEnviar(QWidget* parent = nullptr);
    ~FrmEnviar() override;

    // ---- Public members of the hand-off.
    QString IdEvento;           // not empty: a successful mail hides the window without a notice
    bool desdeTablero = false;  // carried for callers
    QString NroOT;              // carried for callers
    bool seEnvio = false;       // carried for callers
    bool MostrarAntes = false;  // preview of ArchivoWeb; a failed mail is explained
    QString ArchivoWeb;         // HTML page shown as preview
    QString TC;                 // voucher type code of the document
    QString IdComprobante;      // voucher number of the document
    QString Cuenta;             // account code (key of the phone lookup)
    bool EnvioManual = false;
    QString archAdjunto;   // the document; a ".RPT" is made a PDF at load
    QString pTC, pIDCPTE;  // carried for callers
    bool pSalir = false;   // set when the window closes or a sending ended

    // The named text fields ("De", "Para", "Asunto", "Mensaje", "RutaImagen");
    // the first access loads the window.
    QVector<QWidget*>& txtfields();
    QString Texto(const QString& campo);
    void SetTexto(const QString& campo, const QString& texto);
    bool Cargado() const { return cargado_; }

    // Shows the window modally (loading it first); returns when it closes.
    int Mostrar();

    // ---- Without an operator: the window loads without being shown (the
    // first access to txtfields()), and CargaMensaje and cmdSend_Click work
    // on the loaded window whether it is shown or not.
    // Shows the window modelessly and waits (a nested event loop, ended by
    // Cerrada) until it is unloaded. False, showing nothing, when another
    // caller is waiting on it already.
    bool MostrarYEsperar();
    // True while a caller waits on the window: nothing else may use it then.
    bool EnEspera() const { return enEspera_; }
    // Tells the operator that the window is busy with a waiting caller.
    static void AvisarOcupada();

    // The automatic mailing of a voucher and the special mail to an account
    // (they live with the receipts; the program wires these hooks).
    // PorPantalla and Cuenta are written back.
    using HookVerificaeMail = std::function<void(QString& Cuenta, const QString& TC, const QString& IdComprobante,
                                                 bool& PorPantalla, bool ForzarEnvio)>;
    using HookEnviarMailEspecial = std::function<void(const QString& Cuenta, const QString& Arch)>;
    static inline HookVerificaeMail gVerificaeMail;
    static inline HookEnviarMailEspecial gEnviarMailEspecial;
    void VerificaeMail(QString& Cuenta, const QString& TC, const QString& IdComprobante, bool& PorPantalla,
                       bool ForzarEnvio = false);
    void EnviarMail_Especial(const QString& Cuenta, const QString& Arch);

    // ---- The controls its callers reach (the others are private; every
    // control carries its name as object name).
    QLineEdit *txtAttach, *txtParaWhatsapp;
    QLabel* LblMailWSapp;
    QTextBrowser* WebBrowser1;

    // ---- The window's public operations.
    void Form_Unload();
    // Shows or hides the web preview (WebBrowser1) beside the message, the
    // message taking the frame's height when it is hidden.
    void VistaPrevia(bool visible);
    void CargaMensaje();
    void AbrirAdjunto(const QString& QueArchivo, bool MostrarVentana);
    void Rtf_Html_EliminarTemp(const QString& Ruta);
    static QString ColorARGB(const QString& Color);
    static QString GetStringFile(QString& Value, bool Force);
    // The phone of a WhatsApp link from the number as typed: blanks, "-",
    // "/" and "+" go; a number written with its country code ("+" or "00"
    // in front) keeps it; any other number gets "549" in front unless it
    // begins so. Always "+" first.
    static QString TelefonoWhatsapp(const QString& escrito);

    // The sending log.
    void RegistrarEnvio(bool HayError, const QString& TextoError, const QString& CodigoActivador, bool esWhatsapp);
    void ActualizaContestado(const QString& Usuario, const QString& UIDL, const QString& CuentaEmail);

    // Mail.
    void cmdSend_Click();
    bool EnviarPyMail();
    std::unique_ptr<PyEmail> getPyMail();

    // The document web server.
    QString uploadAdjuntoWeb(const QString& archivoOriginal, QString& NombreArchivo, QString& ext, bool MantenerNombre);
    static void crearArchivo(const QString& Ruta, const QString& dato, bool NoAgrega);

    // The image of the WhatsApp message ("Buscar" and "Pegar imagen" keep it
    // in the user's data folder under "IMAGENES/", reduce it, upload the
    // reduced copy and append its link to the message; "Abrir" shows it).
    // Loads the file into the window's picture and shows it; false when it
    // is missing or not a picture (the operator is told).
    bool AsignarFoto(const QString& Imagen);
    // Reduces the saved picture Tmp (stamp ID), uploads the reduced copy and
    // puts its path into Tmp and the "RutaImagen" field. False when it could
    // not be reduced or uploaded: the operator was told, once, and nothing
    // was linked.
    bool GeneraThumb(QString& Tmp, const QString& ID);
    // Paints the picture into the box, fitted and centred.
    void Escalar_Imagen(const QImage& Img1, CuadroImagen& Destino);

    // What the window loaded and published (for its callers and tests).
    const CuentaCorreo& cuentaCorreo() const { return cuenta_; }
    QString LinkDocumento() const { return mLinkDocumento; }
    bool ModoWhatsapp() const;

signals:
    // The window was unloaded (closed, sent, or left).
    void Cerrada();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    QLineEdit* txtServer;
    QPlainTextEdit* txtMensajeWhatsapp;
    QPushButton *cmdSend, *cmdExit, *CmdConsultar, *cmdBrowse, *CmdAbrir;
    QPushButton *cmdEnviarWhatsapp, *cmdConsultarContacto, *cmdSalir;
    QRadioButton* optMetodoEnvio[2];
    QGroupBox *frameMetodo, *frameDatosEmail, *frameMensaje, *frameEstado, *frameWhatsapp;
    QFrame* frmEspera;
    QListWidget* lstStatus;
    QLabel* lblProgress;
    // Says that the document is not in the WhatsApp message.
    QLabel* lblSinDocumento;
    // The message image: the picture the window holds (with its tooltip),
    // shown fitted in PicLogo; its buttons "Buscar", "Pegar imagen", "Abrir".
    struct ControlImagen {
        QImage Picture;
        QString ToolTipText;
    } imglogo;
    CuadroImagen* PicLogo;
    QPushButton *CmdBuscar, *cmdPegar, *cmdAbrirImg;

    // The handlers of the controls.
    void Form_Load();
    void CmdConsultar_Click();
    void cmdConsultarContacto_Click();
    void cmdBrowse_Click();
    void CmdAbrir_Click();
    void cmdExit_Click();
    void cmdSalir_Click();
    void AvisarEnvioCorrecto();
    // A mail the server did not take: `motivo` is the reason in Spanish,
    // `fallo` its kind (a refused address is told as refused; a message
    // without an answer as one whose delivery is unknown) and `tecnico` the
    // mail library's words, which only the error log gets.
    void AvisarEnvioFallido(const QString& motivo = QString(), FalloCorreo fallo = FalloCorreo::Otro,
                            const QString& tecnico = QString());
    void InformarFalloEnvio(const QString& texto, const QString& motivo = QString(),
                            const QString& tecnico = QString());
    void optMetodoEnvio_Click(int Index);
    void cmdEnviarWhatsapp_Click();
    void CmdBuscar_Click();
    void cmdPegar_Click();
    void imglogo_DblClick();
    void cmdAbrirImg_Click();

    void CargarCuentaCorreo();
    void PrepararVentana();
    void MostrarModoEmail();
    // One mail for the current "Para": false when the whole sending must
    // end; `enviado` tells whether the server took it.
    bool EnviarUno(PyEmail& mail, bool& enviado);
    // A mail that could not be prepared: the message (or, nobody watching,
    // the error log's line) and the log row, one for each of `destinatarios`
    // when given (else for the current "Para"); the progress line is cleared.
    void FalloPreparacion(const QString& mensaje, const QString& detalle = QString(),
                          const QStringList& destinatarios = {}, const QString& tecnico = QString());
    // A failure told once: in a box when `mostrar` and somebody watches
    // (critical, "Aviso al operador" unless said otherwise), and always by one
    // line of the error log, which carries `tecnico` (the library's words)
    // after the text.
    void ContarFallo(const QString& caja, const QString& tecnico, bool mostrar, int estilo = ui::vbCritical,
                     const QString& titulo = QString());
    void PublicarParaLink();
    // Saves the picture held by imglogo as a new image of the image folder
    // ("TMP_" name ".jpg", JPEG data), loads it back and shows it; raises
    // on failure. Returns the image's name and the file.
    void GuardarImagenTemporal(QString& ID, QString& archivo);
    void AgregarLinkImagen();
    void MostrarImagen(const QImage& imagen, const QString& tooltip);
    // What the window shows of the message's image, to go back to.
    struct ImagenDelMensaje {
        ControlImagen imagen;
        QImage vista;
        QString tooltip, ruta, linkDocumento, linkImagen;
    };
    ImagenDelMensaje ImagenMostrada();
    // A picture chosen (`origen`, its file) or pasted (empty) that the
    // message does not carry, the failure told already: nothing written for
    // it (stamp ID) stays, the window goes back to the image whose link the
    // message holds (`anterior`, or none), and the sending asks whether the
    // message goes without it, `motivo` saying why.
    void ImagenNoAdjuntada(const ImagenDelMensaje& anterior, const QString& ID, const QString& origen,
                           const QString& motivo);
    // The upload's wait panel in place of the WhatsApp frame (on), or the
    // frame back (off: also before any notice of the upload).
    void MostrarEspera(bool on);
    void Descargar();
    void Estado(const QString& linea);
    void CursorEspera(bool on);

    QVector<QWidget*> txtfields_;
    CuentaCorreo cuenta_;
    QString mLinkDocumento;
    QString mLinkImagen;  // the link of the message's picture
    // A message too long in its lines to lay out at once is shown in lines
    // of its own; while the field shows them, the message is this text.
    QString mMensajeLargo, mMensajeMostrado;
    QString mCuerpoHtml;
    bool cargado_ = false;
    bool cerradoDesdeWhatsapp_ = false;
    bool descargando_ = false;
    bool cursorEspera_ = false;
    bool enEspera_ = false;
    // The document of the WhatsApp message could not be published.
    bool documentoSinPublicar_ = false;
    // Why the last publish failed, in Spanish (empty: it did not fail).
    QString motivoPublicacion_;
    // The last image chosen or pasted could not be published: its file
    // (empty for a pasted one) and why.
    struct ImagenSinPublicar {
        QString archivo, motivo;
    };
    std::optional<ImagenSinPublicar> imagenSinPublicar_;
};

// The largest body file a message takes (bytes), and the largest page the
// preview draws (a bigger one is named, not drawn).
inline constexpr qint64 kMaxCuerpoMensaje = 2 * 1024 * 1024;
inline constexpr qint64 kMaxVistaPrevia = 256 * 1024;
// Refuses a body file larger than kMaxCuerpoMensaje (error 7, saying its
// size and the limit) before anything of it is read. A missing file passes:
// its reader says so.
void ComprobarTamanoCuerpo(const QString& ruta);

// The sending window's height as designed, in twips, in both modes.
inline constexpr int kAltoVentanaEnvio = 10635;

// The program's shared sending window, created on first use.
FrmEnviar& frmEnviar();

// Hands a file to the shared window and shows it (modal): the attachment
// first, since reaching the fields loads the window (a ".RPT" report file
// is then made a PDF), then the subject; the message is shown before it is
// sent.
void EnviarArchivo(const QString& archivo, const QString& asunto);

}  // namespace kv
