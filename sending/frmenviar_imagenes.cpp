// The image of a WhatsApp message: chosen from a file or pasted from the
// clipboard, kept in the user's data folder, reduced, uploaded to the
// document web server and linked from the message; shown in the viewer.
#include "cuadro_imagen.h"
#include "frmenviar.h"
#include "frmimgnew.h"
#include "outside/archivo_entero.h"
#include "outside/utilidades.h"
#include "outside/vb/errconv.h"
#include "outside/vb/seams.h"
#include "outside/vb/vb.h"
#include "outside/widgets/controles.h"
#include "rt_imgthumbs.h"
#include "startup/archivos.h"
#include "startup/consultas_comunes.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kv {

namespace {

// Passed to GenerarMiniatura as its folder argument. RutaTemporal and GeneraThumb build the same
// folder under CarpetaDatosUsuario themselves.
const QString kCarpetaImagenes = QStringLiteral("IMAGENES\\");
// The reduction bounds handed to GenerarMiniatura in GeneraThumb; the copy that gets uploaded is
// made to fit within 1100 by 950 pixels.
constexpr int16_t kMaxAncho = 1100;  // pixels of the uploaded copy
constexpr int16_t kMaxAlto = 950;
constexpr long kErrValorPropiedad = 380;

// Where GuardarImagenTemporal writes the JPEG for an ID; for example ID "A1" gives <user
// data>IMAGENES/TMP_A1.jpg. GeneraThumb deletes it after a successful upload, and
// ImagenNoAdjuntada deletes it after a failed one.
QString RutaTemporal(const QString& ID) {
    return CarpetaDatosUsuario() + QStringLiteral("IMAGENES/TMP_") + ID + QStringLiteral(".jpg");
}

// A picture as JPEG data: transparent parts over white.
QImage SinTransparencia(const QImage& imagen) {
    // An image without an alpha channel is returned unchanged. Otherwise it is painted onto a
    // same-sized RGB32 canvas filled with white, so transparent pixels come out white in the saved
    // JPEG.
    if (!imagen.hasAlphaChannel()) return imagen;
    QImage r(imagen.size(), QImage::Format_RGB32);
    r.fill(Qt::white);
    QPainter p(&r);
    p.drawImage(0, 0, imagen);
    return r;
}

}  // namespace

// imglogo keeps the full image, which GuardarImagenTemporal later saves. PicLogo only shows a
// scaled copy. Both get the same tooltip.
void FrmEnviar::MostrarImagen(const QImage& imagen, const QString& tooltip) {
    imglogo.Picture = imagen;
    imglogo.ToolTipText = tooltip;
    PicLogo->setToolTip(tooltip);
    Escalar_Imagen(imagen, *PicLogo);
}

void FrmEnviar::Escalar_Imagen(const QImage& Img1, CuadroImagen& Destino) { kv::Escalar_Imagen(Img1, Destino); }

// Returns true only when the file exists and decodes. A missing file raises no error: it only sets
// the tooltip and returns false. A file that won't decode raises 481, whose handler shows the
// reason and drops imglogo.Picture.
bool FrmEnviar::AsignarFoto(const QString& Imagen) {
    bool cargada = false;
    RunStep(
        [&] {
            if (ExisteArchivo(Imagen)) {
                QString error;
                const QImage imagen = CargarImagen(Imagen, &error);
                if (imagen.isNull()) throw VbError(481, error);
                MostrarImagen(imagen, Imagen);
                cargada = true;
            } else {
                imglogo.ToolTipText = QStringLiteral("No existe el archivo...");
            }
            PicLogo->setToolTip(imglogo.ToolTipText);
        },
        [&](const VbError& e) {
            ui::MsgBox(e.description(), ui::vbCritical, QStringLiteral("Aviso al operador!!!"));
            imglogo.Picture = QImage();  // what the box shows stays
            return int(ui::vbAbort);
        });
    return cargada;
}

