// What the grid and tree lookup windows share: the call contract that the
// dispatcher fills and reads back, their three buttons, and how the window
// closes with the operator's choice or without one.
#pragma once

#include "coleccion.h"

#include <QDialog>
#include <QVariant>
#include <functional>

class QPushButton;

namespace kv {

class VentanaConsulta : public QDialog {
    Q_OBJECT
public:
    explicit VentanaConsulta(QWidget* parent = nullptr);

    // The call contract.
    QString sql;
    QString gConnString;
    QString CampoDevuelto;
    QString FiltroInicial;
    QString CampoBusqueda;
    bool OrdenarPorLwv = false;
    bool CheckBoxes = false;
    bool UsaCantidades = false;
    // The answer: the value of CampoDevuelto, the values of CmpsDevueltos
    // (or of the checked rows) and their quantities.
    Coleccion CmpsDevueltos, Valores, Cantidades;
    QVariant ValorDevuelto;

    // "Aceptar": the window's choice (each window gathers its own) closes it.
    virtual void CmdAceptar_Click() = 0;
    // "Cancelar", Escape or closing the window: no answer.
    void CmdCancelar_Click();
    // "Nueva Busqueda".
    virtual void CmdNueva_Click() = 0;

    // The code of a key that a search box passes to its window (F5 116,
    // Down 40, Up 38, Page Down 34, Page Up 33); 0 for any other key.
    static int CodigoTeclaBusqueda(int tecla);

protected:
    // Makes "&Aceptar", "&Cancelar" and "&Nueva Busqueda" (objects
    // "CmdAceptar", "CmdCancelar", "CmdNueva") in `padre`, none of them a
    // default button; the window places them.
    void CrearBotones(QWidget* padre);
    // Gathers the answer under the error dialog ("CmdAceptar_Click"): when it
    // runs to its end the window closes accepted; after Abort it stays open.
    void Aceptar(const std::function<void()>& recoger);
    void reject() override { CmdCancelar_Click(); }

    QPushButton *cmdAceptar_ = nullptr, *cmdCancelar_ = nullptr, *cmdNueva_ = nullptr;
};

}  // namespace kv
