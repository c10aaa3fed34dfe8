// What the program sets once for all of its windows: the regional settings,
// Qt's own texts in Spanish, and every window kept inside the available part
// of its screen.
#pragma once

#include <QRect>

namespace kv {

// Loads Qt's Spanish translations (Debian's qt6-translations-l10n) for the
// texts of Qt's own dialogs and buttons (file, print and date dialogs,
// OK/Cancel). False when they are not installed (Qt's English stays).
bool CargarTraduccionesQt();

// The program's regional settings (numbers, dates, and what Qt's own
// widgets show, such as the date picker's month names) from the system's,
// Spanish (Argentina) when the system gives none (see kv::Regional).
void AdoptarRegionalDelSistema();

// A window's outer rectangle moved, and made smaller when it does not fit,
// so that it lies inside the available rectangle of its screen; a window
// that can't be made smaller than `minimo` is put at the available area's
// top left corner.
QRect DentroDePantalla(const QRect& marco, const QRect& disponible, const QSize& minimo = QSize());

// From now on every window (and dialog) that is shown or resized is kept
// inside the available part of its screen, its frame included: looked at
// again when the window manager frames it, whenever that comes. Called
// once; later calls do nothing.
void MantenerVentanasEnPantalla();

}  // namespace kv