// Precondition: imglogo.Picture holds an image, otherwise error 380 is raised. ID and archivo are
// outputs: a free name derived from the server time, and its temporary JPEG path. Both are then
// handed to GeneraThumb.
void FrmEnviar::GuardarImagenTemporal(QString& ID, QString& archivo) {
    if (imglogo.Picture.isNull())
        throw VbError(kErrValorPropiedad, QStringLiteral("El valor de la propiedad no es válido"));
    const QString carpeta = CarpetaImagenes();
    ID = NombreImagenLibre(carpeta, SelloImagen(FechaServidor()));
    archivo = RutaTemporal(ID);
    ArchivoEntero f(archivo);
    // The steps short-circuit in order: open, encode at quality 90, commit. The error text uses
    // the file's own reason only when the file reported one; otherwise the failure is blamed on
    // the encoding.
    if (!f.abrir() || !SinTransparencia(imglogo.Picture).save(&f, "JPG", 90) || !f.guardar())
        throw VbError(75, QStringLiteral("No se pudo guardar la imagen en %1: %2")
                              .arg(archivo, f.fallo() ? f.motivo() : QStringLiteral("no se pudo codificar la imagen")));
    QString error;
    // The saved JPEG is read back and shown, so the window displays what was actually written,
    // with transparency flattened and compression applied.
    const QImage guardada = CargarImagen(archivo, &error);
    if (guardada.isNull()) throw VbError(481, error);
    MostrarImagen(guardada, imglogo.ToolTipText);
}

// Runs after an upload has set mLinkDocumento. Only the URL after the last "Link del documento :
// <old link>" is swapped. For example, "...\r\nLink del documento : A" with mLinkImagen A and a
// new link B becomes "...Link del documento : B". If that line was edited away, a new line is
// appended.
void FrmEnviar::AgregarLinkImagen() {
    if (mLinkDocumento.isEmpty()) return;
    // The message links the picture it holds: a new one takes the place of
    // the link of the one before.
    const QString linea = QStringLiteral("Link del documento : ");
    QString texto = TextoCampo(txtMensajeWhatsapp);
    const int donde = mLinkImagen.isEmpty() ? -1 : texto.lastIndexOf(linea + mLinkImagen);
    if (donde >= 0) texto.replace(donde + linea.size(), mLinkImagen.size(), mLinkDocumento);
    else texto += QStringLiteral("\r\n") + linea + mLinkDocumento;
    SetTextoCampo(txtMensajeWhatsapp, texto);
    mLinkImagen = mLinkDocumento;
    // A linked image leaves nothing pending for cmdEnviarWhatsapp_Click to ask about.
    imagenSinPublicar_.reset();
}

// A snapshot taken before an image change, so that ImagenNoAdjuntada can put back the image, view,
// tooltip, path and links.
FrmEnviar::ImagenDelMensaje FrmEnviar::ImagenMostrada() {
    return {imglogo,        PicLogo->Imagen(), PicLogo->toolTip(), Texto(QStringLiteral("RutaImagen")),
            mLinkDocumento, mLinkImagen};
}

// ID may be empty when the failure came before GuardarImagenTemporal chose one. In that case no
// file is removed.
void FrmEnviar::ImagenNoAdjuntada(const ImagenDelMensaje& anterior, const QString& ID, const QString& origen,
                                  const QString& motivo) {
    MostrarEspera(false);
    // Nothing written for it stays.
    if (!ID.isEmpty()) {
        const QString carpeta = CarpetaDatosUsuario() + QStringLiteral("IMAGENES/");
        for (const QString& f : {RutaTemporal(ID), carpeta + ID + QStringLiteral(".jpg"),
                                 carpeta + QStringLiteral("thumbs5/") + ID + QStringLiteral(".bmp")})
            QFile::remove(f);
    }
    // The window shows what the message carries: the image whose link it
    // holds, or none.
    mLinkDocumento = anterior.linkDocumento;
    if (anterior.linkImagen.isEmpty()) {
        imglogo = ControlImagen();
        PicLogo->Limpiar();
        PicLogo->setToolTip(QString());
        SetTexto(QStringLiteral("RutaImagen"), QString());
    } else {
        imglogo = anterior.imagen;
        Escalar_Imagen(anterior.vista, *PicLogo);
        PicLogo->setToolTip(anterior.tooltip);
        SetTexto(QStringLiteral("RutaImagen"), anterior.ruta);
    }
    // The sending asks whether the message goes without it.
    imagenSinPublicar_ = ImagenSinPublicar{origen, motivo};
}

