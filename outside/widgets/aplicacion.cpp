#include "aplicacion.h"

#include "outside/vb/vb.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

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

class EnPantalla : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if ((e->type() == QEvent::Show || e->type() == QEvent::Resize) && o->isWidgetType() && !ajustando_) {
            auto* w = static_cast<QWidget*>(o);
            if (EsVentanaComun(w) && (e->type() == QEvent::Show || w->isVisible())) {
                ajustar(*w);
                // A window that sizes itself while it is being shown (a
                // lookup fits its columns) is looked at again right after.
                if (e->type() == QEvent::Show) {
                    QPointer<QWidget> p(w);
                    QTimer::singleShot(0, this, [this, p] {
                        if (p && p->isVisible() && EsVentanaComun(p)) ajustar(*p);
                    });
                }
            }
        }
        return false;
    }

private:
    void ajustar(QWidget& w) {
        QScreen* sc = w.screen();
        if (!sc) return;
        const QRect g = w.geometry();
        QRect marco = w.frameGeometry();
        if (!marco.contains(g)) marco = g;
        const QSize borde = marco.size() - g.size();
        const QRect r = DentroDePantalla(marco, sc->availableGeometry(), w.minimumSize() + borde);
        if (r == marco) return;
        ajustando_ = true;
        if (r.size() != marco.size()) w.resize(r.size() - borde);
        w.move(r.topLeft());
        ajustando_ = false;
    }
    bool ajustando_ = false;
};

}  // namespace

void MantenerVentanasEnPantalla() {
    static EnPantalla* filtro = nullptr;
    if (filtro || !qApp) return;
    filtro = new EnPantalla(qApp);
    qApp->installEventFilter(filtro);
}

}  // namespace kv
