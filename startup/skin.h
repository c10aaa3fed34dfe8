// The family's look: the skin (a style sheet) chosen in the INI file, the
// program icon and the toolbar style.
#pragma once

#include <QString>

class QWidget;

namespace kv {

struct Skin {
    QString archivo;  // relative to the program folder
    QString ini;
};
// The skin of a skin number.
Skin SkinDeNumero(int numero);

// Loads the skin chosen for this user and database and gives it to the
// whole program (an application-wide style sheet).
void AplicarSkin(QWidget* ventana);
void AplicarIconoYEstilo(QWidget* ventana);

}  // namespace kv
