/*
 * Builds the borderless progress window and the shared controller that drives it. The constructor
 * lays out three text lines, a picture and a cancel button from the twip layout, prepares twelve
 * animation frames and starts a 100 ms timer that steps through them. Cancelling only changes the
 * button's text to "Abortado", and Cancelado compares against that text, so the caption is the
 * state. Dll_Display makes the window on demand through Ventana, so each Cartel call works with or
 * without an existing window; CartelCerrar destroys it and the next call makes a fresh one.
 */
#include "progreso.h"

#include "outside/vb/errconv.h"
#include "outside/vb/seams.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace kv {

namespace {

// The animation: twelve dots on a ring, the dot of the frame drawn dark.
QPixmap cuadro(int numero) {
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.translate(16, 16);
    for (int k = 0; k < display::kCuadros; ++k) {
        // How many frames ago dot k was lit. For frame 3, dot 2 gives (3-1-2+12)%12 = 0, fully
        // dark, and dot 1 gives 1. Alpha falls by 18 per step, down to 255-11*18 = 57, so the
        // trail fades.
        int distancia = (numero - 1 - k + display::kCuadros) % display::kCuadros;
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(40, 70, 140, 255 - distancia * 18));
        g.drawEllipse(QPointF(0, -11), 3.2, 3.2);
        // Each dot is drawn at the top of the ring, then the painter turns 30 degrees for the next
        // one.
        g.rotate(360.0 / display::kCuadros);
    }
    return p;
}

const QString kAbortado = QStringLiteral("Abortado");

}  // namespace

Lbf_CtrlDisplay::Lbf_CtrlDisplay(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Lbf_CtrlDisplay"));
    setWindowTitle(QStringLiteral("Procesando Datos"));
    setFixedSize(Pixeles(display::kCliente.width), Pixeles(display::kCliente.height));
    for (int i = 0; i < 3; ++i) {
        LblCtrol[i] = new QLabel(this);
        LblCtrol[i]->setObjectName(QStringLiteral("LblCtrol_%1").arg(i));
        LblCtrol[i]->setAlignment(Qt::AlignCenter);
        LblCtrol[i]->setGeometry(EnPixeles(display::Linea(i)));
    }
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(EnPixeles(display::kImagen));
    // Frames are numbered from 1, so frame k sits at index k-1, which is the index mostrarImagen
    // reads.
    for (int k = 1; k <= display::kCuadros; ++k) ImageList1.push_back(cuadro(k));
    CmdDisplayCancelar = new QPushButton(QStringLiteral("&Cancelar "), this);
    CmdDisplayCancelar->setObjectName(QStringLiteral("CmdDisplayCancelar"));
    CmdDisplayCancelar->setGeometry(EnPixeles(display::kBoton));
    connect(CmdDisplayCancelar, &QPushButton::clicked, this, [this] { CmdDisplayCancelar_Click(); });
    Timer1 = new QTimer(this);
    Timer1->setInterval(display::kIntervaloMs);
    connect(Timer1, &QTimer::timeout, this, &Lbf_CtrlDisplay::Timer1_Timer);

    // Load: each step on its own, a failing one skipped.
    IgnoreErrors({
        [this] { CentrarEnPantalla(*this, display::kCliente); },
        [this] { CmdDisplayCancelar->setText(QStringLiteral("&Cancelar")); },
        [this] { mostrarImagen(1); },
        [this] { setWindowOpacity(display::kOpacidad); },
    });
    Timer1->start();
}

bool Lbf_CtrlDisplay::Cancelado() const { return CmdDisplayCancelar->text() == kAbortado; }

void Lbf_CtrlDisplay::mostrarImagen(int numero) {
    if (numero < 1 || numero > ImageList1.size()) return;  // a missing picture leaves the old one
    Image1->setPixmap(ImageList1[numero - 1]);
    imagen_ = numero;
}

void Lbf_CtrlDisplay::Timer1_Timer() {
    IgnoreErrors({
        [this] { ++contador_; },
        [this] { mostrarImagen(contador_); },
        [this] {
            // The counter runs 1 to 12: after frame 12 is shown it goes back to 0, so the next
            // tick shows frame 1.
            if (contador_ >= display::kCuadros) contador_ = 0;
        },
    });
}

void Lbf_CtrlDisplay::CmdDisplayCancelar_Click() { CmdDisplayCancelar->setText(kAbortado); }

// ------------------------------------------------------------ Dll_Display

Dll_Display::~Dll_Display() {
    // At the program's end the application may be gone: the window goes with it.
    if (ventana_ && QCoreApplication::instance()) delete ventana_.data();
}

Lbf_CtrlDisplay& Dll_Display::Ventana() {
    // QPointer clears itself when the window is deleted, so a window closed elsewhere is made
    // again here.
    if (!ventana_) ventana_ = new Lbf_CtrlDisplay();
    return *ventana_;
}

QString Dll_Display::SinNulo(const QVariant& valor) { return valor.isNull() ? QString() : valor.toString(); }

void Dll_Display::CartelInicio(const QString& titulo, int16_t permiteCancelar) {
    Lbf_CtrlDisplay& v = Ventana();
    v.setWindowTitle(titulo);
    v.CmdDisplayCancelar->setVisible(permiteCancelar != 0);
    ui::ShowWindow(v);
}

void Dll_Display::CartelMostrar(bool& cancelado, const std::optional<QVariant>& L1, const std::optional<QVariant>& l2,
                                const std::optional<QVariant>& l3) {
    Lbf_CtrlDisplay& v = Ventana();
    // A line passed as nullopt keeps its old text; a Null value blanks it.
    const std::optional<QVariant>* lineas[3] = {&L1, &l2, &l3};
    for (int i = 0; i < 3; ++i)
        if (lineas[i]->has_value()) v.LblCtrol[i]->setText(SinNulo(**lineas[i]));
    v.repaint();
    // The flag is read before yielding, so a click handled during this processEvents is only seen
    // on the next call.
    cancelado = v.Cancelado();
    QCoreApplication::processEvents();
}

void Dll_Display::CartelCerrar() {
    Lbf_CtrlDisplay& v = Ventana();
    v.hide();
    delete &v;
    ventana_.clear();
}

void Dll_Display::Siempre_Visible(bool vNewValue) {
    Lbf_CtrlDisplay& v = Ventana();
    const bool visible = v.isVisible();
    const QPoint lugar = v.pos();
    // Changing window flags hides the widget and may move it, so the position and visibility saved
    // above are restored.
    v.setWindowFlag(Qt::WindowStaysOnTopHint, vNewValue);
    v.move(lugar);
    if (visible) v.show();
}

Dll_Display& gCartel() {
    // A function-local static is destroyed at program exit, which is why the destructor checks for
    // a live application.
    static Dll_Display cartel;
    return cartel;
}

}  // namespace kv
