// The progress window of long operations: a caption, three lines of text, an
// animated picture and an optional cancel button, semi-transparent and
// without a border. Callers drive it through Dll_Display (the shared
// instance gCartel()) and yield to the event loop once per unit of work.
#pragma once

#include "outside/vb/twips.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>

class QLabel;
class QPushButton;
class QTimer;

namespace kv {

// Layout of the progress window, in twips.
namespace display {
inline constexpr RectTwips kCliente{0, 0, 7845, 2970};
constexpr RectTwips Linea(int i) { return {0, 240 + 360 * i, 7815, 255}; }
inline constexpr RectTwips kBoton{3120, 2400, 1695, 375};
// The 32 x 32 picture, centred between the last line and the button.
inline constexpr RectTwips kImagen{(7845 - 480) / 2, 1215 + (2400 - 1215 - 480) / 2, 480, 480};
inline constexpr int kCuadros = 12;
inline constexpr double kOpacidad = 200.0 / 255.0;
inline constexpr int kIntervaloMs = 100;
}  // namespace display

class Lbf_CtrlDisplay : public QWidget {
    Q_OBJECT
public:
    explicit Lbf_CtrlDisplay(QWidget* parent = nullptr);

    std::array<QLabel*, 3> LblCtrol{};
    QLabel* Image1 = nullptr;
    QVector<QPixmap> ImageList1;  // pictures 1 to 12 at indices 0 to 11
    QTimer* Timer1 = nullptr;
    QPushButton* CmdDisplayCancelar = nullptr;

    // The picture shown (1 to 12).
    int ImagenActual() const { return imagen_; }
    bool Cancelado() const;

public slots:
    void Timer1_Timer();

private:
    void CmdDisplayCancelar_Click();
    void mostrarImagen(int numero);
    int16_t contador_ = 0;
    int imagen_ = 0;
};

class Dll_Display {
public:
    Dll_Display() = default;
    ~Dll_Display();
    Dll_Display(const Dll_Display&) = delete;
    Dll_Display& operator=(const Dll_Display&) = delete;

    // Shows the window with its caption; the cancel button when
    // permiteCancelar is not 0.
    void CartelInicio(const QString& titulo, int16_t permiteCancelar);
    // Sets the lines passed (Null gives an empty line), repaints, tells
    // whether the operator cancelled and yields to the event loop once.
    void CartelMostrar(bool& cancelado, const std::optional<QVariant>& L1 = std::nullopt,
                       const std::optional<QVariant>& l2 = std::nullopt,
                       const std::optional<QVariant>& l3 = std::nullopt);
    // Hides and destroys the window; the next call makes a new one.
    void CartelCerrar();
    // Puts the window in the topmost band or takes it out (place and size kept).
    void Siempre_Visible(bool vNewValue);

    // The window, created when missing.
    Lbf_CtrlDisplay& Ventana();
    bool TieneVentana() const { return !ventana_.isNull(); }

private:
    static QString SinNulo(const QVariant& valor);
    QPointer<Lbf_CtrlDisplay> ventana_;
};

// The shared instance, created on first use.
Dll_Display& gCartel();

}  // namespace kv
