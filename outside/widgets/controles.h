// The control-utility object and the toolbar control of the family.
#pragma once

#include <QString>
#include <QToolBar>
#include <QVector>

class QLineEdit;
class QWidget;
class QAction;

namespace kv {

class ClsControles {
public:
    // Key-down processing of a text field: Enter moves to the next field
    // (the key code is kept, so the toolbar sees it too).
    void ProcesarTecla(int& keyCode, QWidget* origen = nullptr) const;
    // Key filter of a text field: date fields (tag "FECHA") take digits and
    // the date separator only; 0 drops the key.
    void FiltrarTecla(QLineEdit* campo, int& keyAscii) const;
    // Index of the element whose data-field name is the given one (without
    // regard to case), or -1.
    int IndiceControl(const QString& nombreCampo, const QVector<QLineEdit*>& controles) const;
    int IndiceControl(const QString& nombreCampo, const QVector<QWidget*>& controles) const;
};
ClsControles& objControles();

// Data-field name and Tag of a field (dynamic properties of the widget).
void SetDatosCampo(QWidget* w, const QString& dataField, const QString& tag);
QString DataField(const QWidget* w);
QString Tag(const QWidget* w);
// The text of a text field (a line or a multi-line field), and its setter.
QString TextoCampo(const QWidget* w);
void SetTextoCampo(QWidget* w, const QString& texto);

// The family's report toolbar: buttons by key, the lookup button, its
// shortcut keys (working anywhere in its window) and its style.
class TBarRep : public QToolBar {
    Q_OBJECT
public:
    explicit TBarRep(QWidget* parent = nullptr);
    QAction* boton(const QString& key) const;
    bool BotonConsultar() const;
    void SetBotonConsultar(bool on);
    // A key pressed in a field: the toolbar's own shortcut keys.
    void TeclaPulsada(int keyCode);
    void SetStyleBar(double style);
    double StyleBar() const { return style_; }
    // Presses a button by key (as a click does).
    void pulsar(const QString& key);

signals:
    void ButtonClick(const QString& key);

private:
    double style_ = 1;
};

}  // namespace kv