void FrmEnviar::CmdBuscar_Click() {
    txtfields();
    QFileDialog dlg(this, QStringLiteral("Buscar Archivos"));
    // Qt's own dialog matches the extensions in either case.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setNameFilter(QStringLiteral("Archivos de Imagenes (*.Bmp *.Wmf *.Jpg *.Gif *.ico *.png *.jpeg)"));
    if (ui::ExecDialog(dlg) != QDialog::Accepted) return;  // cancelled: nothing changes
    const QStringList elegidos = dlg.selectedFiles();
    const QString ruta = elegidos.isEmpty() ? QString() : Trim(elegidos.first());
    if (ruta.isEmpty()) return;

    // Taken before RutaImagen changes, so a failure can restore the previous path.
    const ImagenDelMensaje anterior = ImagenMostrada();
    SetTexto(QStringLiteral("RutaImagen"), ruta);
    // When AsignarFoto fails because the file won't decode, it has already shown the reason. Only
    // a missing file is reported here.
    if (!AsignarFoto(ruta)) {
        // Nothing of a file that can't be shown is kept.
        SetTexto(QStringLiteral("RutaImagen"), anterior.ruta);
        if (!ExisteArchivo(ruta))
            ui::MsgBox(QStringLiteral("No existe el archivo ") + ruta, ui::vbExclamation, QStringLiteral("Aviso"));
        return;
    }
    QString id, archivo, motivo;
    bool guardada = false, publicada = false;
    // Each step checks the flag set by the step before it, so a step whose predecessor did not
    // succeed does nothing.
    RunSteps({
                 [&] {
                     GuardarImagenTemporal(id, archivo);
                     guardada = true;
                 },
                 [&] {
                     if (guardada) publicada = GeneraThumb(archivo, id);
                 },
                 [&] {
                     if (publicada) AgregarLinkImagen();
                 },
                 [&] {
                     // Replaces the re-read JPEG that GuardarImagenTemporal put in the view.
                     if (publicada) AsignarFoto(ruta);  // the window shows the chosen file
                 },
             },
             [&](const VbError& e) {
                 MostrarEspera(false);
                 // Kept for ImagenNoAdjuntada. When no error was raised, the reason left in
                 // motivoPublicacion_ by GeneraThumb or uploadAdjuntoWeb is used instead.
                 motivo = e.description();
                 ui::MsgBox(e.description(), ui::vbExclamation, QStringLiteral("Aviso"));
                 return int(ui::vbAbort);
             });
    if (!publicada) ImagenNoAdjuntada(anterior, id, ruta, motivo.isEmpty() ? motivoPublicacion_ : motivo);
}

