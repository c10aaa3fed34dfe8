/*
 * Holds one picture and the rectangle where it goes, kept in twips and turned into pixels only
 * when painting by dividing by kTwipsPorPixel. Escalar_Imagen gets that rectangle from
 * EncajeImagen, using the picture's size and the box's size in twips. Each resize runs the fit
 * again on the picture the box holds. A left-button double click emits DobleClic.
 */
#include "cuadro_imagen.h"

#include "outside/vb/twips.h"
#include "rt_imgthumbs.h"

#include <QMouseEvent>
#include <QPainter>

namespace kv {

CuadroImagen::CuadroImagen(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(true);
}

void CuadroImagen::Limpiar() {
    imagen_ = QImage();
    rect_ = QRectF();
    update();
}

void CuadroImagen::Pintar(const QImage& imagen, const QRectF& twips) {
    imagen_ = imagen;
    rect_ = twips;
    update();
}

void CuadroImagen::paintEvent(QPaintEvent*) {
    // A cleared box, or a rectangle with no width or height, paints nothing over the auto-filled
    // background.
    if (imagen_.isNull() || rect_.width() <= 0 || rect_.height() <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal k = kTwipsPorPixel;
    p.drawImage(QRectF(rect_.x() / k, rect_.y() / k, rect_.width() / k, rect_.height() / k), imagen_);
}

void CuadroImagen::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) emit DobleClic();
    QWidget::mouseDoubleClickEvent(e);
}

void CuadroImagen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const QImage imagen = imagen_;  // Escalar_Imagen clears the box first
    Escalar_Imagen(imagen, *this);
}

void Escalar_Imagen(const QImage& Img1, CuadroImagen& Destino) {
    if (Img1.isNull()) return;
    Destino.Limpiar();
    const float w = float(Img1.width()) * kTwipsPorPixel;
    const float h = float(Img1.height()) * kTwipsPorPixel;
    const float maxW = float(Twips(Destino.width()));
    const float maxH = float(Twips(Destino.height()));
    Destino.Pintar(Img1, EncajeImagen(w, h, maxW, maxH));
}

}  // namespace kv
