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

const QString kCarpetaImagenes = QStringLiteral("IMAGENES\\");
constexpr int16_t kMaxAncho = 1100;  // pixels of the uploaded copy
constexpr int16_t kMaxAlto = 950;
constexpr long kErrValorPropiedad = 380;

QString RutaTemporal(const QString& ID) {
    return CarpetaDatosUsuario() + QStringLiteral("IMAGENES/TMP_") + ID + QStringLiteral(".jpg");
}

// A picture as JPEG data: transparent parts over white.
QImage SinTransparencia(const QImage& imagen) {
    if (!imagen.hasAlphaChannel()) return imagen;
    QImage r(imagen.size(), QImage::Format_RGB32);
    r.fill(Qt::white);
    QPainter p(&r);
    p.drawImage(0, 0, imagen);
    return r;
}

}  // namespace

void FrmEnviar::MostrarImagen(const QImage& imagen, const QString& tooltip) {
    imglogo.Picture = imagen;
    imglogo.ToolTipText = tooltip;
    PicLogo->setToolTip(tooltip);
    Escalar_Imagen(imagen, *PicLogo);
}

void FrmEnviar::Escalar_Imagen(const QImage& Img1, CuadroImagen& Destino) { kv::Escalar_Imagen(Img1, Destino); }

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

void FrmEnviar::GuardarImagenTemporal(QString& ID, QString& archivo) {
    if (imglogo.Picture.isNull())
        throw VbError(kErrValorPropiedad, QStringLiteral("El valor de la propiedad no es válido"));
    const QString carpeta = CarpetaImagenes();
    ID = NombreImagenLibre(carpeta, SelloImagen(FechaServidor()));
    archivo = RutaTemporal(ID);
    ArchivoEntero f(archivo);
    if (!f.abrir() || !SinTransparencia(imglogo.Picture).save(&f, "JPG", 90) || !f.guardar())
        throw VbError(75, QStringLiteral("No se pudo guardar la imagen en %1: %2")
                              .arg(archivo, f.fallo() ? f.motivo() : QStringLiteral("no se pudo codificar la imagen")));
    QString error;
    const QImage guardada = CargarImagen(archivo, &error);
    if (guardada.isNull()) throw VbError(481, error);
    MostrarImagen(guardada, imglogo.ToolTipText);
}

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

    const QString anterior = Texto(QStringLiteral("RutaImagen"));
    SetTexto(QStringLiteral("RutaImagen"), ruta);
    if (!AsignarFoto(ruta)) {
        // Nothing of a file that can't be shown is kept.
        SetTexto(QStringLiteral("RutaImagen"), anterior);
        if (!ExisteArchivo(ruta))
            ui::MsgBox(QStringLiteral("No existe el archivo ") + ruta, ui::vbExclamation, QStringLiteral("Aviso"));
        return;
    }
    QString id, archivo;
    RunSteps({
                 [&] { GuardarImagenTemporal(id, archivo); }, [&] { GeneraThumb(archivo, id); },
                 [&] { AgregarLinkImagen(); }, [&] { AsignarFoto(ruta); },  // the window shows the chosen file
             },
             [&](const VbError& e) {
                 MostrarEspera(false);
                 ui::MsgBox(e.description(), ui::vbExclamation, QStringLiteral("Aviso"));
                 return int(ui::vbAbort);
             });
}

void FrmEnviar::cmdPegar_Click() {
    txtfields();
    QString id, archivo;
    RunSteps({
                 [&] { MostrarEspera(true); },
                 [&] {
                     const QImage imagen = QGuiApplication::clipboard()->image();
                     if (imagen.isNull())
                         throw VbError(kErrValorPropiedad, QStringLiteral("El valor de la propiedad no es válido"));
                     imglogo.Picture = imagen;
                 },
                 [&] { GuardarImagenTemporal(id, archivo); },
                 [&] { GeneraThumb(archivo, id); },
                 [&] { AgregarLinkImagen(); },
                 [&] { MostrarEspera(false); },
             },
             [&](const VbError& e) {
                 MostrarEspera(false);
                 if (e.number() == kErrValorPropiedad) {
                     ui::MsgBox(QStringLiteral("Imagen no válida"), ui::vbCritical, QStringLiteral("Aviso"));
                     return int(ui::vbAbort);
                 }
                 return objUtilidades().MostrarError(e, QString());
             });
}

void FrmEnviar::GeneraThumb(QString& Tmp, const QString& ID) {
    MostrarEspera(true);
    // A link is only ever the one of this image.
    mLinkDocumento.clear();
    QString copia;
    const bool ok = GenerarMiniatura(kCarpetaImagenes, Tmp, ID, 0, copia, kMaxAncho, kMaxAlto);
    const QString reducida = CarpetaDatosUsuario() + QStringLiteral("IMAGENES/thumbs5/") + ID + QStringLiteral(".bmp");
    if (ok && VerificaArchivo(reducida)) {
        Tmp = reducida;
        // Published under a name that no other image uses on the server.
        QString nombre = NombreSubidaImagen(FechaServidor(), objEquipo().NombreEquipo());
        QString ext = QStringLiteral("bmp");
        uploadAdjuntoWeb(Tmp, nombre, ext, true);
        SetTexto(QStringLiteral("RutaImagen"), Tmp);
        QFile::remove(RutaTemporal(ID));
        MostrarEspera(false);
    } else {
        MostrarEspera(false);
        ui::MsgBox(QStringLiteral("Error al subir la imagen. Intente nuevamente."), ui::vbInformation,
                   QStringLiteral("Aviso"));
    }
}

void FrmEnviar::imglogo_DblClick() {
    const QString ruta = Texto(QStringLiteral("RutaImagen"));
    if (Trim(ruta).isEmpty()) return;
    FrmImgNew visor(this);
    visor.pImagen = ruta;
    ui::ExecDialog(visor);
}

void FrmEnviar::cmdAbrirImg_Click() { imglogo_DblClick(); }

}  // namespace kv
