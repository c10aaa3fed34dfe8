/*
 * Converts twip rectangles to pixels by whole division and centres a window on the primary screen:
 * the screen's pixel size becomes twips, Centrado places the client there, and the offset goes
 * back to pixels.
 */
#include "twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kv {

QRect EnPixeles(const RectTwips& r) {
    return QRect(Pixeles(r.left), Pixeles(r.top), Pixeles(r.width), Pixeles(r.height));
}

void CentrarEnPantalla(QWidget& ventana, const RectTwips& cliente) {
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect pantalla = s->geometry();
    const RectTwips r = Centrado(Twips(pantalla.width()), Twips(pantalla.height()), cliente.width, cliente.height);
    ventana.move(pantalla.left() + Pixeles(r.left), pantalla.top() + Pixeles(r.top));
}

}  // namespace kv
