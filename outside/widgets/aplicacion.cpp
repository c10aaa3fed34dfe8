#include "aplicacion.h"

#include "outside/vb/vb.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <QWindow>
#include <optional>

namespace kv {

bool CargarTraduccionesQt() {
    static QTranslator* qtbase = nullptr;
    if (qtbase) return true;
    auto* t = new QTranslator(qApp);
    const QString carpeta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!t->load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"), carpeta) &&
        !t->load(QStringLiteral("qtbase_es"), QStringLiteral("/usr/share/qt6/translations"))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    qtbase = t;
    return true;
}

void AdoptarRegionalDelSistema() {
    QLocale::setDefault(Regional::localeDe(QLocale::system()));
    setRegional(Regional::fromSystem());
}

QRect DentroDePantalla(const QRect& marco, const QRect& disponible, const QSize& minimo) {
    if (!disponible.isValid() || !marco.isValid()) return marco;
    QRect r = marco;
    r.setWidth(std::max(std::min(r.width(), disponible.width()), minimo.width()));
    r.setHeight(std::max(std::min(r.height(), disponible.height()), minimo.height()));
    if (r.right() > disponible.right()) r.moveRight(disponible.right());
    if (r.bottom() > disponible.bottom()) r.moveBottom(disponible.bottom());
    if (r.left() < disponible.left()) r.moveLeft(disponible.left());
    if (r.top() < disponible.top()) r.moveTop(disponible.top());
    return r;
}

namespace {

bool EsVentanaComun(const QWidget* w) {
    if (!w->isWindow()) return false;
    const Qt::WindowType t = w->windowType();
    if (t != Qt::Window && t != Qt::Dialog) return false;  // popups, tooltips, notifications stay where they are put
    return !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

// The margins of a window's frame as the window system tells them now: none
// until a window manager has framed the window, which comes some time after
// the window is shown (later still on a busy machine).
QMargins MargenesDelMarco(const QWidget& w) {
    const QWindow* v = w.windowHandle();
    if (!v || !v->handle()) return {};
    const QMargins m = v->frameMargins();
    if (m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0) return {};
    return m;
}

class EnPantalla : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (ajustando_) return false;
        const QEvent::Type t = e->type();
        if ((t == QEvent::Show || t == QEvent::Resize) && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (EsVentanaComun(w) && (t == QEvent::Show || w->isVisible())) {
                ajustar(*w);
                // A window that sizes itself while it is being shown (a
                // lookup fits its columns) is looked at again right after.
                if (t == QEvent::Show) ajustarLuego(w);
            }
        } else if ((t == QEvent::Move || t == QEvent::Resize || t == QEvent::Expose) && o->isWindowType()) {
            // What the window system reports of a window: its frame as it
            // arrives, and the places it grants.
            auto* v = static_cast<QWindow*>(o);
            QWidget* w = v->handle() ? QWidget::find(v->winId()) : nullptr;
            if (w && w->isVisible() && EsVentanaComun(w) && hayQueMirar(*w, v->geometry())) ajustarLuego(w);
        }
        return false;
    }

private:
    // What the keeper knows of a window: the frame margins it last looked
    // at the window with, and the last place it asked for, with the margins
    // that place was worked out with.
    struct Visto {
        QMargins margenes;
        std::optional<QRect> pedido;
        QMargins margenesPedido;
    };

    Visto& visto(QWidget& w) {
        auto it = vistos_.find(&w);
        if (it == vistos_.end()) {
            it = vistos_.insert(&w, Visto{});
            connect(&w, &QObject::destroyed, this, [this, &w] { vistos_.remove(&w); });
        }
        return *it;
    }

    // The window is looked at again when its frame is not the one it was
    // last looked at with (the window manager framed it, or changed its
    // frame), and when the window system grants a place asked for before the
    // frame came: that place was worked out with the wrong margins.
    bool hayQueMirar(QWidget& w, const QRect& informada) {
        Visto& v = visto(w);
        const QMargins m = MargenesDelMarco(w);
        if (m != v.margenes) return true;
        if (!v.pedido || *v.pedido != informada) return false;
        const bool conOtroMarco = v.margenesPedido != m;
        v.pedido.reset();
        return conOtroMarco;
    }

    // Once the event that called it has run: the widget has then taken the
    // geometry the window system reported.
    void ajustarLuego(QWidget* w) {
        QPointer<QWidget> p(w);
        QTimer::singleShot(0, this, [this, p] {
            if (p && p->isVisible() && EsVentanaComun(p)) ajustar(*p);
        });
    }

    void ajustar(QWidget& w) {
        QScreen* sc = w.screen();
        if (!sc) return;
        Visto& v = visto(w);
        const QMargins m = MargenesDelMarco(w);
        v.margenes = m;
        const QRect marco = w.geometry().marginsAdded(m);
        const QSize borde(m.left() + m.right(), m.top() + m.bottom());
        const QRect r = DentroDePantalla(marco, sc->availableGeometry(), w.minimumSize() + borde);
        if (r == marco) return;
        const QRect cliente = r.marginsRemoved(m);
        v.pedido = cliente;
        v.margenesPedido = m;
        ajustando_ = true;
        if (cliente.size() != w.size()) w.resize(cliente.size());
        // Moved by the client area's shift, whatever frame Qt believes in.
        w.move(w.pos() + (cliente.topLeft() - w.geometry().topLeft()));
        ajustando_ = false;
    }

    bool ajustando_ = false;
    QHash<const QWidget*, Visto> vistos_;
};

}  // namespace

void MantenerVentanasEnPantalla() {
    static EnPantalla* filtro = nullptr;
    if (filtro || !qApp) return;
    filtro = new EnPantalla(qApp);
    qApp->installEventFilter(filtro);
}

}  // namespace kv
