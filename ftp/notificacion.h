// The sliding notification window beside the taskbar, the progress window
// of the interactive transfers, and the rules that place them.
#pragma once

#include "outside/vb/twips.h"

#include <QLabel>
#include <QPoint>
#include <QProgressBar>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <optional>

namespace kv::ftp {

// True while transfers report to the notification window (runs of a job),
// false for the interactive window (progress window FrmMsg).
extern bool gFTPEnNotificacion;

// "Recepcionando...": title, file being handled and progress bar.
class FrmNotificacionRecepcioon : public QWidget {
    Q_OBJECT
public:
    explicit FrmNotificacionRecepcioon(QWidget* parent = nullptr);
    QLabel* LblTitulo;
    QLabel* LblInfo;
    QProgressBar* pb;
};

// "FPT-Kes": progress window of the interactive transfers (never shown by
// the program itself).
class FrmMsg : public QWidget {
    Q_OBJECT
public:
    explicit FrmMsg(QWidget* parent = nullptr);
    QLabel* lbllinea1;
    QLabel* Label1;
    QProgressBar* pb;
};

// The one instance of each window, loaded on first use; unloading (close)
// deletes it, and the next use loads a new one.
FrmNotificacionRecepcioon& Notificacion();
bool NotificacionCargada();
FrmMsg& VentanaMsg();
bool VentanaMsgCargada();

// Where the taskbar sits: 0 unknown, 1 bottom, 2 right, 3 left, 4 top, and
// its thickness in twips.
struct BordeTareas {
    int borde = 0;
    int offset = 0;
    bool operator==(const BordeTareas&) const = default;
};

// The taskbar's edge from the screen's geometry and the part of it left to
// windows (both in pixels). A screen with nothing taken counts as a bottom
// taskbar of thickness 0.
BordeTareas BuscarBordeBarraTareas(const QRect& pantalla, const QRect& disponible);

// Left and top (twips) of a window of the given size (twips) on a screen of
// the given size (twips); none for the unknown edge (the window stays).
std::optional<QPoint> PosicionNotificacion(const BordeTareas& b, int anchoPantalla, int altoPantalla, int ancho,
                                           int alto);

// Shows (cerrar 0: place, show on top without taking the focus, grow to
// full size) or hides (cerrar non-zero: shrink and close) the window,
// yielding to the event loop after every frame. Returns the frames drawn.
int MostrarNotificacion(QWidget& ventana, int cerrar, uint8_t alpha, int16_t paso, int16_t ancho, int16_t alto);

// 64-bit maximum and value of a progress bar (scaled when they do not fit
// its range); the value follows the scale of the last maximum. A value
// above the maximum is not shown.
void PonerMaximo(QProgressBar* pb, int64_t maximo);
void PonerValor(QProgressBar* pb, int64_t valor);

}  // namespace kv::ftp
