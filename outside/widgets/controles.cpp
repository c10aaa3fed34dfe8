/*
 * Helpers for the family's text fields and its report toolbar. A field's data-field name and tag
 * are stored as the dynamic properties "dataField" and "tag", and the key filter and index lookups
 * read them back. ClsControles has no state and is reached through the single instance from
 * objControles. TBarRep makes one action per row of kBotones and names it by its key, and each
 * triggered action emits ButtonClick with that key.
 */
#include "controles.h"

#include "outside/vb/vb.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace kv {

void SetDatosCampo(QWidget* w, const QString& dataField, const QString& tag) {
    w->setProperty("dataField", dataField);
    w->setProperty("tag", tag);
}
// A null widget gives an empty string, and so does a widget that never had the property set.
QString DataField(const QWidget* w) { return w ? w->property("dataField").toString() : QString(); }
QString Tag(const QWidget* w) { return w ? w->property("tag").toString() : QString(); }

// Only Enter acts, as code 13 or as Qt's Return or Enter. The loop walks the focus chain to the
// first widget that takes Tab focus and is enabled and visible. It stops if the chain wraps back
// to origen, so a window with no other such widget keeps its focus. keyCode itself is never
// changed.
void ClsControles::ProcesarTecla(int& keyCode, QWidget* origen) const {
    if ((keyCode == 13 || keyCode == Qt::Key_Return || keyCode == Qt::Key_Enter) && origen) {
        QWidget* next = origen->nextInFocusChain();
        while (next && next != origen &&
               !(next->focusPolicy() & Qt::TabFocus && next->isEnabled() && next->isVisible()))
            next = next->nextInFocusChain();
        if (next && next != origen) next->setFocus(Qt::TabFocusReason);
    }
}

// A null field or a code below 32 is let through. Only a field whose tag is FECHA, in any case, is
// filtered: any key other than a digit, '/', '-' or the regional date separator becomes 0.
void ClsControles::FiltrarTecla(QLineEdit* campo, int& keyAscii) const {
    if (!campo || keyAscii < 32) return;  // control keys pass
    if (Tag(campo).compare(QLatin1String("FECHA"), Qt::CaseInsensitive) == 0) {
        QChar c(keyAscii);
        if (!(c.isDigit() || c == QLatin1Char('/') || c == regional().dateSep || c == QLatin1Char('-'))) keyAscii = 0;
    }
}

// The first match wins when two controls share a name. A null entry matches an empty nombreCampo,
// because DataField gives it an empty string.
int ClsControles::IndiceControl(const QString& nombreCampo, const QVector<QLineEdit*>& controles) const {
    for (int i = 0; i < controles.size(); ++i)
        if (DataField(controles[i]).compare(nombreCampo, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int ClsControles::IndiceControl(const QString& nombreCampo, const QVector<QWidget*>& controles) const {
    for (int i = 0; i < controles.size(); ++i)
        if (DataField(controles[i]).compare(nombreCampo, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Only QLineEdit and QPlainTextEdit are read. A null widget or any other type gives an empty
// string.
QString TextoCampo(const QWidget* w) {
    if (auto* l = qobject_cast<const QLineEdit*>(w)) return l->text();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w)) {
        // Line breaks as the family keeps them (CR LF).
        QString s = t->toPlainText();
        s.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        return s;
    }
    return QString();
}

void SetTextoCampo(QWidget* w, const QString& texto) {
    if (auto* l = qobject_cast<QLineEdit*>(w)) l->setText(texto);
    else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
        // CR LF pairs are replaced before lone CRs, so "a\r\nb\rc" becomes "a\nb\nc" with no
        // doubled breaks.
        QString s = texto;
        s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        t->setPlainText(s);
    }
}

ClsControles& objControles() {
    static ClsControles c;
    return c;
}

namespace {
// One toolbar button. The key is also the action's object name and the ButtonClick argument; the
// caption's & marks its Alt letter.
struct Boton {
    const char* key;
    const char* texto;
    const char* ayuda;
    Qt::Key atajo;
};
const Boton kBotones[] = {
    {"PANTALLA", "&Pantalla", "Ver el reporte en pantalla (F5)", Qt::Key_F5},
    {"IMPRESORA", "&Impresora", "Imprimir el reporte (F6)", Qt::Key_F6},
    {"MENSAJE", "&Mensaje", "Enviar el reporte por correo o WhatsApp (F7)", Qt::Key_F7},
    {"CONSULTAR", "C&onsultar", "Consultar el campo (F3)", Qt::Key_F3},
    {"CERRAR", "Ce&rrar", "Cerrar (F10)", Qt::Key_F10},
};
}  // namespace

TBarRep::TBarRep(QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("TBarRep1"));
    setMovable(false);
    for (const Boton& b : kBotones) {
        QAction* a = addAction(QString::fromUtf8(b.texto));
        a->setObjectName(QString::fromLatin1(b.key));
        a->setToolTip(QString::fromUtf8(b.ayuda));
        const QString key = QString::fromLatin1(b.key);
        // The shortcut key and the Alt+letter of the caption work wherever
        // the focus is in the window.
        a->setShortcuts({QKeySequence(b.atajo), QKeySequence::mnemonic(a->text())});
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [this, key] { emit ButtonClick(key); });
        // This is the QToolButton the toolbar made for the action. It is named btn plus the key,
        // e.g. btnCERRAR.
        if (QWidget* w = widgetForAction(a)) w->setObjectName(QStringLiteral("btn") + key);
    }
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

// Names are compared without regard to case, so "cerrar" finds CERRAR. Returns null when no action
// has that name.
QAction* TBarRep::boton(const QString& key) const {
    for (QAction* a : actions())
        if (a->objectName().compare(key, Qt::CaseInsensitive) == 0) return a;
    return nullptr;
}

bool TBarRep::BotonConsultar() const { return boton(QStringLiteral("CONSULTAR"))->isEnabled(); }
void TBarRep::SetBotonConsultar(bool on) { boton(QStringLiteral("CONSULTAR"))->setEnabled(on); }

// Only the first row whose key matches is used. A disabled button takes the key without firing,
// and a key no row has does nothing.
void TBarRep::TeclaPulsada(int keyCode) {
    for (const Boton& b : kBotones)
        if (keyCode == b.atajo) {
            QAction* a = boton(QString::fromLatin1(b.key));
            if (a && a->isEnabled()) a->trigger();
            return;
        }
}

// Any nonzero value counts as flat. The value is stored as given for StyleBar.
void TBarRep::SetStyleBar(double style) {
    style_ = style;
    // 1 flat buttons with text under the icon; 0 raised buttons.
    for (QAction* a : actions())
        if (auto* b = qobject_cast<QToolButton*>(widgetForAction(a))) b->setAutoRaise(style != 0);
}

// A key with no action still emits ButtonClick with that key.
void TBarRep::pulsar(const QString& key) {
    if (QAction* a = boton(key)) a->trigger();
    else emit ButtonClick(key);
}

}  // namespace kv
