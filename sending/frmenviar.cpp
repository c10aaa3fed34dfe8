/*
 * Builds the sending window, which sends a message either by e-mail or by WhatsApp, and records
 * every outcome in the sending log. The first call to txtfields() runs the load: an attached
 * report is turned into a PDF, the message and the user's mail account are read, and the preview
 * is laid out. Form_Unload resets every control, clears cargado_ so that the next access loads
 * again, and emits Cerrada, which ends the wait in MostrarYEsperar. enEspera_ blocks a second show
 * while an operator is still dealing with a message. The success and failure paths write log rows
 * through RegistrarEnvio, and they tell the operator through ContarFallo unless no one is
 * watching.
 */
#include "frmenviar.h"

#include "cuadro_imagen.h"

#include "ftp/rizadu.h"
#include "lookup/lib_clscons3.h"
#include "outside/db/conexion.h"
#include "outside/mail/pyemail.h"
#include "outside/motivo_transferencia.h"
#include "outside/utilidades.h"
#include "outside/vb/errconv.h"
#include "outside/vb/seams.h"
#include "outside/vb/textos.h"
#include "outside/vb/twips.h"
#include "outside/vb/vb.h"
#include "outside/widgets/controles.h"
#include "report_window/aviso.h"
#include "report_window/exportar.h"
#include "report_window/progreso.h"
#include "startup/archivos.h"
#include "startup/config.h"
#include "startup/consultas_comunes.h"
#include "startup/errores.h"
#include "startup/inicio.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace kv {

// The chosen recipients. The first entry is always an empty placeholder, so the number of
// recipients is size() - 1.
QStringList gListaDestinatarios{QString()};

namespace {

const QString kSeleccionMultiple = QStringLiteral("Seleccion Multiple");
const QString kCaptionEmail = QStringLiteral("Formulario Envio de eMail");
const QString kCaptionWhatsapp = QStringLiteral("Formulario Envio de Whatsapp");
const QString kAvisoOperador = QStringLiteral("Aviso al operador");
// The family's unattended task program, whose window lays the preview out
// over the message.
const QString kProgramaTareas = QStringLiteral("kvtareas");

// Sizes are given in twips and are turned into pixels by Pixeles when they are applied.
constexpr int kAnchoVentana = 9000;  // twips
constexpr int kAltoVentana = kAltoVentanaEnvio;
constexpr int kAltoMensaje = 5460;
constexpr int kAltoMensajeConVista = 1260;
constexpr int kAltoMensajeWhatsapp = 2400;
constexpr int kAltoImagen = 3000;
constexpr int kAltoListaEstado = 900;  // three lines of the status list
constexpr int kMargen = 120;

QLabel* Etiqueta(const QString& texto, QWidget* padre) { return new QLabel(texto, padre); }

// The ";"-separated paths of an attachment text, trimmed, without empty ones.
QStringList Rutas(const QString& texto) {
    // For example, `a.pdf; "b c.doc" ;;` gives the two paths "a.pdf" and "b c.doc".
    QStringList r;
    for (const QString& p : texto.split(QLatin1Char(';'))) {
        QString t = Trim(p);
        t.remove(QLatin1Char('"'));
        if (!t.isEmpty()) r << t;
    }
    return r;
}

// The longest line the message field shows; a longer one is shown in
// pieces, broken between tags first.
constexpr int kLineaMostrada = 2000;

// A newline is added after each ">" that is directly followed by "<", and after every 2000
// characters of one line. For example, "<p>a</p><p>" becomes "<p>a</p>\n<p>". The reserve allows
// for about one added character in 40.
QString EnLineas(const QString& texto) {
    QString r;
    r.reserve(texto.size() + texto.size() / 40);
    int linea = 0;
    for (int i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        r += c;
        linea = c == u'\n' ? 0 : linea + 1;
        if ((c == u'>' && i + 1 < texto.size() && texto[i + 1] == u'<') || linea >= kLineaMostrada) {
            r += u'\n';
            linea = 0;
        }
    }
    return r;
}

// Returns true as soon as any line passes kLineaMostrada. A line of 2001 characters gives true; a
// line of exactly 2000 gives false.
bool LineaLarga(const QString& texto) {
    int linea = 0;
    for (QChar c : texto)
        if ((linea = c == u'\n' ? 0 : linea + 1) > kLineaMostrada) return true;
    return false;
}

// The preview: a page too big to draw without holding the window up is
// named instead.
class VistaPreviaWeb : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    // Only local HTML pages are size-checked. The size in KB is rounded up, so 1025 bytes shows as
    // 2 KB. Every other resource loads as usual.
    QVariant loadResource(int tipo, const QUrl& nombre) override {
        if (tipo == QTextDocument::HtmlResource && nombre.isLocalFile()) {
            const QFileInfo f(nombre.toLocalFile());
            if (f.isFile() && f.size() > kMaxVistaPrevia)
                return QStringLiteral(
                           "<p>La vista previa no se muestra: %1 pesa %2 KB (se muestran hasta %3 KB). El "
                           "mensaje se envía completo.</p>")
                    .arg(f.fileName().toHtmlEscaped())
                    .arg((f.size() + 1023) / 1024)
                    .arg(kMaxVistaPrevia / 1024);
        }
        return QTextBrowser::loadResource(tipo, nombre);
    }
};

// If a path with backslashes is not found as given, it is tried again with slashes. This lets
// "dir\f.pdf" resolve where the backslash is not a separator.
bool Legible(const QString& ruta) {
    QFileInfo fi(ruta);
    if (!fi.isFile() && ruta.contains(QLatin1Char('\\')))
        fi = QFileInfo(QString(ruta).replace(QLatin1Char('\\'), QLatin1Char('/')));
    return fi.isFile() && fi.isReadable();
}

}  // namespace

// ------------------------------------------------------------ construction

