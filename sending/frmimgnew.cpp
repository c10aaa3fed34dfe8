/*
 * Shows one image file in a dialog. The constructor sizes the window and its picture box from twip
 * constants. The first show runs Form_Load, which resolves pImagen to a full path, loads the
 * picture into Image1 and paints it fitted. Every resize then stretches the box over the client
 * area and paints Image1 again. Image1 stays null when the path is empty or loading failed, and
 * that null image is what gets painted.
 */
#include "frmimgnew.h"

#include "cuadro_imagen.h"
#include "outside/utilidades.h"
#include "outside/vb/errconv.h"
#include "outside/vb/twips.h"
#include "rt_imgthumbs.h"
#include "startup/skin.h"

#include <QResizeEvent>

namespace kv {

namespace {
constexpr int kAnchoCliente = 7590;  // twips
constexpr int kAltoCliente = 7215;
constexpr int kAnchoCuadro = 7575;
}  // namespace

FrmImgNew::FrmImgNew(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmImgNew"));
    setWindowTitle(QStringLiteral("Ver imagen"));
    resize(Pixeles(kAnchoCliente), Pixeles(kAltoCliente));
    Picture1 = new CuadroImagen(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(0, 0, Pixeles(kAnchoCuadro), Pixeles(kAltoCliente));
}

void FrmImgNew::showEvent(QShowEvent* e) {
    // The flag makes later shows, after the dialog has been hidden, skip loading again.
    if (!cargado_) {
        cargado_ = true;
        Form_Load();
    }
    QDialog::showEvent(e);
}

void FrmImgNew::Form_Load() {
    cargado_ = true;
    const QString ruta = RutaCompletaImagen(pImagen);
    RunSteps({
                 [&] { AplicarIconoYEstilo(this); },
                 [&] { setWindowTitle(pImagen); },
                 [&] {
                     Image1 = QImage();
                     if (ruta.isEmpty()) return;  // nothing to show
                     QString error;
                     Image1 = CargarImagen(ruta, &error);
                     // A null result raises error 481 carrying the reader's reason. The handler
                     // given to RunSteps receives it.
                     if (Image1.isNull()) throw VbError(481, error, QStringLiteral("FrmImgNew"));
                 },
                 [&] { Escalar_Imagen(Image1, *Picture1); },
             },
             [](const VbError& e) { return objUtilidades().MostrarError(e, QString()); });
}

void FrmImgNew::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    Form_Resize();
}

void FrmImgNew::Form_Resize() {
    // The picture box fills the window's client area.
    Picture1->setGeometry(rect());
    Escalar_Imagen(Image1, *Picture1);
}

void FrmImgNew::Escalar_Imagen(const QImage& Img1, CuadroImagen& Destino) { kv::Escalar_Imagen(Img1, Destino); }

}  // namespace kv
