#include "vista_previa.h"

#include "outside/vb/seams.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

namespace kv::rep {

class HojaPrevia : public QWidget {
public:
    explicit HojaPrevia(VistaPrevia& v) : v_(v) { setAutoFillBackground(false); }
    double k() const { return v_.zoom_ * logicalDpiX() / 25.4; }
    void ajustar() {
        QSizeF t = v_.info_.tamanoPagina();
        if (v_.actual_ >= 1 && v_.actual_ <= int(v_.paginas_.size()) && v_.paginas_[v_.actual_ - 1].alto > 0)
            t.setHeight(v_.paginas_[v_.actual_ - 1].alto);
        setFixedSize(int(t.width() * k()) + 1, int(t.height() * k()) + 1);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        if (v_.actual_ >= 1 && v_.actual_ <= int(v_.paginas_.size()))
            PintarPagina(p, v_.info_, v_.paginas_[v_.actual_ - 1], k());
    }

private:
    VistaPrevia& v_;
};

VistaPrevia::VistaPrevia(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Vista previa"));
    auto* lay = new QVBoxLayout(this);
    auto* barra = new QToolBar(this);
    barra->addAction(QStringLiteral("|<"), this, [this] { irA(1); })->setToolTip(QStringLiteral("Primera página"));
    barra->addAction(QStringLiteral("<"), this, [this] { irA(actual_ - 1); })
        ->setToolTip(QStringLiteral("Página anterior"));
    etiqueta_ = new QLabel(this);
    barra->addWidget(etiqueta_);
    barra->addAction(QStringLiteral(">"), this, [this] { irA(actual_ + 1); })
        ->setToolTip(QStringLiteral("Página siguiente"));
    barra->addAction(QStringLiteral(">|"), this, [this] { irA(paginas()); })
        ->setToolTip(QStringLiteral("Última página"));
    barra->addSeparator();
    zoomCombo_ = new QComboBox(this);
    zoomCombo_->setObjectName(QStringLiteral("zoom"));
    for (int z : {25, 50, 75, 100, 125, 150, 200, 300, 400})
        zoomCombo_->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    zoomCombo_->setCurrentIndex(zoomCombo_->findData(1.0));
    connect(zoomCombo_, &QComboBox::currentIndexChanged, this,
            [this](int i) { setZoom(zoomCombo_->itemData(i).toDouble()); });
    // The zoom is chosen with the mouse or "+" and "-" (the next step of the
    // box): the keys stay with the page, where Page Down and Page Up turn the
    // pages.
    zoomCombo_->setFocusPolicy(Qt::NoFocus);
    barra->addWidget(zoomCombo_);
    barra->addSeparator();
    barra->addAction(QStringLiteral("Imprimir"), this, &VistaPrevia::imprimir);
    barra->addAction(QStringLiteral("Exportar"), this, &VistaPrevia::exportar);
    barra->addAction(QStringLiteral("Cerrar"), this, &QDialog::accept);
    lay->addWidget(barra);
    area_ = new QScrollArea(this);
    area_->setAlignment(Qt::AlignHCenter);
    hoja_ = new HojaPrevia(*this);
    area_->setWidget(hoja_);
    area_->setFocusPolicy(Qt::StrongFocus);
    area_->installEventFilter(this);
    lay->addWidget(area_);
    resize(900, 700);
    // The preview opens with the page in focus.
    area_->setFocus(Qt::OtherFocusReason);
}

bool VistaPrevia::eventFilter(QObject* o, QEvent* e) {
    // The page area would scroll with the page keys: they turn the pages.
    if (o == area_ && e->type() == QEvent::KeyPress && teclaDePagina(static_cast<QKeyEvent*>(e))) return true;
    return QDialog::eventFilter(o, e);
}

VistaPrevia::~VistaPrevia() = default;

void VistaPrevia::inicio(const InfoReporte& info) {
    info_ = info;
    paginas_.clear();
    if (!info.titulo.isEmpty()) setWindowTitle(info.titulo);
}
void VistaPrevia::pagina(const Pagina& p) { paginas_.push_back(p); }
void VistaPrevia::fin() {
    actual_ = 1;
    actualizar();
}

// The bands of the pages again, for printing and export: the headers a page
// repeats tell which groups it continues, so that pages laid out anew repeat
// them too, and outputs without pages leave them out.
FuenteBandas VistaPrevia::fuente() const {
    return [this](SalidaBandas& s) {
        s.inicio(info_);
        for (const Pagina& p : paginas_) {
            if (p.numero > 1) s.cerrarGrupo(1);
            for (const auto& yb : p.bandas) {
                if (!yb.second.repetida) {
                    s.banda(yb.second);
                    continue;
                }
                Banda b = yb.second;
                b.repetida = false;
                s.abrirGrupo(b.grupo, b);
            }
        }
        s.fin();
    };
}

void VistaPrevia::irA(int pagina) {
    actual_ = std::clamp(pagina, 1, std::max(1, paginas()));
    actualizar();
}

void VistaPrevia::setZoom(double z) {
    zoom_ = std::clamp(z, 0.1, 4.0);
    // The box shows the zoom; one that is none of its steps joins them.
    int i = 0;
    while (i < zoomCombo_->count() && zoomCombo_->itemData(i).toDouble() < zoom_ - 1e-9) ++i;
    if (i == zoomCombo_->count() || std::abs(zoomCombo_->itemData(i).toDouble() - zoom_) > 1e-9)
        zoomCombo_->insertItem(i, QStringLiteral("%1%").arg(qRound(zoom_ * 100)), zoom_);
    const QSignalBlocker sinAviso(zoomCombo_);
    zoomCombo_->setCurrentIndex(i);
    actualizar();
}

void VistaPrevia::pasoDeZoom(int paso) {
    const int i = std::clamp(zoomCombo_->currentIndex() + paso, 0, zoomCombo_->count() - 1);
    setZoom(zoomCombo_->itemData(i).toDouble());
}

void VistaPrevia::actualizar() {
    etiqueta_->setText(QStringLiteral(" Página %1 de %2 ").arg(actual_).arg(paginas()));
    static_cast<HojaPrevia*>(hoja_)->ajustar();
}

bool VistaPrevia::teclaDePagina(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_PageDown: irA(actual_ + 1); return true;
    case Qt::Key_PageUp: irA(actual_ - 1); return true;
    case Qt::Key_Home:
        if (e->modifiers() & Qt::ControlModifier) {
            irA(1);
            return true;
        }
        break;
    case Qt::Key_End:
        if (e->modifiers() & Qt::ControlModifier) {
            irA(paginas());
            return true;
        }
        break;
    case Qt::Key_Plus: pasoDeZoom(1); return true;
    case Qt::Key_Minus: pasoDeZoom(-1); return true;
    default: break;
    }
    return false;
}