void FrmEnviar::cmdPegar_Click() {
    txtfields();
    const ImagenDelMensaje anterior = ImagenMostrada();
    QString id, archivo, motivo;
    bool pegada = false, guardada = false, publicada = false;
    RunSteps({
                 [&] { MostrarEspera(true); },
                 [&] {
                     // An empty clipboard, or one without an image, raises 380 before pegada is
                     // set. The handler reports this case as "Imagen no válida".
                     const QImage imagen = QGuiApplication::clipboard()->image();
                     if (imagen.isNull())
                         throw VbError(kErrValorPropiedad, QStringLiteral("El valor de la propiedad no es válido"));
                     imglogo.Picture = imagen;
                     pegada = true;
                 },
                 [&] {
                     if (pegada) GuardarImagenTemporal(id, archivo);
                     // Reached only if GuardarImagenTemporal returned, so guardada is true only
                     // for a saved image.
                     guardada = pegada;
                 },
                 [&] {
                     if (guardada) publicada = GeneraThumb(archivo, id);
                 },
                 [&] {
                     if (publicada) AgregarLinkImagen();
                 },
                 [&] { MostrarEspera(false); },
             },
             [&](const VbError& e) {
                 MostrarEspera(false);
                 // Error 380 is shown as an invalid image only while nothing has been pasted yet.
                 // Later errors go to the general error report, with their text kept in motivo.
                 if (e.number() == kErrValorPropiedad && !pegada) {
                     ui::MsgBox(QStringLiteral("Imagen no válida"), ui::vbCritical, QStringLiteral("Aviso"));
                     return int(ui::vbAbort);
                 }
                 motivo = e.description();
                 return objUtilidades().MostrarError(e, QString());
             });
    // A picture taken from the clipboard that the message does not carry.
    if (pegada && !publicada)
        ImagenNoAdjuntada(anterior, id, QString(), motivo.isEmpty() ? motivoPublicacion_ : motivo);
}

// mLinkDocumento is cleared first, so an empty link afterwards can only mean this upload failed.
// On success, Tmp is changed to the reduced BMP path, and the temporary JPEG and the RutaImagen
// field are updated.
bool FrmEnviar::GeneraThumb(QString& Tmp, const QString& ID) {
    MostrarEspera(true);
    // A link is only ever the one of this image.
    mLinkDocumento.clear();
    QString copia, motivo;
    // GenerarMiniatura should leave a reduced copy at thumbs5/<ID>.bmp. Both its result and the
    // file's presence are checked.
    const bool copiada = GenerarMiniatura(kCarpetaImagenes, Tmp, ID, 0, copia, kMaxAncho, kMaxAlto, &motivo);
    const QString reducida = CarpetaDatosUsuario() + QStringLiteral("IMAGENES/thumbs5/") + ID + QStringLiteral(".bmp");
    if (!copiada || !VerificaArchivo(reducida)) {
        // Nothing was uploaded: the reduced copy is not there, and why.
        MostrarEspera(false);
        motivoPublicacion_ = motivo;
        if (copiada)  // a failed copy was told already
            ui::MsgBox(motivo.isEmpty() ? QStringLiteral("Error al subir la imagen. Intente nuevamente.")
                                        : QStringLiteral("No se pudo preparar la imagen para subirla:\r\n") + motivo,
                       ui::vbExclamation, QStringLiteral("Aviso"));
        return false;
    }
    Tmp = reducida;
    // Published under a name that no other image uses on the server.
    QString nombre = NombreSubidaImagen(FechaServidor(), objEquipo().NombreEquipo());
    QString ext = QStringLiteral("bmp");
    // MantenerNombre true: the name is used as given, without the server-time stamp.
    // uploadAdjuntoWeb sets mLinkDocumento on success and motivoPublicacion_ on failure.
    uploadAdjuntoWeb(Tmp, nombre, ext, true);
    MostrarEspera(false);
    // A failed upload was told, with its reason.
    if (mLinkDocumento.isEmpty()) return false;
    // The viewer opened by imglogo_DblClick shows this reduced copy.
    SetTexto(QStringLiteral("RutaImagen"), Tmp);
    QFile::remove(RutaTemporal(ID));
    return true;
}

// A blank RutaImagen opens nothing. Otherwise the viewer is shown as a modal dialog over this
// window.
void FrmEnviar::imglogo_DblClick() {
    const QString ruta = Texto(QStringLiteral("RutaImagen"));
    if (Trim(ruta).isEmpty()) return;
    FrmImgNew visor(this);
    visor.pImagen = ruta;
    ui::ExecDialog(visor);
}

// The same viewer that a double click on the image opens.
void FrmEnviar::cmdAbrirImg_Click() { imglogo_DblClick(); }

}  // namespace kv
