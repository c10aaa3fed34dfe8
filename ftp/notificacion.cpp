/*
 * Manages the two tool windows that show transfer progress without taking the focus, each a single
 * instance held by a QPointer that turns null when the window closes and deletes itself.
 * BuscarBordeBarraTareas compares the screen with its available area to find the taskbar.
 * PosicionNotificacion turns that edge into a corner position in twips. MostrarNotificacion uses
 * both to place the window, then grows or shrinks it frame by frame while yielding to the event
 * loop. PonerMaximo and PonerValor fit 64-bit byte counts into a progress bar's int range.
 */
#include "notificacion.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <climits>

namespace kv::ftp {

// Set by EjecutarFTP before each run; the FTP window's progress handler reads it.
bool gFTPEnNotificacion = false;

namespace {

QPointer<FrmNotificacionRecepcioon>& notificacionCargada() {
    static QPointer<FrmNotificacionRecepcioon> p;
    return p;
}
QPointer<FrmMsg>& msgCargada() {
    static QPointer<FrmMsg> p;
    return p;
}

}  // namespace

// A tool window that stays on top and never takes the focus; its geometry is written in twips and
// converted by EnPixeles.
FrmNotificacionRecepcioon::FrmNotificacionRecepcioon(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("FrmNotificacionRecepcioon"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Recepcionando..."));
    resize(6285 / kTwipsPorPixel, 1830 / kTwipsPorPixel);
    LblTitulo = new QLabel(QStringLiteral("Recepcionando información de Puntos de Venta"), this);
    LblTitulo->setObjectName(QStringLiteral("LblTitulo"));
    LblTitulo->setGeometry(EnPixeles({0, 120, 6255, 255}));
    LblInfo = new QLabel(QStringLiteral("..."), this);
    LblInfo->setObjectName(QStringLiteral("LblInfo"));
    LblInfo->setGeometry(EnPixeles({0, 360, 6255, 735}));
    LblInfo->setWordWrap(true);
    LblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setGeometry(EnPixeles({0, 1200, 6255, 615}));
    pb->setTextVisible(false);
}

FrmMsg::FrmMsg(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("FrmMsg"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("FPT-Kes"));
    resize(6585 / kTwipsPorPixel, 1605 / kTwipsPorPixel);
    lbllinea1 = new QLabel(QStringLiteral("..."), this);
    lbllinea1->setObjectName(QStringLiteral("lbllinea1"));
    lbllinea1->setGeometry(EnPixeles({120, 120, 6375, 255}));
    Label1 = new QLabel(QStringLiteral("..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(EnPixeles({120, 480, 6375, 255}));
    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setGeometry(EnPixeles({120, 840, 6375, 615}));
    pb->setTextVisible(false);
}

// Built without a parent, on first use or after the last one closed and deleted itself.
FrmNotificacionRecepcioon& Notificacion() {
    auto& p = notificacionCargada();
    if (!p) p = new FrmNotificacionRecepcioon();
    return *p;
}
bool NotificacionCargada() { return !notificacionCargada().isNull(); }

FrmMsg& VentanaMsg() {
    auto& p = msgCargada();
    if (!p) p = new FrmMsg();
    return *p;
}
bool VentanaMsgCargada() { return !msgCargada().isNull(); }

// The first positive gap wins, tested in the order bottom, right, left, top. Example: a 1920x1080
// screen with 1920x1040 available at the origin gives a bottom gap of 40, so {1, 40 *
// kTwipsPorPixel}.
BordeTareas BuscarBordeBarraTareas(const QRect& p, const QRect& d) {
    const int abajo = (p.y() + p.height()) - (d.y() + d.height());
    const int derecha = (p.x() + p.width()) - (d.x() + d.width());
    const int izquierda = d.x() - p.x();
    const int arriba = d.y() - p.y();
    if (abajo > 0) return {1, abajo * kTwipsPorPixel};
    if (derecha > 0) return {2, derecha * kTwipsPorPixel};
    if (izquierda > 0) return {3, izquierda * kTwipsPorPixel};
    if (arriba > 0) return {4, arriba * kTwipsPorPixel};
    return {1, 0};
}

std::optional<QPoint> PosicionNotificacion(const BordeTareas& b, int anchoPantalla, int altoPantalla, int ancho,
                                           int alto) {
    // Bottom: right-aligned, lifted above the taskbar. Right: bottom-aligned, moved left of it.
    // Left: bottom-aligned, offset from the left. Top: right-aligned, offset from the top.
    switch (b.borde) {
    case 1: return QPoint(anchoPantalla - ancho, altoPantalla - alto - b.offset);
    case 2: return QPoint(anchoPantalla - ancho - b.offset, altoPantalla - alto);
    case 3: return QPoint(b.offset, altoPantalla - alto);
    case 4: return QPoint(anchoPantalla - ancho, b.offset);
    default: return std::nullopt;
    }
}

int MostrarNotificacion(QWidget& ventana, int cerrar, uint8_t alpha, int16_t paso, int16_t ancho, int16_t alto) {
    // Guards against the window being deleted during processEvents, since both windows delete
    // themselves on close.
    QPointer<QWidget> w(&ventana);
    QScreen* pantalla = ventana.screen() ? ventana.screen() : QGuiApplication::primaryScreen();
    BordeTareas b;
    // With no screen at all, a 1024x768 area and a bottom edge of thickness 0 are assumed.
    QRect geo(0, 0, 1024, 768);
    if (pantalla) {
        geo = pantalla->geometry();
        b = BuscarBordeBarraTareas(geo, pantalla->availableGeometry());
    } else {
        b = {1, 0};
    }
    // The window's size and place are kept in twips; the screen shows pixels.
    int alturaTw = alto;
    int anchoTw = ancho;
    int izquierdaTw = ventana.x() * kTwipsPorPixel;
    int arribaTw = ventana.y() * kTwipsPorPixel;
    // Converts the twips state back to pixels relative to the screen's origin; the height never
    // drops below 1 pixel.
    auto aplicar = [&] {
        if (!w) return;
        w->setGeometry(geo.x() + izquierdaTw / kTwipsPorPixel, geo.y() + arribaTw / kTwipsPorPixel,
                       anchoTw / kTwipsPorPixel, std::max(1, alturaTw / kTwipsPorPixel));
    };
    ventana.setWindowOpacity(alpha / 255.0);
    int cuadros = 0;
    // Closing starts from the window's actual size and place. Each frame takes paso twips off the
    // height and, except at a top edge, moves the top down as much, so the bottom stays put. The
    // loop stops below 520 twips, after 1001 frames, or if the window is gone, and then the window
    // is closed.
    if (cerrar != 0) {
        alturaTw = ventana.height() * kTwipsPorPixel;
        anchoTw = ventana.width() * kTwipsPorPixel;
        izquierdaTw = (ventana.x() - geo.x()) * kTwipsPorPixel;
        arribaTw = (ventana.y() - geo.y()) * kTwipsPorPixel;
        for (int i = 0; i <= 1000 && w; ++i) {
            if (alturaTw < 520) break;
            QCoreApplication::processEvents();
            alturaTw -= paso;
            if (b.borde != 4) arribaTw += paso;
            if (w && w->isVisible()) aplicar();
            ++cuadros;
        }
        if (w) w->close();
        return cuadros;
    }
    // The corner is computed for the requested size; an unknown edge keeps the window where it is.
    if (std::optional<QPoint> pos =
            PosicionNotificacion(b, geo.width() * kTwipsPorPixel, geo.height() * kTwipsPorPixel, anchoTw, alturaTw)) {
        izquierdaTw = pos->x();
        arribaTw = pos->y();
    } else {
        izquierdaTw = (ventana.x() - geo.x()) * kTwipsPorPixel;
        arribaTw = (ventana.y() - geo.y()) * kTwipsPorPixel;
    }
    aplicar();
    // Setting window flags hides a visible widget, so show() comes after them.
    ventana.setAttribute(Qt::WA_ShowWithoutActivating);
    ventana.setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    ventana.setWindowFlag(Qt::WindowStaysOnTopHint);
    ventana.show();
    ventana.raise();
    // Growing mirrors closing and stops once the height exceeds 1515 twips. Example: alto 2190 is
    // already above that, so the loop ends at once and 0 frames are returned.
    for (int i = 0; i <= 1000 && w; ++i) {
        if (alturaTw > 1515) break;
        QCoreApplication::processEvents();
        alturaTw += paso;
        if (b.borde != 4) arribaTw -= paso;
        aplicar();
        ++cuadros;
    }
    return cuadros;
}

namespace {
// Reads the divisor PonerMaximo stored on the bar; a bar never given a maximum counts as scale 1.
int64_t escala(QProgressBar* pb) {
    const qlonglong e = pb->property("kvEscala").toLongLong();
    return e > 0 ? e : 1;
}
}  // namespace

void PonerMaximo(QProgressBar* pb, int64_t maximo) {
    if (!pb) return;
    // Example: 5,000,000,000 exceeds INT_MAX (2,147,483,647), so e = 2 + 1 = 3 and the maximum
    // becomes 1,666,666,666. A later value of 3,000,000,000 then shows as 1,000,000,000.
    const int64_t e = maximo > INT_MAX ? maximo / INT_MAX + 1 : 1;
    pb->setProperty("kvEscala", qlonglong(e));
    pb->setMinimum(0);
    pb->setMaximum(int(std::max<int64_t>(0, maximo / e)));
}

void PonerValor(QProgressBar* pb, int64_t valor) {
    if (!pb) return;
    const int64_t v = valor / escala(pb);
    // A value outside the range is dropped, not clamped.
    if (v < pb->minimum() || v > pb->maximum()) return;
    pb->setValue(int(v));
}

}  // namespace kv::ftp
