#include "vista_previa.h"

#include "outside/vb/errconv.h"
#include "outside/vb/seams.h"

#include <QComboBox>
#include <QDir>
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
    // The print dialog asks the print system for its queues: a scheduler
    // that does not answer would hold it for minutes.
    QString motivo;
    if (ServicioDeImpresionCaido(&motivo)) {
        ui::MsgBox(motivo, ui::vbCritical, QStringLiteral("Aviso al Operador"));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(OrientacionDePaginas(info_));
    printer.setCollateCopies(true);
    QPrintDialog dlg(&printer, this);
    dlg.setMinMax(1, std::max(1, paginas()));
    dlg.setOption(QAbstractPrintDialog::PrintCurrentPage);
    if (ui::ExecDialog(dlg) != QDialog::Accepted) return;
    // The pages chosen in the dialog, as the preview laid them out.
    std::vector<const Pagina*> elegidas;
    for (const Pagina& p : paginas_) {
        const int n = int(&p - paginas_.data()) + 1;
        const bool va = printer.printRange() == QPrinter::CurrentPage ? n == actual_
                        : printer.printRange() == QPrinter::PageRange
                            ? printer.pageRanges().isEmpty() || printer.pageRanges().contains(n)
                            : true;
        if (va) elegidas.push_back(&p);
    }
    try {
        MemoriaComoError([&] { ImprimirPaginas(info_, elegidas, printer); });
    } catch (const VbError& e) { ui::MsgBox(e.description(), ui::vbCritical, QStringLiteral("Aviso al Operador")); }
}

namespace {
// The formats of the export dialog, by its filters.
struct FiltroExportacion {
    const char* filtro;
    int formato;
};
constexpr FiltroExportacion kFiltros[] = {
    {"PDF (*.pdf)", kFormatoPdf},
    {"HTML (*.htm *.html)", kFormatoHtml},
    {"Planilla (*.xlsx)", kFormatoXls},
    {"Texto enriquecido (*.rtf)", kFormatoRtf},
    {"Reporte con datos (*.rpt)", kFormatoReporte},
};
}  // namespace

bool ArchivoDeExportacion(const QString& elegido, const QString& filtro, QString& archivo, int& formato,
                          QString& motivo) {
    archivo.clear();
    formato = 0;
    motivo.clear();
    const QString nombre = QFileInfo(elegido).fileName();
    const qsizetype punto = nombre.lastIndexOf(QLatin1Char('.'));
    // A name without an extension (or "informe.", or ".oculto"): the filter's.
    if (punto <= 0 || punto == nombre.size() - 1) {
        for (const FiltroExportacion& f : kFiltros)
            if (filtro == QLatin1String(f.filtro)) formato = f.formato;
        if (formato == 0) formato = kFormatoPdf;
        archivo = elegido;
        if (archivo.endsWith(QLatin1Char('.'))) archivo.chop(1);
        archivo += QLatin1Char('.') + ExtensionesDeFormato(formato).first();
        return true;
    }
    // A typed extension names the format, whichever filter was chosen.
    const QString extension = nombre.mid(punto + 1);
    formato = FormatoDeExtension(extension);
    if (formato == 0) {
        motivo = QStringLiteral(
                     "No se puede exportar a \"%1\": la extensión \".%2\" no es de ningún formato de exportación. "
                     "Use .pdf, .htm, .xlsx, .rtf o .rpt, o escriba el nombre sin extensión y elija el tipo.")
                     .arg(nombre, extension);
        return false;
    }
    archivo = elegido;
    return true;
}

void VistaPrevia::exportar() {
    QStringList filtros;
    for (const FiltroExportacion& f : kFiltros) filtros << QLatin1String(f.filtro);
    QString elegido, filtro = filtros.first();
    // The dialog again after a name that can't be used, until one is written
    // or the operator cancels.
    for (;;) {
        QFileDialog dlg(this, QStringLiteral("Exportar el reporte"));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setNameFilters(filtros);
        dlg.selectNameFilter(filtro);
        // The file written is known only after the filter and the name are
        // read: the question is asked below, about that file.
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
        if (!elegido.isEmpty()) dlg.selectFile(elegido);
        if (ui::ExecDialog(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
        elegido = dlg.selectedFiles().first();
        filtro = dlg.selectedNameFilter();
        QString archivo, motivo;
        int formato = 0;
        if (!ArchivoDeExportacion(elegido, filtro, archivo, formato, motivo) ||
            !PuedeReemplazarse(archivo, formato, &motivo)) {
            ui::MsgBox(motivo, ui::vbExclamation, QStringLiteral("Aviso al Operador"));
            continue;
        }
        if (QFileInfo::exists(archivo) &&
            ui::MsgBox(QStringLiteral("El archivo %1 ya existe.\r\n¿Desea reemplazarlo?")
                           .arg(QDir::toNativeSeparators(archivo)),
                       ui::vbYesNo | ui::vbQuestion, QStringLiteral("Exportar el reporte")) != ui::vbYes)
            continue;
        try {
            ExportarBandas(fuente(), archivo, formato);
        } catch (const VbError& e) { ui::MsgBox(e.description(), ui::vbCritical, QStringLiteral("Aviso al Operador")); }
        return;
    }
}

}  // namespace kv::rep
