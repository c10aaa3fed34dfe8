// The notice box: a message that waits for "&Aceptar" or hides itself after
// a number of seconds. The caller sets Titulo, Mensaje and Espera, shows it
// modally and then discards it.
#pragma once

#include "outside/vb/twips.h"

#include <QDialog>
#include <QString>
#include <cstdint>

class QLabel;
class QPushButton;
class QTimer;

namespace kv {

// Layout of the notice box, in twips.
namespace aviso {
inline constexpr RectTwips kCliente{0, 0, 6060, 1860};
inline constexpr RectTwips kEtiqueta{120, 120, 5775, 1095};
inline constexpr RectTwips kBoton{1343, 1320, 3375, 495};
}  // namespace aviso

class FrmMsgBox : public QDialog {
    Q_OBJECT
public:
    explicit FrmMsgBox(QWidget* parent = nullptr);

    QString Titulo;
    QString Mensaje;
    int16_t Espera = 0;  // seconds before the box hides itself; 0 or less: no timed wait

    QLabel* LblMensaje = nullptr;
    QPushButton* CmdAceptar = nullptr;

    // Copies Titulo and Mensaje to the window at once.
    void ActualizarLeyenda();
    // Whether a timed wait is running.
    bool Esperando() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;

private:
    void Form_Load();
    void Form_Activate();
    void CmdAceptar_Click();
    bool cargado_ = false;
    QTimer* espera_ = nullptr;
};

// The usual call: a notice with its title, shown modally, closing itself
// after espera seconds when espera is positive.
void MostrarAviso(const QString& mensaje, const QString& titulo, int16_t espera);

}  // namespace kv
