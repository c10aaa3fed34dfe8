#include "salidas.h"

#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPaintEngine>
#include <QPainter>

namespace kv::rep {

void Paginador::inicio(const InfoReporte& info) {
    info_ = info;
    QSizeF t = info.tamanoPagina();
    arriba_ = info.margenes.top() + info.encabezadoPagina.alto;
    abajo_ = t.height() - info.margenes.bottom() - info.piePagina.alto;
    destino_.inicio(info);
}

void Paginador::abrir(const Repetidas& repetidas) {
    int n = actual_.numero + 1;
    actual_ = Pagina();
    actual_.numero = n;
    y_ = arriba_;
    abierta_ = true;
    deBanda_.clear();
    propias_ = 0;
    if (!repetidas) return;
    for (const auto& [nivel, b] : *repetidas) {
        actual_.bandas.emplace_back(y_, b);
        actual_.bandas.back().second.repetida = true;
        actual_.bandas.back().second.grupo = nivel;
        deBanda_.push_back(nullptr);
        y_ += b.alto;
    }
}

void Paginador::cerrar() {
    if (info_.rollo()) actual_.alto = y_ + info_.piePagina.alto + info_.margenes.bottom();
    destino_.pagina(actual_);
    actual_.bandas.clear();
    deBanda_.clear();
    propias_ = 0;
    abierta_ = false;
}

void Paginador::poner(const Banda& b) {
    actual_.bandas.emplace_back(y_, b);
    deBanda_.push_back(repetidas_);
    ++propias_;
    y_ += b.alto;
}

void Paginador::banda(const Banda& b) {
    if (!abierta_) abrir(repetidas_);
    if (y_ + b.alto > abajo_ + 1e-6 && propias_ > 0) {
        if (b.conAnterior && propias_ > 1) {
            // The band before goes along, under the headers of its own groups.
            std::pair<double, Banda> anterior = std::move(actual_.bandas.back());
            Repetidas suyas = deBanda_.back();
            actual_.bandas.pop_back();
            deBanda_.pop_back();
            cerrar();
            abrir(suyas);
            actual_.bandas.emplace_back(y_, std::move(anterior.second));
            deBanda_.push_back(suyas);
            ++propias_;
            y_ += actual_.bandas.back().second.alto;
        } else {
            cerrar();
            abrir(repetidas_);
        }
    }
    poner(b);
    if (b.nuevaPaginaDespues) cerrar();
}

void Paginador::quitarDesde(int nivel) {
    if (!repetidas_) return;
    auto quedan = std::make_shared<std::vector<std::pair<int, Banda>>>();
    for (const auto& r : *repetidas_)
        if (r.first < nivel) quedan->push_back(r);
    if (quedan->size() == repetidas_->size()) return;
    repetidas_ = quedan->empty() ? nullptr : Repetidas(quedan);
}

void Paginador::abrirGrupo(int nivel, const Banda& repetida) {
    quitarDesde(nivel);
    if (repetida.alto <= 0) return;
    auto nuevas = repetidas_ ? std::make_shared<std::vector<std::pair<int, Banda>>>(*repetidas_)
                             : std::make_shared<std::vector<std::pair<int, Banda>>>();
    nuevas->emplace_back(nivel, repetida);
    repetidas_ = nuevas;
}

void Paginador::cerrarGrupo(int nivel) { quitarDesde(nivel); }

void Paginador::fin() {
    repetidas_.reset();
    if (abierta_ || actual_.numero == 0) {
        if (!abierta_) abrir(nullptr);
        cerrar();
    }
    destino_.fin();
}

namespace {
void pintarBanda(QPainter& p, const Banda& b, double x0, double y0, double k, int pagina) {
    const double dpi = p.device()->logicalDpiY();
    for (const Item& it : b.items) {
        QRectF r((x0 + it.r.x()) * k, (y0 + it.r.y()) * k, it.r.width() * k, it.r.height() * k);
        QPen pluma(QColor::fromRgba(it.color));
        pluma.setWidthF(std::max(0.5, it.grosor * k));
        switch (it.clase) {
        case Item::Linea:
            p.setPen(pluma);
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        case Item::Caja:
            p.setPen(pluma);
            if (qAlpha(it.fondo)) p.setBrush(QColor::fromRgba(it.fondo));
            else p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            break;
        case Item::Imagen: {
            const QImage img = DecodificarImagen(it.imagen);
            if (img.isNull()) break;
            // Scaled to its box keeping its shape, placed by the element's alignment.
            QSizeF s = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
            double x = r.x();
            if (it.alineacion & Qt::AlignRight) x = r.right() - s.width();
            else if (it.alineacion & Qt::AlignHCenter) x = r.x() + (r.width() - s.width()) / 2;
            // Kept whole in a PDF (no JPEG): a QR code must stay sharp; only
            // big colour pictures may be compressed with losses.
            const bool sinPerdida = img.allGray() || qint64(img.width()) * img.height() <= 512 * 512;
            p.setRenderHint(QPainter::LosslessImageRendering, sinPerdida);
            p.drawImage(QRectF(QPointF(x, r.y()), s), img);
            break;
        }
        case Item::Texto: {
            if (qAlpha(it.fondo)) p.fillRect(r, QColor::fromRgba(it.fondo));
            QFont f(it.fuente);
            double px = it.tam * 25.4 / 72.0 * k;
            f.setPointSizeF(std::max(0.5, px * 72.0 / dpi));
            f.setBold(it.tiene(Item::Negrita));
            f.setItalic(it.tiene(Item::Cursiva));
            f.setUnderline(it.tiene(Item::Subrayado));
            p.setFont(f);
            p.setPen(QColor::fromRgba(it.color));
            int flags = it.alineacion | (it.tiene(Item::Multilinea) ? int(Qt::TextWordWrap) | int(Qt::AlignTop)
                                                                    : int(Qt::TextSingleLine) | int(Qt::AlignVCenter));
            QString t = it.tiene(Item::NumeroPagina) ? QString::number(pagina) : it.texto;
            p.drawText(r, flags, t);
            if (it.tiene(Item::Borde)) {
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
            }
            break;
        }
        }
    }
}
}  // namespace

void PintarPagina(QPainter& p, const InfoReporte& info, const Pagina& pagina, double k) {
    const double x0 = info.margenes.left();
    QSizeF t = info.tamanoPagina();
    pintarBanda(p, info.encabezadoPagina, x0, info.margenes.top(), k, pagina.numero);
    for (const auto& [y, b] : pagina.bandas) pintarBanda(p, b, x0, y, k, pagina.numero);
    const double alto = pagina.alto > 0 ? pagina.alto : t.height();
    pintarBanda(p, info.piePagina, x0, alto - info.margenes.bottom() - info.piePagina.alto, k, pagina.numero);
}

namespace {
// The count of a paint device's painters, which a painter whose engine was
// stopped does not lower when it ends.
struct Pintores : QPaintDevice {
    static void Olvidar(QPaintDevice& d) { d.*(&Pintores::painters) = 0; }
};
}  // namespace

SalidaDispositivo::~SalidaDispositivo() {
    // Pages left midway (the run failed before its end: memory that ran out,
    // a file or a printer that refused them) are given up: the engine is
    // stopped without finishing the document, which would need memory (and
    // may fail where nothing may fail), write a document nobody keeps, or
    // send a printer half a job.
    if (!pintor_ || !pintor_->isActive()) return;
    if (QPaintEngine* motor = pintor_->paintEngine()) motor->setActive(false);
    pintor_->end();
    Pintores::Olvidar(dispositivo_);
}

QPageSize PapelDePagina(const InfoReporte& info, double alto) {
    return info.rollo() ? QPageSize(QSizeF(info.tamanoPagina().width(), alto), QPageSize::Millimeter,
                                    QStringLiteral("Rollo"), QPageSize::ExactMatch)
                        : QPageSize(QPageSize::PageSizeId(info.papel));
}

QPageLayout::Orientation OrientacionDePaginas(const InfoReporte& info) {
    return info.horizontal && !info.rollo() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

namespace {
// The page of a report: its paper, or a page of roll paper as long as given.
QPageLayout disposicion(const InfoReporte& info, double alto) {
    return QPageLayout(PapelDePagina(info, alto), OrientacionDePaginas(info), QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}
}  // namespace

void SalidaDispositivo::inicio(const InfoReporte& info) {
    info_ = info;
    dispositivo_.setPageLayout(disposicion(info, info.rollo() ? 297 : 0));
}

void SalidaDispositivo::pagina(const Pagina& p) {
    // Roll paper: each page cut at the end of its content.
    if (info_.rollo() && p.alto > 0) dispositivo_.setPageLayout(disposicion(info_, p.alto));
    if (!pintor_) {
        pintor_ = std::make_unique<QPainter>();
        if (!pintor_->begin(&dispositivo_))
            throw VbError(kErrImpresora, QStringLiteral("No se puede imprimir en el dispositivo elegido"), kOrigen);
        pintor_->setRenderHint(QPainter::Antialiasing);
    } else if (!dispositivo_.newPage()) {
        throw VbError(kErrImpresora, QStringLiteral("No se pudo comenzar una página nueva"), kOrigen);
    }
    PintarPagina(*pintor_, info_, p, dispositivo_.logicalDpiX() / 25.4);
}

void SalidaDispositivo::fin() {
    // A device that cannot finish (its output not written whole, a printer
    // that refused the job) is a failure, never a printed report.
    const bool terminado = !pintor_ || pintor_->end();
    pintor_.reset();
    if (!terminado)
        throw VbError(kErrImpresora, QStringLiteral("No se pudo terminar la impresión en el dispositivo elegido"),
                      kOrigen);
}

}  // namespace kv::rep
