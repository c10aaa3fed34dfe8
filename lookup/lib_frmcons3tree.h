// The tree lookup window: the rows of a code table as a tree, a code under
// the code that begins it (product families by the database's own parent).
#pragma once

#include "coleccion.h"

#include <QDialog>
#include <QVariant>

class QComboBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kv {

class Lib_FrmCons3Tree : public QDialog {
    Q_OBJECT
public:
    explicit Lib_FrmCons3Tree(QWidget* parent = nullptr);

    QString sql;
    QString CampoDevuelto;
    Coleccion CmpsDevueltos;
    bool CheckBoxes = false;
    QString gConnString;
    QVariant ValorDevuelto;
    QString FiltroInicial;
    QString CampoBusqueda;
    bool OrdenarPorLwv = false;
    Coleccion Valores, Cantidades;
    bool UsaCantidades = false;

    void Form_Load();
    void Form_Unload();
    void ArmarTreeVFamilias();
    void CmbSearch_KeyDown(int keyCode);
    void CmbSearch_Change();
    void CmdAceptar_Click();
    void CmdCancelar_Click();
    void CmdNueva_Click();
    void TreeV_NodeCheck(QTreeWidgetItem* nodo);

    QTreeWidget* arbol() const { return tree_; }
    QComboBox* caja() const { return caja_; }
    // The node of a key ("A" + code), nullptr when none.
    QTreeWidgetItem* Nodo(const QString& clave) const;

    // The fixed statement of the families tree.
    static QString SentenciaFamilias();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override { CmdCancelar_Click(); }

private:
    void ArmarTreeVAutomatico();
    QTreeWidgetItem* prepararArbol();
    QVector<QVector<QVariant>> leerFilas(const QString& consulta);
    QTreeWidgetItem* agregar(QTreeWidgetItem* padre, const QString& codigo, const QString& descripcion);

    QTreeWidget* tree_;
    QComboBox* caja_;
    QPushButton *cmdAceptar_, *cmdCancelar_, *cmdNueva_;
    QString sqlBase_, sqlCola_;
    QHash<QString, QTreeWidgetItem*> nodos_;  // by key, upper case
    bool cargado_ = false;
    bool propagando_ = false;
};

}  // namespace kv
