// Window geometry in twips, the family's unit: 15 twips to a pixel at 96 dpi.
#pragma once

#include <QRect>

class QWidget;

namespace kv {

inline constexpr int kTwipsPorPixel = 15;

struct RectTwips {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const RectTwips&) const = default;
};

constexpr int Pixeles(int twips) { return twips / kTwipsPorPixel; }
constexpr int Twips(int pixeles) { return pixeles * kTwipsPorPixel; }

// A window of the given size centred on a screen of the given size.
constexpr RectTwips Centrado(int anchoPantalla, int altoPantalla, int ancho, int alto) {
    return {(anchoPantalla - ancho) / 2, (altoPantalla - alto) / 2, ancho, alto};
}

// A rectangle in twips as pixels.
QRect EnPixeles(const RectTwips& r);

// Moves a window of the given client size to the centre of the screen.
void CentrarEnPantalla(QWidget& ventana, const RectTwips& cliente);

}  // namespace kv
