/*
 * Holds the parts shared by the lookup windows: the three buttons, each wired to its click
 * handler, the search-key codes, and the two ways of closing. Aceptar closes accepted only after
 * the window's own gathering step runs to its end. CmdCancelar_Click, also reached through
 * reject(), clears the answer and closes rejected.
 */
#include "ventana_consulta.h"

#include "outside/vb/errconv.h"
#include "startup/errores.h"

#include <QPushButton>

namespace kv {

VentanaConsulta::VentanaConsulta(QWidget* parent) : QDialog(parent) {}

void VentanaConsulta::CrearBotones(QWidget* padre) {
    cmdAceptar_ = new QPushButton(QStringLiteral("&Aceptar"), padre);
    cmdAceptar_->setObjectName(QStringLiteral("CmdAceptar"));
    cmdCancelar_ = new QPushButton(QStringLiteral("&Cancelar"), padre);
    cmdCancelar_->setObjectName(QStringLiteral("CmdCancelar"));
    cmdNueva_ = new QPushButton(QStringLiteral("&Nueva Busqueda"), padre);
    cmdNueva_->setObjectName(QStringLiteral("CmdNueva"));
    // With auto-default off, focusing a button does not make it the dialog's default, so Enter
    // does not press it.
    for (QPushButton* b : {cmdAceptar_, cmdCancelar_, cmdNueva_}) b->setAutoDefault(false);
    connect(cmdAceptar_, &QPushButton::clicked, this, [this] { CmdAceptar_Click(); });
    connect(cmdCancelar_, &QPushButton::clicked, this, [this] { CmdCancelar_Click(); });
    connect(cmdNueva_, &QPushButton::clicked, this, [this] { CmdNueva_Click(); });
}

int VentanaConsulta::CodigoTeclaBusqueda(int tecla) {
    switch (tecla) {
    case Qt::Key_F5: return 116;
    case Qt::Key_Down: return 40;
    case Qt::Key_Up: return 38;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_PageUp: return 33;
    default: return 0;
    }
}

void VentanaConsulta::Aceptar(const std::function<void()>& recoger) {
    // If RunSteps reports failure, the method returns and the window stays open.
    if (!RunSteps({recoger}, ManejaErrorEn(QStringLiteral("CmdAceptar_Click")))) return;
    hide();
    done(QDialog::Accepted);
}

void VentanaConsulta::CmdCancelar_Click() {
    // The three parts of the answer are cleared one by one, so a caller reading after a cancel
    // finds no stale value.
    IgnoreErrors({
        [&] { ValorDevuelto = QString(); },
        [&] { CmpsDevueltos.reset(); },
        [&] { Valores.reset(); },
    });
    hide();
    done(QDialog::Rejected);
}

}  // namespace kv