FrmEnviar::FrmEnviar(QWidget* parent) : QDialog(parent) {
    // The layout is built in code, frame by frame. Signals are connected only after txtfields_ and
    // every button exist.
    setObjectName(QStringLiteral("FrmEnviar"));
    setWindowTitle(kCaptionEmail);

    // Sending method.
    frameMetodo = new QGroupBox(QStringLiteral("Método de envío"), this);
    {
        auto* l = new QHBoxLayout(frameMetodo);
        optMetodoEnvio[0] = new QRadioButton(QStringLiteral("Email"), frameMetodo);
        optMetodoEnvio[1] = new QRadioButton(QStringLiteral("Whatsapp"), frameMetodo);
        optMetodoEnvio[0]->setChecked(true);
        LblMailWSapp = new QLabel(frameMetodo);
        l->addWidget(optMetodoEnvio[0]);
        l->addWidget(optMetodoEnvio[1]);
        l->addWidget(LblMailWSapp, 1);
        auto* servidor = new QLabel(QStringLiteral("Servidor SMTP"), frameMetodo);
        servidor->setVisible(false);
        l->addWidget(servidor);
    }
    for (int i = 0; i < 2; ++i)
        connect(optMetodoEnvio[i], &QRadioButton::clicked, this, [this, i] { optMetodoEnvio_Click(i); });

    // A line field gets its field data and the object name "txtfields_" plus the field's name.
    auto campoLinea = [&](const QString& nombre, QWidget* padre) {
        auto* e = new QLineEdit(padre);
        SetDatosCampo(e, nombre, QString());
        e->setObjectName(QStringLiteral("txtfields_") + nombre);
        return e;
    };

    // E-mail data.
    frameDatosEmail = new QGroupBox(QStringLiteral("Datos de email"), this);
    auto* de = campoLinea(QStringLiteral("De"), frameDatosEmail);
    auto* para = campoLinea(QStringLiteral("Para"), frameDatosEmail);
    txtServer = new QLineEdit(frameDatosEmail);
    CmdConsultar = new QPushButton(QStringLiteral("[F5] Consultar"), frameDatosEmail);
    cmdSend = new QPushButton(QStringLiteral("[F2] Enviar Email"), frameDatosEmail);
    cmdExit = new QPushButton(QStringLiteral("[ESC] Salir"), frameDatosEmail);
    {
        auto* g = new QGridLayout(frameDatosEmail);
        g->addWidget(Etiqueta(QStringLiteral(" De:"), frameDatosEmail), 0, 0);
        g->addWidget(de, 0, 1);
        g->addWidget(cmdSend, 0, 2);
        g->addWidget(Etiqueta(QStringLiteral("Para:"), frameDatosEmail), 1, 0);
        g->addWidget(para, 1, 1);
        g->addWidget(CmdConsultar, 1, 2);
        g->addWidget(Etiqueta(QStringLiteral("SMTP"), frameDatosEmail), 2, 0);
        g->addWidget(txtServer, 2, 1);
        g->addWidget(cmdExit, 2, 2);
    }

    // Message.
    frameMensaje = new QGroupBox(QStringLiteral("Mensaje"), this);
    auto* asunto = campoLinea(QStringLiteral("Asunto"), frameMensaje);
    auto* mensaje = new QPlainTextEdit(frameMensaje);
    SetDatosCampo(mensaje, QStringLiteral("Mensaje"), QString());
    mensaje->setObjectName(QStringLiteral("txtfields_Mensaje"));
    // The message never shrinks below the height it has when it shares the frame with the preview.
    mensaje->setMinimumHeight(Pixeles(kAltoMensajeConVista));
    txtAttach = new QLineEdit(frameMensaje);
    txtAttach->setObjectName(QStringLiteral("txtAttach"));
    cmdBrowse = new QPushButton(QStringLiteral("Agregar"), frameMensaje);
    CmdAbrir = new QPushButton(QStringLiteral("Abrir"), frameMensaje);
    WebBrowser1 = new VistaPreviaWeb(frameMensaje);
    // The preview stays hidden until PrepararVentana finds a page to show.
    WebBrowser1->setVisible(false);
    WebBrowser1->setAcceptDrops(false);
    {
        auto* g = new QGridLayout(frameMensaje);
        g->addWidget(Etiqueta(QStringLiteral("Asunto:"), frameMensaje), 0, 0);
        g->addWidget(asunto, 0, 1, 1, 3);
        g->addWidget(Etiqueta(QStringLiteral("Mensaje"), frameMensaje), 1, 0, Qt::AlignTop);
        g->addWidget(mensaje, 1, 1, 1, 3);
        g->addWidget(WebBrowser1, 2, 1, 1, 3);
        g->addWidget(Etiqueta(QStringLiteral("Adjuntos "), frameMensaje), 3, 0);
        g->addWidget(txtAttach, 3, 1);
        g->addWidget(cmdBrowse, 3, 2);
        g->addWidget(CmdAbrir, 3, 3);
        // The message (and the preview, when there is one) takes the height
        // the frame has; the attachments row stays below it.
        g->setRowStretch(1, 1);
    }

    // Status.
    frameEstado = new QGroupBox(QStringLiteral("Estado"), this);
    lstStatus = new QListWidget(frameEstado);
    lstStatus->setFixedHeight(Pixeles(kAltoListaEstado));
    lblProgress = new QLabel(frameEstado);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    // A long status wraps within the window's width, in two lines (the list
    // and the tooltip hold it whole), and never widens the window.
    lblProgress->setWordWrap(true);
    // The ignored horizontal policy keeps a long status from widening the window. The fixed height
    // of two and a half line spacings fits two wrapped lines.
    lblProgress->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    lblProgress->setFixedHeight(lblProgress->fontMetrics().lineSpacing() * 5 / 2);
    {
        auto* v = new QVBoxLayout(frameEstado);
        v->setContentsMargins(4, 2, 4, 2);
        v->addWidget(lstStatus);
        v->addWidget(lblProgress);
    }

    // WhatsApp.
    frameWhatsapp = new QGroupBox(QStringLiteral("Datos de Whatsapp"), this);
    frameWhatsapp->setVisible(false);
    txtParaWhatsapp = new QLineEdit(frameWhatsapp);
    txtParaWhatsapp->setObjectName(QStringLiteral("txtParaWhatsapp"));
    txtMensajeWhatsapp = new QPlainTextEdit(frameWhatsapp);
    txtMensajeWhatsapp->setObjectName(QStringLiteral("txtMensajeWhatsapp"));
    cmdEnviarWhatsapp = new QPushButton(QStringLiteral("[F2] Enviar Mensaje"), frameWhatsapp);
    cmdConsultarContacto = new QPushButton(QStringLiteral("[F5] Consultar"), frameWhatsapp);
    cmdSalir = new QPushButton(QStringLiteral("[ESC] Salir"), frameWhatsapp);
    lblSinDocumento = new QLabel(frameWhatsapp);
    lblSinDocumento->setObjectName(QStringLiteral("lblSinDocumento"));
    lblSinDocumento->setWordWrap(true);
    // The missing-document warning wraps within the frame, and it sits in row 7, under the
    // buttons.
    lblSinDocumento->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblSinDocumento->setStyleSheet(QStringLiteral("QLabel { color: #b00000; font-weight: bold; }"));
    lblSinDocumento->setVisible(false);
    auto* rutaImagen = campoLinea(QStringLiteral("RutaImagen"), frameWhatsapp);
    rutaImagen->setReadOnly(true);
    CmdBuscar = new QPushButton(QStringLiteral("Buscar"), frameWhatsapp);
    cmdPegar = new QPushButton(QStringLiteral("Pegar imagen"), frameWhatsapp);
    cmdAbrirImg = new QPushButton(QStringLiteral("Abrir"), frameWhatsapp);
    cmdAbrirImg->setToolTip(QStringLiteral("Abrir URL"));
    PicLogo = new CuadroImagen(frameWhatsapp);
    PicLogo->setMinimumHeight(Pixeles(kAltoImagen));
    PicLogo->setBackgroundRole(QPalette::Base);
    txtMensajeWhatsapp->setFixedHeight(Pixeles(kAltoMensajeWhatsapp));
    {
        auto* g = new QGridLayout(frameWhatsapp);
        g->addWidget(Etiqueta(QStringLiteral("Para:"), frameWhatsapp), 0, 0);
        g->addWidget(txtParaWhatsapp, 0, 1);
        g->addWidget(cmdConsultarContacto, 0, 2);
        g->addWidget(Etiqueta(QStringLiteral("Mensaje :"), frameWhatsapp), 1, 0, Qt::AlignTop);
        g->addWidget(txtMensajeWhatsapp, 1, 1, 1, 2);
        g->addWidget(lblSinDocumento, 7, 1, 1, 2);
        g->addWidget(Etiqueta(QStringLiteral("Si lo desea, puede pegar una imagen."), frameWhatsapp), 2, 1);
        // The image's path and its buttons share one row.
        auto* imagen = new QHBoxLayout;
        imagen->addWidget(rutaImagen, 1);
        imagen->addWidget(CmdBuscar);
        imagen->addWidget(cmdPegar);
        imagen->addWidget(cmdAbrirImg);
        g->addLayout(imagen, 3, 1, 1, 2);
        g->addWidget(PicLogo, 4, 1, 1, 2);
        g->setRowStretch(4, 1);
        g->addWidget(Etiqueta(QStringLiteral("Al pegar o buscar una imagen, se adjuntara automáticamente al mensaje."),
                              frameWhatsapp),
                     5, 1, 1, 2);
        auto* botones = new QHBoxLayout;
        botones->addWidget(cmdEnviarWhatsapp);
        botones->addWidget(cmdSalir);
        g->addLayout(botones, 6, 1, 1, 2);
    }

    // Wait panel of the upload.
    frmEspera = new QFrame(this);
    frmEspera->setFrameShape(QFrame::Box);
    frmEspera->setVisible(false);
    {
        auto* v = new QVBoxLayout(frmEspera);
        v->addStretch(1);
        for (const QString& t : {QStringLiteral("Al enviar mensaje, el sistema pedirá que tenga abierto WhatsApp Web"),
                                 QStringLiteral("Aguarde por favor"), QStringLiteral("SUBIENDO ARCHIVO")}) {
            QLabel* l = Etiqueta(t, frmEspera);
            l->setAlignment(Qt::AlignCenter);
            v->addWidget(l);
        }
        v->addStretch(1);
    }

    // The frames one below the other: the e-mail frames, or the WhatsApp
    // frame, or (while a document is uploaded) the wait panel in its place.
    // The message frame, the WhatsApp frame and the wait panel take the
    // height the window has; nothing is drawn over anything else.
    {
        // The outer margin is half as tall as it is wide, and the same half is used as the spacing
        // between frames.
        const int m = Pixeles(kMargen);
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(m, m / 2, m, m / 2);
        v->setSpacing(m / 2);
        // The method and the status keep the height they need; the others
        // share the rest.
        frameMetodo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        frameEstado->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        v->addWidget(frameMetodo);
        v->addWidget(frameDatosEmail);
        v->addWidget(frameMensaje, 1);
        v->addWidget(frameEstado);
        v->addWidget(frameWhatsapp, 1);
        v->addWidget(frmEspera, 1);
    }
    // The default size; MostrarModoEmail later resets only the height.
    resize(Pixeles(kAnchoVentana), Pixeles(kAltoVentana));

    // Texto and SetTexto depend on this order: index 1 is "Para" and index 3 is "Mensaje".
    txtfields_ = {de, para, asunto, mensaje, rutaImagen};

    connect(cmdSend, &QPushButton::clicked, this, [this] { cmdSend_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    connect(CmdConsultar, &QPushButton::clicked, this, [this] { CmdConsultar_Click(); });
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(CmdAbrir, &QPushButton::clicked, this, [this] { CmdAbrir_Click(); });
    connect(cmdEnviarWhatsapp, &QPushButton::clicked, this, [this] { cmdEnviarWhatsapp_Click(); });
    connect(cmdConsultarContacto, &QPushButton::clicked, this, [this] { cmdConsultarContacto_Click(); });
    connect(cmdSalir, &QPushButton::clicked, this, [this] { cmdSalir_Click(); });
    connect(CmdBuscar, &QPushButton::clicked, this, [this] { CmdBuscar_Click(); });
    connect(cmdPegar, &QPushButton::clicked, this, [this] { cmdPegar_Click(); });
    connect(cmdAbrirImg, &QPushButton::clicked, this, [this] { cmdAbrirImg_Click(); });
    connect(PicLogo, &CuadroImagen::DobleClic, this, [this] { imglogo_DblClick(); });
    // With no auto-default button, Enter in a field never clicks a button.
    for (QPushButton* b : {cmdSend, cmdExit, CmdConsultar, cmdBrowse, CmdAbrir, cmdEnviarWhatsapp, cmdConsultarContacto,
                           cmdSalir, CmdBuscar, cmdPegar, cmdAbrirImg})
        b->setAutoDefault(false);

    // Every control is found by its name.
    const std::pair<QWidget*, const char*> nombres[] = {{txtServer, "txtServer"},
                                                        {cmdSend, "cmdSend"},
                                                        {cmdExit, "cmdExit"},
                                                        {CmdConsultar, "CmdConsultar"},
                                                        {cmdBrowse, "cmdBrowse"},
                                                        {CmdAbrir, "CmdAbrir"},
                                                        {cmdEnviarWhatsapp, "cmdEnviarWhatsapp"},
                                                        {cmdConsultarContacto, "cmdConsultarContacto"},
                                                        {cmdSalir, "cmdSalir"},
                                                        {optMetodoEnvio[0], "optMetodoEnvio_0"},
                                                        {optMetodoEnvio[1], "optMetodoEnvio_1"},
                                                        {frameMetodo, "frameMetodo"},
                                                        {frameDatosEmail, "frameDatosEmail"},
                                                        {frameMensaje, "frameMensaje"},
                                                        {frameEstado, "frameEstado"},
                                                        {frameWhatsapp, "frameWhatsapp"},
                                                        {frmEspera, "frmEspera"},
                                                        {lstStatus, "lstStatus"},
                                                        {LblMailWSapp, "LblMailWSapp"},
                                                        {WebBrowser1, "WebBrowser1"},
                                                        {CmdBuscar, "CmdBuscar"},
                                                        {cmdPegar, "cmdPegar"},
                                                        {cmdAbrirImg, "cmdAbrirImg"},
                                                        {PicLogo, "PicLogo"}};
    for (const auto& [control, nombre] : nombres) control->setObjectName(QLatin1String(nombre));
}

// Drops the wait cursor if this window still holds it, so the application's cursor stack stays
// balanced.
FrmEnviar::~FrmEnviar() { CursorEspera(false); }

FrmEnviar& frmEnviar() {
    // Created on the first call; every later call returns the same window.
    static FrmEnviar* ventana = new FrmEnviar;
    return *ventana;
}

void EnviarArchivo(const QString& archivo, const QString& asunto) {
    FrmEnviar& enviar = frmEnviar();
    // While MostrarYEsperar is waiting, the window is left untouched and the operator is warned.
    // Otherwise the file becomes the attachment, and the load (run by Mostrar) turns a report into
    // a PDF.
    if (enviar.EnEspera()) {
        FrmEnviar::AvisarOcupada();
        return;
    }
    enviar.archAdjunto = archivo;
    enviar.SetTexto(QStringLiteral("Asunto"), asunto);
    enviar.MostrarAntes = true;
    enviar.pSalir = false;
    enviar.Mostrar();
}

// ------------------------------------------------------------ fields

QVector<QWidget*>& FrmEnviar::txtfields() {
    // The first access runs Form_Load. Form_Unload clears cargado_, so the next access after an
    // unload loads again.
    if (!cargado_) {
        cargado_ = true;
        Form_Load();
    }
    return txtfields_;
}

QString FrmEnviar::Texto(const QString& campo) {
    QVector<QWidget*>& f = txtfields();
    // A negative index means the field is not one of the text fields. Texto then returns an empty
    // string and SetTexto does nothing.
    const int i = objControles().IndiceControl(campo, f);
    if (i < 0) return QString();
    const QString texto = TextoCampo(f[i]);
    // While the field still shows the laid-out copy of a long message, the original text is
    // returned. Once the operator edits it, the edited text is returned instead.
    if (i == 3 && !mMensajeLargo.isNull() && texto == mMensajeMostrado) return mMensajeLargo;
    return texto;
}

void FrmEnviar::SetTexto(const QString& campo, const QString& texto) {
    QVector<QWidget*>& f = txtfields();
    const int i = objControles().IndiceControl(campo, f);
    if (i < 0) return;
    if (i == 3) {
        // A message with very long lines (a body read with its lines run
        // together) is laid out in lines of its own.
        mMensajeLargo = LineaLarga(texto) ? texto : QString();
        // The field is read back after setting it, because the widget may change the text, for
        // example its line breaks. Texto compares against exactly what the field gives back.
        mMensajeMostrado = mMensajeLargo.isNull() ? QString() : EnLineas(texto);
        if (!mMensajeLargo.isNull()) {
            SetTextoCampo(f[i], mMensajeMostrado);
            mMensajeMostrado = TextoCampo(f[i]);
            return;
        }
    }
    SetTextoCampo(f[i], texto);
}

void ComprobarTamanoCuerpo(const QString& ruta) {
    const QFileInfo f(ruta);
    // A missing path, or a file at or under the limit, passes. A larger file throws with its size
    // in MB to one decimal in the C locale, for example "12.3".
    if (!f.isFile() || f.size() <= kMaxCuerpoMensaje) return;
    throw VbError(7, QStringLiteral("El archivo del cuerpo del mensaje %1 pesa %2 MB: el máximo es %3 MB. No se "
                                    "carga; envíelo como adjunto o redúzcalo.")
                         .arg(QDir::toNativeSeparators(ruta))
                         .arg(QLocale::c().toString(double(f.size()) / (1024 * 1024), 'f', 1))
                         .arg(kMaxCuerpoMensaje / (1024 * 1024)));
}

bool FrmEnviar::ModoWhatsapp() const { return optMetodoEnvio[1]->isChecked(); }

int FrmEnviar::Mostrar() {
    // A window that is already waiting is not shown again, and the call returns Rejected.
    if (enEspera_) {
        AvisarOcupada();
        return QDialog::Rejected;
    }
    // Runs the load before the modal show so the fields are filled when the window appears.
    txtfields();
    const int r = ui::ExecDialog(*this);
    // A modal show that ended without closing the window (refused by the
    // dialog seam) still ends its work; a window hidden after a mail with
    // an event stays loaded for its caller.
    if (cargado_ && IdEvento.isEmpty() && !isVisible()) Form_Unload();
    return r;
}

bool FrmEnviar::MostrarYEsperar() {
    // Returns false and shows nothing if a wait is already running. Otherwise it blocks in a local
    // event loop until Form_Unload emits Cerrada.
    if (enEspera_) return false;
    enEspera_ = true;
    txtfields();
    pSalir = false;
    QEventLoop espera;
    connect(this, &FrmEnviar::Cerrada, &espera, &QEventLoop::quit);
    ui::ShowWindow(*this);
    // A window unloaded while it was being shown ends the wait at once.
    if (cargado_ && !pSalir) espera.exec();
    enEspera_ = false;
    return true;
}

void FrmEnviar::AvisarOcupada() {
    ui::MsgBox(QStringLiteral("La ventana de envío está esperando que el operador envíe o cierre el mensaje anterior."),
               ui::vbExclamation, kAvisoOperador);
}

void FrmEnviar::VerificaeMail(QString& Cuenta, const QString& TC, const QString& IdComprobante, bool& PorPantalla,
                              bool ForzarEnvio) {
    // Without the hook set, nothing happens and Cuenta and PorPantalla keep their values.
    if (gVerificaeMail) gVerificaeMail(Cuenta, TC, IdComprobante, PorPantalla, ForzarEnvio);
}

void FrmEnviar::EnviarMail_Especial(const QString& Cuenta, const QString& Arch) {
    if (gEnviarMailEspecial) gEnviarMailEspecial(Cuenta, Arch);
}

void FrmEnviar::showEvent(QShowEvent* e) {
    // Ensures the load has run before the first paint, whichever path showed the window.
    txtfields();
    QDialog::showEvent(e);
}

// ------------------------------------------------------------ load

void FrmEnviar::Form_Load() {
    // The order of the steps matters. The attachment is settled before the preview is prepared,
    // and the "De" field is filled from the account only after CargarCuentaCorreo has read it.
    IgnoreErrors({
        [&] {
            // Only an attachment whose name contains ".RPT", in any letter case, is converted.
            if (!archAdjunto.contains(QLatin1String(".RPT"), Qt::CaseInsensitive)) return;
            const QString reporte = archAdjunto;
            const QString pdf = ObtenerArchivoTemporal(QString(), QStringLiteral("PDF"));
            QString motivo;  // why the export failed (a full disk...), told with the notice below
            ExportarReporte(reporte, pdf, 31, [&](const VbError& e) {
                motivo = e.description();
                return 5;
            });
            // An empty PDF counts as a failed conversion, the same as no file at all.
            if (QFileInfo(pdf).isFile() && QFileInfo(pdf).size() > 0) {
                archAdjunto = pdf;
                txtAttach->setText(pdf);
            } else {
                // Nothing half-prepared: no attachment rather than a missing one.
                archAdjunto.clear();
                txtAttach->clear();
                Estado(QStringLiteral("No se pudo convertir el reporte a PDF: ") + reporte);
                ui::MsgBox(QStringLiteral("No se pudo convertir el reporte a PDF:\r\n") + reporte +
                               (motivo.isEmpty() ? QString() : QStringLiteral("\r\n") + motivo) +
                               QStringLiteral("\r\nEl mensaje queda sin adjunto."),
                           ui::vbExclamation, kAvisoOperador);
            }
        },
        [&] { CargaMensaje(); },
        [&] { CargarCuentaCorreo(); },
        [&] { PrepararVentana(); },
        [&] {
            // A sender the caller has already set is kept.
            if (Trim(TextoCampo(txtfields_[0])).isEmpty()) SetTextoCampo(txtfields_[0], cuenta_.EmailDe);
        },
        [&] { txtfields_[3]->setVisible(true); },
        [&] { MostrarModoEmail(); },
    });
}

void FrmEnviar::CargaMensaje() {
    // An empty message takes the value stored under the user's key, or that key's auxiliary value
    // when the value is blank. If both are blank, it becomes two blank lines followed by the
    // configured "Nombre".
    QWidget* mensaje = txtfields_[objControles().IndiceControl(QStringLiteral("Mensaje"), txtfields_)];
    if (Trim(TextoCampo(mensaje)).isEmpty()) {
        // The last message is kept in the auxiliary value of the user's key.
        QString aux;
        QString valor = Cfg(QStringLiteral("UM_") + Trim(objConexion().Usuario) + Trim(NombreEjecutable()), &aux);
        if (Trim(valor).isEmpty()) valor = aux;
        SetTextoCampo(mensaje, Trim(valor).isEmpty() ? QString() : valor);
    }
    if (Trim(TextoCampo(mensaje)).isEmpty())
        SetTextoCampo(mensaje, QStringLiteral("\r\n\r\n") + Trim(Cfg(QStringLiteral("Nombre"))));
}

void FrmEnviar::CargarCuentaCorreo() {
    CuentaCorreo& c = cuenta_;
    // The port survives the reset. A port chosen by server type replaces it, and the configuration
    // fills it only if it ends up empty.
    const QString puerto = c.Puerto;
    c = CuentaCorreo();
    c.Puerto = puerto;

    RecordsetPtr rs;
    if (objConexion().BuscarRegistro(QStringLiteral("ta_usuarios"), gUsuarioLogeado, QStringLiteral("nombre"), rs, 8)) {
        Recordset& r = Obj(rs);
        // A Null column reads as empty.
        c.TipoServidor = r.Text(QStringLiteral("eMail_Server"));
        c.UsuarioCorreo = r.Text(QStringLiteral("email_usuario"));
        c.PasswordCorreo = r.Text(QStringLiteral("email_Password"));
        c.ServidorOtro = r.Text(QStringLiteral("email_ServerOtro"));
        c.EmailDe = r.Text(QStringLiteral("email_De"));
        // The port follows the server type: "Gmail" gets 465, and "Otro" and "Hotmail" get 25.
        // Only the Hotmail check trims the type first.
        if (IgualSinMayusculas(c.TipoServidor, "Otro")) c.Puerto = QStringLiteral("25");
        else if (IgualSinMayusculas(c.TipoServidor, "Gmail")) c.Puerto = QStringLiteral("465");
        else if (IgualSinMayusculas(Trim(c.TipoServidor), "Hotmail")) c.Puerto = QStringLiteral("25");
    }
    objConexion().CerrarRecordset(rs);

    // Each setting still empty after the user's row is taken from the configuration.
    auto completar = [](QString& miembro, const char* clave) {
        if (Trim(miembro).isEmpty()) miembro = Trim(Cfg(QLatin1String(clave)));
    };
    completar(c.TipoServidor, "email_server");
    completar(c.UsuarioCorreo, "email_usuario");
    completar(c.PasswordCorreo, "email_password");
    completar(c.ServidorOtro, "eMail_OtroServer");
    completar(c.Puerto, "email_puerto");

    if (Trim(c.UsuarioCorreo).isEmpty()) {
        // The built-in sending account of the deployment.
        c.UsuarioCorreo = Ajuste(QStringLiteral("CorreoUsuario"), QStringLiteral("envios@kestrova.com.ar"));
        c.TipoServidor = QStringLiteral("Otro");
        c.PasswordCorreo = Ajuste(QStringLiteral("CorreoClave"), QString());
        c.ServidorOtro = Ajuste(QStringLiteral("CorreoServidor"), QStringLiteral("smtp.kestrova.com.ar"));
        c.Puerto = QStringLiteral("25");
    }
    // The sender is completed after the fallback account, so a configured "eMail_De" still applies
    // to it.
    completar(c.EmailDe, "eMail_De");

    // Only warns; the account stays as read, and the send itself decides what happens.
    if (Trim(c.UsuarioCorreo).isEmpty() ||
        (IgualSinMayusculas(c.TipoServidor, "Otro") && Trim(c.ServidorOtro).isEmpty()))
        Estado(QStringLiteral("Falta configurar la cuenta de correo del usuario (servidor o usuario)."));
}

void FrmEnviar::PrepararVentana() {
    // Resets the recipient list to its placeholder, then shows the preview only when there is a
    // page, MostrarAntes is set and the page file exists.
    IgnoreErrors({
        [&] { objUtilidades().PrepararFormulario(this, 0); },
        [&] { gListaDestinatarios = QStringList{QString()}; },
        [&] { WebBrowser1->setAcceptDrops(false); },
        [&] {
            if (ArchivoWeb.isEmpty() || !MostrarAntes) return;
            if (!QFileInfo(ArchivoWeb).isFile()) {
                Estado(QStringLiteral("No se encuentra la vista previa: ") + ArchivoWeb);
                return;
            }
            WebBrowser1->setVisible(true);
            WebBrowser1->setSource(QUrl::fromLocalFile(QFileInfo(ArchivoWeb).absoluteFilePath()));
        },
        [&] {
            // A manual send hides the preview again. VistaPrevia then matches the layout to
            // whether the preview will be visible, which isVisibleTo tells even before the window
            // is shown.
            if (ArchivoWeb.isEmpty() || EnvioManual) WebBrowser1->setVisible(false);
            txtfields_[3]->setVisible(true);
        },
        [&] { VistaPrevia(WebBrowser1->isVisibleTo(this)); },
    });
}

void FrmEnviar::VistaPrevia(bool visible) {
    WebBrowser1->setVisible(visible);
    // The preview, when shown, shares the message frame's height: the task
    // program's window gives it the message's share. Without it the message
    // takes the whole height.
    auto* g = static_cast<QGridLayout*>(frameMensaje->layout());
    // Outside the task program, the message and preview rows share the height in the ratio 1260 :
    // 4200, so the message gets about a quarter. In the task program they share it equally, and
    // the preview keeps at least the message's height.
    const bool tareas = NombreEjecutable().compare(kProgramaTareas, Qt::CaseInsensitive) == 0;
    WebBrowser1->setMinimumHeight(visible && tareas ? Pixeles(kAltoMensajeConVista) : 0);
    g->setRowStretch(1, visible ? (tareas ? 1 : kAltoMensajeConVista) : 1);
    g->setRowStretch(2, visible ? (tareas ? 1 : kAltoMensaje - kAltoMensajeConVista) : 0);
}

void FrmEnviar::MostrarModoEmail() {
    optMetodoEnvio[0]->setChecked(true);
    setWindowTitle(kCaptionEmail);
    // Switching back to e-mail also restores the default height, which the WhatsApp layout may
    // have changed.
    resize(width(), Pixeles(kAltoVentana));
    frameWhatsapp->setVisible(false);
    frmEspera->setVisible(false);
    frameDatosEmail->setVisible(true);
    frameMensaje->setVisible(true);
    frameEstado->setVisible(true);
}

void FrmEnviar::Estado(const QString& linea) {
    // The list keeps every line and the label shows the last one; both tooltips hold the full
    // text.
    lstStatus->addItem(linea);
    lstStatus->item(lstStatus->count() - 1)->setToolTip(linea);
    lblProgress->setText(linea);
    lblProgress->setToolTip(linea);
}

void FrmEnviar::CursorEspera(bool on) {
    // The flag makes repeated calls harmless: a cursor is pushed only once and restored only once.
    if (on == cursorEspera_) return;
    cursorEspera_ = on;
    if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

// ------------------------------------------------------------ keys and closing

void FrmEnviar::keyPressEvent(QKeyEvent* e) {
    // F2 sends and F5 looks up, both for the visible mode.
    const bool email = !ModoWhatsapp();
    switch (e->key()) {
    case Qt::Key_F2:
        if (email) cmdSend_Click();
        else cmdEnviarWhatsapp_Click();
        return;
    case Qt::Key_F5:
        if (email) CmdConsultar_Click();
        else cmdConsultarContacto_Click();
        return;
    default: QDialog::keyPressEvent(e);
    }
}

void FrmEnviar::reject() {
    // Escape and the title bar's close route through the exit handler of the visible mode, so
    // closing always unloads.
    if (ModoWhatsapp()) cmdSalir_Click();
    else cmdExit_Click();
}

void FrmEnviar::closeEvent(QCloseEvent* e) {
    // Descargar unloads first and sets descargando_, so a close that Descargar starts is not
    // unloaded twice.
    if (cargado_ && !descargando_) Form_Unload();
    QDialog::closeEvent(e);
}

void FrmEnviar::cmdExit_Click() {
    // pSalir marks the close as the operator's own, which is what callers waiting on the window
    // check.
    pSalir = true;
    EnvioManual = false;
    Descargar();
}

void FrmEnviar::cmdSalir_Click() {
    pSalir = true;
    // Closing from the WhatsApp frame keeps the web page's temporary file and EnvioManual;
    // Form_Unload checks this flag.
    cerradoDesdeWhatsapp_ = true;
    EnvioManual = false;
    Descargar();
}

void FrmEnviar::Descargar() {
    // The guard stops a second unload while done() closes the window.
    if (descargando_) return;
    descargando_ = true;
    if (cargado_) Form_Unload();
    done(QDialog::Rejected);
    descargando_ = false;
}

void FrmEnviar::Form_Unload() {
    IgnoreErrors({
        [&] { pSalir = true; },
        [&] {
            // The temporary page and the manual-send flag are cleared only when the close did not
            // come from WhatsApp.
            if (!cerradoDesdeWhatsapp_) {
                Rtf_Html_EliminarTemp(ArchivoWeb);
                EnvioManual = false;
            }
        },
        // The controls return to their state before the load.
        [&] {
            // Every field, the picture, the long-message copies and the status return to empty,
            // and the window goes back to e-mail mode for the next load.
            for (QWidget* w : txtfields_) SetTextoCampo(w, QString());
            txtAttach->clear();
            txtServer->clear();
            txtParaWhatsapp->clear();
            txtMensajeWhatsapp->clear();
            imglogo = ControlImagen();
            mLinkImagen.clear();
            mMensajeLargo.clear();
            mMensajeMostrado.clear();
            documentoSinPublicar_ = false;
            imagenSinPublicar_.reset();
            lblSinDocumento->clear();
            lblSinDocumento->setVisible(false);
            PicLogo->Limpiar();
            PicLogo->setToolTip(QString());
            lstStatus->clear();
            lblProgress->clear();
            WebBrowser1->clear();
            WebBrowser1->setVisible(false);
            cmdSend->setEnabled(true);
            MostrarModoEmail();
        },
        [&] { CursorEspera(false); },
    });
    // These run after the steps, so the next load starts with clear flags, and Cerrada always ends
    // a wait in MostrarYEsperar.
    cerradoDesdeWhatsapp_ = false;
    cargado_ = false;
    emit Cerrada();
}

void FrmEnviar::Rtf_Html_EliminarTemp(const QString&) {}

// ------------------------------------------------------------ lookups and attachments

namespace {
// A lookup over a statement through the dispatcher, its other arguments empty.
Lib_ClsCons3& Consultar(const QString& sql, bool checks, const QString& campoDevuelto) {
    // The lookup object is shared. Its choices, read by the caller after this returns, belong to
    // this lookup.
    Lib_ClsCons3& c = objConsulta();
    c.Checks = checks;
    c.CampoDevuelto = campoDevuelto;
    Coleccion ninguna;
    QString clave, busqueda, where, opcional;
    bool arbol = false;
    c.ConsultaSearch(sql, ninguna, clave, busqueda, where, opcional, arbol);
    return c;
}
}  // namespace

void FrmEnviar::CmdConsultar_Click() {
    Lib_ClsCons3& c =
        Consultar(QStringLiteral("Select * from vt_e_mail order by razonsocial"), true, QStringLiteral("email"));
    QString resultado;
    // Each value chosen is added after the placeholder. The field shows the one address, or
    // "Seleccion Multiple" for two or more. If nothing is chosen, the list keeps its old contents
    // and the field is cleared.
    if (c.Valores && !c.Valores->isEmpty()) {
        gListaDestinatarios = QStringList{QString()};
        for (const QVariant& v : *c.Valores) {
            const QString valor = ValorTexto(v);
            gListaDestinatarios << valor;
            resultado = resultado.isEmpty() ? valor : kSeleccionMultiple;
        }
    }
    SetTextoCampo(txtfields_[1], resultado);
    if (resultado.isEmpty()) Estado(QStringLiteral("No se eligió ningún destinatario."));
}

void FrmEnviar::cmdConsultarContacto_Click() {
    Lib_ClsCons3& c = Consultar(QStringLiteral("select nombre_y_apellido,telefono From ma_contactos where cuentarel=") +
                                    objConexion().FormatoSQL(Cuenta, QStringLiteral("'")) +
                                    QStringLiteral(" order by nombre_y_apellido "),
                                false, QStringLiteral("telefono"));
    // The phone column of the chosen contact becomes the WhatsApp recipient.
    txtParaWhatsapp->setText(ValorTexto(c.ValorDevuelto));
}

void FrmEnviar::cmdBrowse_Click() {
    // Several files can be chosen at once. An unreadable one is reported and skipped, and each
    // readable one is appended after a ";".
    QFileDialog dlg(this, QStringLiteral("Seleccionar archivos adjuntos"));
    dlg.setFileMode(QFileDialog::ExistingFiles);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setNameFilters({QStringLiteral("Todos los archivos (*.*)"),
                        QStringLiteral("Archivos HTML (*.htm *.html *.shtml)"),
                        QStringLiteral("Imágenes (*.bmp *.jpg *.gif)")});
    dlg.setOption(QFileDialog::ReadOnly, true);
    if (ui::ExecDialog(dlg) != QDialog::Accepted) return;  // cancelled: nothing changes
    for (const QString& f : dlg.selectedFiles()) {
        if (f.isEmpty()) continue;
        if (!Legible(f)) {
            ui::MsgBox(QStringLiteral("No se puede leer el archivo: ") + f, ui::vbCritical, QStringLiteral("Error"));
            continue;
        }
        txtAttach->setText(txtAttach->text().isEmpty() ? f : txtAttach->text() + QLatin1Char(';') + f);
    }
}

void FrmEnviar::CmdAbrir_Click() { AbrirAdjunto(txtAttach->text(), true); }

void FrmEnviar::AbrirAdjunto(const QString& QueArchivo, bool) {
    // Each path is checked and opened on its own, so one missing file does not stop the others.
    const QStringList rutas = Rutas(QueArchivo);
    if (rutas.isEmpty()) {
        ui::MsgBox(QStringLiteral("No hay archivos adjuntos para abrir."), ui::vbInformation, kAvisoOperador);
        return;
    }
    for (const QString& r : rutas) {
        if (!Legible(r)) {
            ui::MsgBox(QStringLiteral("No se encuentra el archivo adjunto: ") + r, ui::vbExclamation, kAvisoOperador);
            continue;
        }
        // The shell's answer 32 or less: nothing could open it.
        if (objEquipo().AbrirArchivo(r) <= 32)
            ui::MsgBox(QStringLiteral("No hay ningún programa que pueda abrir el documento:\r\n") + r +
                           QStringLiteral("\r\nInstale un programa para ese tipo de archivo, o ábralo desde su "
                                          "carpeta."),
                       ui::vbExclamation, kAvisoOperador);
    }
}

// ------------------------------------------------------------ outcome of a mail

void FrmEnviar::AvisarEnvioCorrecto() {
    // The log row is written before the status line is added, and the notice depends on how the
    // window was used.
    IgnoreErrors({
        [&] { RegistrarEnvio(false, QString(), QString(), false); },
        [&] { Estado(QStringLiteral("Enviado a ") + Texto(QStringLiteral("Para"))); },
        [&] {
            // An evented mail hides the window quietly. An unattended mail, or one sent to two or
            // more recipients (a list of size 3 or more), ends without the notice box. Only a
            // single mail sent from the window shows it.
            if (!IdEvento.isEmpty()) {
                lblProgress->clear();
                hide();
            } else if (!MostrarAntes && !isVisible()) {
                // Sent without the window (an unattended mailing): no notice.
                lblProgress->clear();
            } else if (gListaDestinatarios.size() - 1 >= 2) {
                lblProgress->clear();
            } else {
                MostrarAviso(QStringLiteral("Mensaje Enviado correctamente"), QStringLiteral("Aviso del mail"), 3);
                lblProgress->clear();
            }
        },
    });
}

void FrmEnviar::AvisarEnvioFallido(const QString& motivo, FalloCorreo fallo, const QString& tecnico) {
    // The failure kind chooses the text; a refused address and a missing answer both name the
    // recipient.
    const QString para = Trim(Texto(QStringLiteral("Para")));
    switch (fallo) {
    case FalloCorreo::DestinatarioRechazado:
        InformarFalloEnvio(QStringLiteral("El servidor de correo rechazó la dirección ") + para +
                               QStringLiteral(": el correo no se envió a ese destinatario"),
                           motivo, tecnico);
        break;
    case FalloCorreo::SinRespuesta:
        InformarFalloEnvio(QStringLiteral("El servidor de correo no respondió después del mensaje a ") + para +
                               QStringLiteral(": no se sabe si el correo fue entregado"),
                           motivo, tecnico);
        break;
    default:
        InformarFalloEnvio(QStringLiteral("No se pudo enviar el correo, verifique la configuracion de la cuenta"),
                           motivo, tecnico);
    }
}

void FrmEnviar::InformarFalloEnvio(const QString& texto, const QString& motivo, const QString& tecnico) {
    // The server's reason (a refused recipient, a full mailbox...) follows the
    // text, in the box and in the log.
    const QString caja = QStringLiteral("El envío del Email falló por las posibles razones:: \r\n") + texto +
                         (Trim(motivo).isEmpty() ? QString() : QStringLiteral("\r\n") + motivo);
    // The box is shown only if the window was shown before the send, and sending is re-enabled for
    // a retry.
    lblProgress->clear();
    ContarFallo(caja, tecnico, MostrarAntes);
    CursorEspera(false);
    cmdSend->setEnabled(true);
    // The log's status holds the text, followed by ": " and the server's reason when there is one.
    RegistrarEnvio(true, Trim(motivo).isEmpty() ? texto : texto + QStringLiteral(": ") + Trim(motivo), QString(),
                   false);
}

void FrmEnviar::FalloPreparacion(const QString& mensaje, const QString& detalle, const QStringList& destinatarios,
                                 const QString& tecnico) {
    // A failure before sending always goes to the operator.
    CursorEspera(false);
    // Nothing is going on any more: the status list keeps the reason.
    if (!detalle.isEmpty()) Estado(detalle);
    lblProgress->clear();
    const QString caja = detalle.isEmpty() ? mensaje : mensaje + QStringLiteral("\r\n") + detalle;
    ContarFallo(caja, tecnico, true);
    const QString estado = detalle.isEmpty() ? mensaje : mensaje + QStringLiteral(": ") + detalle;
    if (destinatarios.isEmpty()) {
        RegistrarEnvio(true, estado, QString(), false);
        return;
    }
    // Each recipient its own row; "Para" is left as it was.
    const QString para = Texto(QStringLiteral("Para"));
    for (const QString& destino : destinatarios) {
        SetTexto(QStringLiteral("Para"), destino);
        RegistrarEnvio(true, estado, QString(), false);
    }
    SetTexto(QStringLiteral("Para"), para);
}

void FrmEnviar::ContarFallo(const QString& caja, const QString& tecnico, bool mostrar, int estilo,
                            const QString& titulo) {
    // If the box is not to be shown, or no operator is present, the text and technical detail go
    // only to the log.
    if (!mostrar || SinOperador::Activo()) {
        AnotarEnLog(QStringLiteral("EnviarPyMail"), ConDetalle(caja, tecnico), 0);  // told to nobody
        return;
    }
    // The box's own line would lack the library's words: this one has them.
    const QString t = titulo.isEmpty() ? kAvisoOperador : titulo;
    int respuesta = 0;
    {
        ui::UnloggedBoxes sinLinea;
        // Inside this scope the box writes no log line of its own. The next line logs it with the
        // technical detail and the operator's answer.
        respuesta = ui::MsgBox(caja, estilo, t);
    }
    AnotarCaja({ConDetalle(caja, tecnico), estilo, t, respuesta});
}

// ------------------------------------------------------------ utilities

QString FrmEnviar::ColorARGB(const QString& Color) { return ColorAHtml(Color); }

// Decodes %XX escapes, keeps "%25" as a literal "%", and turns slashes into backslashes in Value.
// The returned copy also has underscores for spaces. For example, "a%20b%25c" becomes Value "a
// b%c" and returns "a_b%c".
QString FrmEnviar::GetStringFile(QString& Value, bool Force) {
    if (Force) Value.replace(QLatin1Char('+'), QLatin1Char(' '));
    // A NUL character holds each literal "%" so the loop below does not read it as the start of an
    // escape.
    Value.replace(QLatin1String("%25"), QString(QChar(0)), Qt::CaseInsensitive);
    int p;
    while ((p = Value.indexOf(QLatin1Char('%'))) >= 0) {
        const QString hex = Value.mid(p + 1, 2);
        bool ok = false;
        const int h = hex.toInt(&ok, 16);
        // A "%" without two hex digits after it, as in "50%" or "%zz", is parked as NUL and comes
        // back unchanged.
        if (!ok || hex.size() < 2) {
            // Not an escape: keep the "%" as it is.
            Value.replace(p, 1, QString(QChar(0)));
            continue;
        }
        // Every occurrence of that escape is replaced at once, in either letter case.
        Value.replace(QLatin1Char('%') + hex, QString(QChar(h)), Qt::CaseInsensitive);
    }
    Value.replace(QChar(0), QLatin1Char('%'));
    Value.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QString(Value).replace(QLatin1Char(' '), QLatin1Char('_'));
}

// ------------------------------------------------------------ sending log

void FrmEnviar::RegistrarEnvio(bool HayError, const QString& TextoError, const QString& CodigoActivador,
                               bool esWhatsapp) {
    // The row's steps are collected in order: open the recordset, add a row, set the fields,
    // update, close. They capture rs by reference, so the fields are set only after the open has
    // filled it.
    RecordsetPtr rs;
    auto campo = [&](const char* nombre, const QVariant& valor) { Obj(rs).SetField(QLatin1String(nombre), valor); };
    // A successful send logs "OK" as its status; a failure logs the error text.
    const QString estado = HayError ? TextoError : QStringLiteral("OK");
    std::vector<Step> pasos{
        [&] {
            objConexion().AbrirRecordset(QStringLiteral("select top 1 * from v_ma_emailmov"), rs, adOpenDynamic,
                                         adLockOptimistic, -1, true);
        },
        [&] { Obj(rs).AddNew(); },
    };
    if (esWhatsapp) {
        pasos.insert(pasos.end(),
                     {
                         [&] { campo("De", gUsuarioLogeado); },
                         [&] {
                             // The number as it goes into the link; a phone field without
                             // a number is kept as it was typed.
                             QString telefono = txtParaWhatsapp->text();
                             // A phone with any digit is turned into its link form. One with no
                             // digit loses its spaces, dashes and slashes and is cleaned. For
                             // example, "sin - nro" becomes "sinnro" before cleaning.
                             if (std::any_of(telefono.cbegin(), telefono.cend(), [](QChar c) { return c.isDigit(); })) {
                                 telefono = TelefonoWhatsapp(telefono);
                             } else {
                                 telefono.remove(QLatin1Char(' '));
                                 telefono.remove(QLatin1Char('-'));
                                 telefono.remove(QLatin1Char('/'));
                                 telefono = objUtilidades().LimpiarTexto(telefono);
                             }
                             campo("Para", telefono);
                         },
                         [&] { campo("Asunto", QStringLiteral("Enviado Via Whatsapp")); },
                         [&] { campo("Mensaje", TextoCampo(txtMensajeWhatsapp)); },
                         [&] { campo("adjunto", QString()); },
                     });
    } else {
        pasos.insert(pasos.end(), {
                                      [&] { campo("De", Texto(QStringLiteral("De"))); },
                                      [&] { campo("Para", Texto(QStringLiteral("Para"))); },
                                      [&] { campo("Asunto", Texto(QStringLiteral("Asunto"))); },
                                      [&] { campo("Mensaje", Texto(QStringLiteral("Mensaje"))); },
                                      [&] { campo("adjunto", txtAttach->text()); },
                                  });
    }
    // The common fields follow the method's own fields. The account is the mail user, or
    // "Whatsapp" for a WhatsApp send.
    pasos.insert(pasos.end(),
                 {
                     [&] { campo("CodigoActivador", CodigoActivador); },
                     [&] { campo("FechaHora", FechaServidor()); },
                     [&] { campo("Usuario", gUsuarioLogeado); },
                     [&] { campo("TC", TC); },
                     [&] { campo("IdComprobante", IdComprobante); },
                     [&] { campo("Status", estado); },
                     [&] { campo("Cuenta", Cuenta); },
                     [&] { campo("CuentaEmail", esWhatsapp ? QStringLiteral("Whatsapp") : cuenta_.UsuarioCorreo); },
                     [&] { campo("Tipo", QStringLiteral("E")); },
                     [&] { Obj(rs).Update(); },
                     [&] { objConexion().CerrarRecordset(rs); },
                 });
    // The operator is told that it was the sending log that failed.
    RunSteps(pasos, [](const VbError& e) {
        return ManejaError(
            VbError(e.number(),
                    QStringLiteral("No se pudo grabar el envío en el registro de envíos (v_ma_emailmov).\r\n") +
                        e.description(),
                    e.source()),
            18, QStringLiteral("RegistrarEnvio"));
    });
}

void FrmEnviar::ActualizaContestado(const QString& Usuario, const QString& UIDL, const QString&) {
    // A message with no UIDL has nothing to match and is left alone.
    if (Trim(UIDL).isEmpty()) return;
    ClsConexion& cn = objConexion();
    // Marks every logged row with that UIDL as answered by the trimmed user, and sets its status
    // to "HTML".
    cn.Ejecutar(QStringLiteral("Update V_MA_EMAILMOV set STATUS='HTML',contestadopor=") +
                cn.FormatoSQL(Trim(Usuario), QStringLiteral("'")) + QStringLiteral(" where uidl=") +
                cn.FormatoSQL(UIDL, QStringLiteral("'")));
    (void)cn.Errors().size();
}

}  // namespace kv
