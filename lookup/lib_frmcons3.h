// The grid lookup window "Consulta...": one column and one search box per
// field of its query, incremental and server searches, sorting, one or
// several picks with check marks and quantities, and the remembered widths.
#pragma once

#include "ventana_consulta.h"

#include <QAbstractTableModel>
#include <QVariant>
#include <QVector>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollBar;
class QTableView;
class QWidget;

namespace kv {

// The rows of the lookup as text, with their check marks and colours.
class ModeloConsulta : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Fila {
        QVector<QString> celdas;
        bool marcada = false;
        qint64 color = -1;  // -1: not coloured
    };
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& p = QModelIndex()) const override { return p.isValid() ? 0 : int(filas_.size()); }
    int columnCount(const QModelIndex& p = QModelIndex()) const override {
        return p.isValid() ? 0 : int(cabeceras_.size());
    }
    QVariant data(const QModelIndex& i, int role) const override;
    bool setData(const QModelIndex& i, const QVariant& v, int role) override;
    Qt::ItemFlags flags(const QModelIndex& i) const override;
    QVariant headerData(int s, Qt::Orientation o, int role) const override;

    void Columnas(const QStringList& cabeceras);
    void Filas(QVector<Fila>&& filas);
    void Vaciar();
    void SetCheckBoxes(bool on);
    bool CheckBoxes() const { return checks_; }
    // Sorts by the cell text of a column.
    void Ordenar(int columna, Qt::SortOrder orden);
    const QStringList& Cabeceras() const { return cabeceras_; }
    const Fila& fila(int r) const { return filas_[r]; }
    QString Celda(int r, int c) const { return filas_[r].celdas.value(c); }
    void SetCelda(int r, int c, const QString& t);
    void SetMarcada(int r, bool on);

private:
    QStringList cabeceras_;
    QVector<Fila> filas_;
    bool checks_ = false;
};

class Lib_FrmCons3 : public VentanaConsulta {
    Q_OBJECT
public:
    explicit Lib_FrmCons3(QWidget* parent = nullptr);

    // The rest of the call contract.
    QString MuestraStock;
    QVariant StkNivel1, StkNivel2, StkNivel3, StkNivel4;
    QString ValoresDefault;
    bool CfgUsaConsultaLIKE = false;
    bool GrabarCfg = false;
    bool UsarUDBC = false;

    void Form_Load();
    void Form_Unload();
    void CalcularAncho();
    int IndiceColumna(const QString& columna) const;
    int Busqueda(int clave, const QString& valor) const;

    // The operator's actions.
    void CmbSearch_KeyDown(int index, int keyCode, int shift);
    void CmbSearch_Change(int index);
    void ListView1_KeyDown(int keyCode, int shift);
    void ListView1_ColumnClick(int columna);  // 1-based
    void CmdAceptar_Click() override;
    void CmdTodos_Click();
    void CmdNueva_Click() override;
    void CmdNuevo_Click();
    void Form_KeyDown(int keyCode);

    // What tests and callers read.
    ModeloConsulta* modelo() const { return modelo_; }
    QTableView* lista() const { return lista_; }
    QComboBox* caja(int i) const { return cajas_.value(i); }
    int cantidadCajas() const { return int(cajas_.size()); }
    QPushButton* boton(const QString& nombre) const;
    QString TablaConsulta() const { return tabla_; }
    QString SqlOriginal() const { return sqlOriginal_; }
    int FilaSeleccionada() const;  // -1 when none
    // Widths of the columns in twips.
    QVector<double> AnchosColumnas() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void leerConsulta();
    void LeerAnchosColumnas();
    void GrabarAnchosColumnas();
    void Form_Resize();
    void colocarCajas();
    QComboBox* nuevaCaja(int i);
    QString valorDeColumna(int fila, int k) const;
    void seleccionar(int fila);

    ModeloConsulta* modelo_;
    QTableView* lista_;
    QWidget* picFields_;
    QScrollBar* hscroll_;
    QFrame* frame_;
    QLabel* label1_;
    QPushButton *cmdTodos_, *cmdNuevo_;
    QVector<QComboBox*> cajas_;
    bool esArticulos_ = false;
    QString sqlOriginal_, sqlBase_, sqlCola_, tabla_;
    int indiceBusqueda_ = 0;
    int columnaOrden_ = 0;
    Qt::SortOrder orden_ = Qt::AscendingOrder;
    bool ordenada_ = false;
    bool cargado_ = false;
    bool cargando_ = false;
};

}  // namespace kv
