// The preview window of the screen destination: the report's pages with
// zoom, page navigation, printing and export.
#pragma once

#include "salida.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QScrollArea;

namespace kv::rep {

// The file and the format of an export: a name without an extension takes
// the chosen filter's format and extension; a typed extension of a known
// format (pdf, htm, html, xlsx, xls, rtf, rpt) names the format, whatever the
// filter; any other is refused (false, and motivo tells the operator why).
bool ArchivoDeExportacion(const QString& elegido, const QString& filtro, QString& archivo, int& formato,
                          QString& motivo);

class VistaPrevia : public QDialog, public SalidaPaginas {
    Q_OBJECT
public:
    explicit VistaPrevia(QWidget* parent = nullptr);
    ~VistaPrevia() override;

    // Pages arrive from a Paginador.
    void inicio(const InfoReporte& info) override;
    void pagina(const Pagina& p) override;
    void fin() override;

    int paginas() const { return int(paginas_.size()); }
    int actual() const { return actual_; }
    double zoom() const { return zoom_; }
    const InfoReporte& info() const { return info_; }
    // The bands again, for printing and export.
    FuenteBandas fuente() const;

public slots:
    void irA(int pagina);  // 1-based
    void setZoom(double z);
    void imprimir();
    // Asks for a file (the dialog's filter names the format, see
    // ArchivoDeExportacion) and exports the pages to it; a file already
    // there is replaced only when the operator says so, and only when it is
    // a document of the format written by the program.
    void exportar();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Page Down, Page Up, Ctrl+Home, Ctrl+End, "+" and "-": true when handled.
    bool teclaDePagina(QKeyEvent* e);
    // The zoom of the box's next (1) or previous (-1) step.
    void pasoDeZoom(int paso);
    friend class HojaPrevia;
    void actualizar();
    InfoReporte info_;
    std::vector<Pagina> paginas_;
    int actual_ = 1;
    double zoom_ = 1.0;
    QLabel* etiqueta_ = nullptr;
    QComboBox* zoomCombo_ = nullptr;
    QScrollArea* area_ = nullptr;
    QWidget* hoja_ = nullptr;
};

}  // namespace kv::rep