void VistaPrevia::keyPressEvent(QKeyEvent* e) {
    if (!teclaDePagina(e)) QDialog::keyPressEvent(e);
}

void VistaPrevia::imprimir() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dlg(&printer, this);
    if (ui::ExecDialog(dlg) != QDialog::Accepted) return;
    try {
        SalidaDispositivo d(printer);
        Paginador p(d);
        fuente()(p);
    } catch (const VbError& e) { ui::MsgBox(e.description(), ui::vbCritical, QStringLiteral("Aviso al Operador")); }
}

void VistaPrevia::exportar() {
    QFileDialog dlg(this, QStringLiteral("Exportar el reporte"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilters({QStringLiteral("PDF (*.pdf)"), QStringLiteral("HTML (*.htm *.html)"),
                        QStringLiteral("Planilla (*.xlsx)"), QStringLiteral("Texto enriquecido (*.rtf)"),
                        QStringLiteral("Reporte con datos (*.rpt)")});
    dlg.setDefaultSuffix(QStringLiteral("pdf"));
    if (ui::ExecDialog(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    QString archivo = dlg.selectedFiles().first();
    QString ext = QFileInfo(archivo).suffix().toLower();
    int formato = ext == QLatin1String("htm") || ext == QLatin1String("html")   ? kFormatoHtml
                  : ext == QLatin1String("xlsx") || ext == QLatin1String("xls") ? kFormatoXls
                  : ext == QLatin1String("rtf")                                 ? kFormatoRtf
                  : ext == QLatin1String("rpt")                                 ? kFormatoReporte
                                                                                : kFormatoPdf;
    try {
        ExportarBandas(fuente(), archivo, formato);
    } catch (const VbError& e) { ui::MsgBox(e.description(), ui::vbCritical, QStringLiteral("Aviso al Operador")); }
}

}  // namespace kv::rep
