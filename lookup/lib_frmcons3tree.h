// The tree lookup window: the rows of a code table as a tree, a code under
// the code that begins it (product families by the database's own parent).
#pragma once

#include "ventana_consulta.h"

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace kv {

class Lib_FrmCons3Tree : public VentanaConsulta {
    Q_OBJECT
public:
    explicit Lib_FrmCons3Tree(QWidget* parent = nullptr);

    void Form_Load();
    void Form_Unload();
    void ArmarTreeVFamilias();
    void CmbSearch_KeyDown(int keyCode);
    void CmbSearch_Change();
    void CmdAceptar_Click() override;
    void CmdNueva_Click() override;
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

private:
    void ArmarTreeVAutomatico();
    QTreeWidgetItem* prepararArbol();
    QVector<QVector<QVariant>> leerFilas(const QString& consulta);
    QTreeWidgetItem* agregar(QTreeWidgetItem* padre, const QString& codigo, const QString& descripcion);

    QTreeWidget* tree_;
    QComboBox* caja_;
    QString sqlBase_, sqlCola_;
    QHash<QString, QTreeWidgetItem*> nodos_;  // by key, upper case
    bool cargado_ = false;
    bool propagando_ = false;
};

}  // namespace kv
