// A picture box: shows one picture painted at a place given in twips, and
// the drawing routine that paints a picture into it fitted and centred.
#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

namespace kv {

class CuadroImagen : public QWidget {
    Q_OBJECT
public:
    explicit CuadroImagen(QWidget* parent = nullptr);

    // Clears the box (nothing painted).
    void Limpiar();
    // Paints the whole picture at the rectangle (twips from the box's top
    // left corner).
    void Pintar(const QImage& imagen, const QRectF& twips);

    // What the box shows: the picture and where (twips); a null picture
    // when cleared.
    const QImage& Imagen() const { return imagen_; }
    const QRectF& Rectangulo() const { return rect_; }

signals:
    void DobleClic();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    // A box that changes size fits its picture again.
    void resizeEvent(QResizeEvent* e) override;

private:
    QImage imagen_;
    QRectF rect_;
};

// Paints `Img1` into `Destino` fitted into the box and centred, never
// enlarged (the proportional fit on the sizes in twips, 15 to a pixel). A
// null picture leaves the box exactly as it was.
void Escalar_Imagen(const QImage& Img1, CuadroImagen& Destino);

}  // namespace kv
