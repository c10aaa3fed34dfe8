#include "salida.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QTextStream>
#include <QUuid>
#include <map>
#include <xlsxwriter.h>

namespace kv::rep {

namespace {
const QString kOrigen = QStringLiteral("ClsReporte");
const QByteArray kMarca = "KVREPORTE-GUARDADO 1\n";

[[noreturn]] void falloArchivo(const QString& destino, const QString& motivo) {
    throw VbError(kErrExportacion, QStringLiteral("No se pudo escribir el archivo %1: %2").arg(QDir::toNativeSeparators(destino), motivo), kOrigen);
}

void abrirGuardado(QSaveFile& f) {
    if (!f.open(QIODevice::WriteOnly)) falloArchivo(f.fileName(), f.errorString());
}
void confirmar(QSaveFile& f) {
    if (!f.commit()) falloArchivo(f.fileName(), f.errorString());
}
}  // namespace

// ------------------------------------------------------------------ pages

void Paginador::inicio(const InfoReporte& info) {
    info_ = info;
    QSizeF t = info.tamanoPagina();
    arriba_ = info.margenes.top() + info.encabezadoPagina.alto;
    abajo_ = t.height() - info.margenes.bottom() - info.piePagina.alto;
    destino_.inicio(info);
}

void Paginador::abrir() {
    int n = actual_.numero + 1;
    actual_ = Pagina();
    actual_.numero = n;
    y_ = arriba_;
    abierta_ = true;
}

void Paginador::cerrar() {
    destino_.pagina(actual_);
    actual_.bandas.clear();
    abierta_ = false;
}

void Paginador::banda(const Banda& b) {
    if (!abierta_) abrir();
    if (y_ + b.alto > abajo_ + 1e-6 && !actual_.bandas.empty()) {
        cerrar();
        abrir();
    }
    actual_.bandas.emplace_back(y_, b);
    y_ += b.alto;
    if (b.nuevaPaginaDespues) cerrar();
}

void Paginador::fin() {
    if (abierta_ || actual_.numero == 0) {
        if (!abierta_) abrir();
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
            QImage img = QImage::fromData(it.imagen);
            if (img.isNull()) break;
            QSizeF s = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
            p.drawImage(QRectF(r.topLeft(), s), img);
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
            int flags = it.alineacion | (it.tiene(Item::Multilinea) ? int(Qt::TextWordWrap) | int(Qt::AlignTop) : int(Qt::TextSingleLine) | int(Qt::AlignVCenter));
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
    pintarBanda(p, info.piePagina, x0, t.height() - info.margenes.bottom() - info.piePagina.alto, k, pagina.numero);
}

SalidaDispositivo::~SalidaDispositivo() = default;

void SalidaDispositivo::inicio(const InfoReporte& info) {
    info_ = info;
    QPageLayout l(QPageSize(QPageSize::PageSizeId(info.papel)), info.horizontal ? QPageLayout::Landscape : QPageLayout::Portrait,
                  QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    dispositivo_.setPageLayout(l);
}

void SalidaDispositivo::pagina(const Pagina& p) {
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
    if (!terminado) throw VbError(kErrImpresora, QStringLiteral("No se pudo terminar la impresión en el dispositivo elegido"), kOrigen);
}

// ------------------------------------------------------------------ saved report

namespace {
QDataStream& operator<<(QDataStream& s, const Banda& b) {
    s << qint32(b.tipo) << b.grupo << b.alto << b.nuevaPaginaDespues << quint32(b.items.size());
    for (const Item& it : b.items)
        s << quint8(it.clase) << it.marcas << it.alineacion << it.r << it.texto << it.fuente << it.tam << it.grosor
          << it.color << it.fondo << it.numero << it.imagen;
    return s;
}
QDataStream& operator>>(QDataStream& s, Banda& b) {
    qint32 tipo = 0;
    quint32 n = 0;
    s >> tipo >> b.grupo >> b.alto >> b.nuevaPaginaDespues >> n;
    b.tipo = TipoSeccion(tipo);
    if (n > 100000) { s.setStatus(QDataStream::ReadCorruptData); return s; }
    b.items.resize(n);
    for (Item& it : b.items) {
        quint8 c = 0;
        s >> c >> it.marcas >> it.alineacion >> it.r >> it.texto >> it.fuente >> it.tam >> it.grosor >> it.color >> it.fondo >> it.numero >> it.imagen;
        it.clase = Item::Clase(c);
    }
    return s;
}

class SalidaGuardada : public SalidaBandas {
public:
    explicit SalidaGuardada(const QString& destino) : f_(destino) {}
    void inicio(const InfoReporte& i) override {
        abrirGuardado(f_);
        f_.write(kMarca);
        s_.setDevice(&f_);
        s_.setVersion(QDataStream::Qt_6_0);
        std::vector<double> cols = i.columnas;
        s_ << i.titulo << qint32(i.papel) << i.horizontal << i.margenes << i.encabezadoPagina << i.piePagina
           << QList<double>(cols.begin(), cols.end()) << i.fechaImpresion;
    }
    void banda(const Banda& b) override { s_ << quint8(1) << b; }
    void fin() override {
        s_ << quint8(0);
        if (s_.status() != QDataStream::Ok) falloArchivo(f_.fileName(), f_.errorString());
        confirmar(f_);
    }
private:
    QSaveFile f_;
    QDataStream s_;
};
}  // namespace

bool EsReporteGuardado(const QString& archivo) {
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) && f.read(kMarca.size()) == kMarca;
}

void LeerReporteGuardado(const QString& archivo, SalidaBandas& salida) {
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        throw VbError(kErrArchivoReporte, QStringLiteral("No se puede abrir el reporte %1: %2").arg(archivo, f.errorString()), kOrigen);
    auto roto = [&]() {
        return VbError(kErrArchivoReporte, QStringLiteral("El reporte guardado %1 está dañado o incompleto").arg(QDir::toNativeSeparators(archivo)), kOrigen);
    };
    if (f.read(kMarca.size()) != kMarca) throw roto();
    QDataStream s(&f);
    s.setVersion(QDataStream::Qt_6_0);
    InfoReporte i;
    qint32 papel = 0;
    QList<double> cols;
    s >> i.titulo >> papel >> i.horizontal >> i.margenes >> i.encabezadoPagina >> i.piePagina >> cols >> i.fechaImpresion;
    i.papel = papel;
    i.columnas.assign(cols.begin(), cols.end());
    if (s.status() != QDataStream::Ok) throw roto();
    salida.inicio(i);
    for (;;) {
        quint8 marca = 2;
        s >> marca;
        if (s.status() != QDataStream::Ok || marca > 1) throw roto();
        if (marca == 0) break;
        Banda b;
        s >> b;
        if (s.status() != QDataStream::Ok) throw roto();
        salida.banda(b);
    }
    salida.fin();
}

// ------------------------------------------------------------------ HTML

namespace {
QString mm(double v) { return QString::number(v, 'f', 2) + QStringLiteral("mm"); }
QString colorCss(QRgb c) { return QColor::fromRgba(c).name(); }

class SalidaHtml : public SalidaBandas {
public:
    explicit SalidaHtml(const QString& destino) : f_(destino) {}
    void inicio(const InfoReporte& i) override {
        info_ = i;
        abrirGuardado(f_);
        s_.setDevice(&f_);
        s_.setEncoding(QStringConverter::Utf8);
        double ancho = i.tamanoPagina().width() - i.margenes.left() - i.margenes.right();
        s_ << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" << i.titulo.toHtmlEscaped() << "</title>\n"
           << "<style>body{font-family:'DejaVu Sans',Arial,sans-serif;margin:10mm}"
           << ".b{position:relative;width:" << mm(ancho) << "}"
           << ".b>div{position:absolute;overflow:hidden;white-space:nowrap;box-sizing:border-box}</style></head><body>\n";
        escribir(i.encabezadoPagina);
    }
    void banda(const Banda& b) override { escribir(b); }
    void fin() override {
        escribir(info_.piePagina);
        s_ << "</body></html>\n";
        s_.flush();
        confirmar(f_);
    }
private:
    void escribir(const Banda& b) {
        if (b.alto <= 0) return;
        s_ << "<div class=\"b\" style=\"height:" << mm(b.alto) << "\">";
        for (const Item& it : b.items) {
            s_ << "<div style=\"left:" << mm(it.r.x()) << ";top:" << mm(it.r.y()) << ";width:" << mm(std::max(0.1, it.r.width()))
               << ";height:" << mm(std::max(0.1, it.r.height()));
            if (it.clase == Item::Linea) {
                s_ << ";border-top:" << mm(it.grosor) << " solid " << colorCss(it.color) << "\"></div>";
                continue;
            }
            if (it.clase == Item::Caja || it.tiene(Item::Borde)) s_ << ";border:" << mm(it.grosor) << " solid " << colorCss(it.color);
            if (qAlpha(it.fondo)) s_ << ";background:" << colorCss(it.fondo);
            if (it.clase == Item::Imagen) {
                QImage img = QImage::fromData(it.imagen);
                QByteArray png;
                QBuffer buf(&png);
                buf.open(QIODevice::WriteOnly);
                img.save(&buf, "PNG");
                s_ << "\"><img style=\"max-width:100%;max-height:100%\" src=\"data:image/png;base64," << QString::fromLatin1(png.toBase64()) << "\"></div>";
                continue;
            }
            if (it.clase == Item::Caja) { s_ << "\"></div>"; continue; }
            s_ << ";font-size:" << QString::number(it.tam) << "pt;color:" << colorCss(it.color);
            if (it.tiene(Item::Negrita)) s_ << ";font-weight:bold";
            if (it.tiene(Item::Cursiva)) s_ << ";font-style:italic";
            if (it.tiene(Item::Subrayado)) s_ << ";text-decoration:underline";
            if (it.tiene(Item::Multilinea)) s_ << ";white-space:normal";
            if (it.alineacion & Qt::AlignRight) s_ << ";text-align:right";
            else if (it.alineacion & Qt::AlignHCenter) s_ << ";text-align:center";
            QString t = it.tiene(Item::NumeroPagina) ? QStringLiteral("1") : it.texto;
            s_ << "\">" << t.toHtmlEscaped() << "</div>";
        }
        s_ << "</div>\n";
    }
    QSaveFile f_;
    QTextStream s_;
    InfoReporte info_;
};

// ------------------------------------------------------------------ rich text

QString rtfTexto(const QString& t) {
    QString r;
    for (QChar c : t) {
        ushort u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) r += QLatin1Char('\\') + QString(c);
        else if (u < 128) r += c;
        else r += QStringLiteral("\\u%1?").arg(qint16(u));
    }
    return r;
}

class SalidaRtf : public SalidaBandas {
public:
    explicit SalidaRtf(const QString& destino) : f_(destino) {}
    void inicio(const InfoReporte& i) override {
        info_ = i;
        abrirGuardado(f_);
        QSizeF t = i.tamanoPagina();
        auto tw = [](double v) { return qRound(v * 56.6929); };
        escribir(QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}\n"
                                "\\paperw%1\\paperh%2\\margl%3\\margr%4\\margt%5\\margb%6%7\n")
                     .arg(tw(t.width())).arg(tw(t.height())).arg(tw(i.margenes.left())).arg(tw(i.margenes.right()))
                     .arg(tw(i.margenes.top())).arg(tw(i.margenes.bottom())).arg(i.horizontal ? QStringLiteral("\\landscape") : QString()));
        banda(i.encabezadoPagina);
    }
    void banda(const Banda& b) override {
        // One paragraph per line of the band, the items placed on tab stops.
        std::map<int, std::vector<const Item*>> lineas;
        bool raya = false;
        for (const Item& it : b.items) {
            if (it.clase == Item::Linea && it.r.height() < 0.5) { raya = true; continue; }
            if (it.clase != Item::Texto || it.texto.isEmpty()) continue;
            lineas[qRound(it.r.y() * 2)].push_back(&it);
        }
        for (auto& [y, items] : lineas) {
            std::sort(items.begin(), items.end(), [](const Item* a, const Item* b) { return a->r.x() < b->r.x(); });
            QString tabs, texto;
            for (const Item* it : items) {
                int pos;
                QString tipo;
                if (it->alineacion & Qt::AlignRight) { pos = qRound(it->r.right() * 56.6929); tipo = QStringLiteral("\\tqr"); }
                else if (it->alineacion & Qt::AlignHCenter) { pos = qRound(it->r.center().x() * 56.6929); tipo = QStringLiteral("\\tqc"); }
                else pos = qRound(it->r.x() * 56.6929);
                if (pos > 0) { tabs += tipo + QStringLiteral("\\tx%1").arg(pos); texto += QStringLiteral("\\tab "); }
                QString t = it->tiene(Item::NumeroPagina) ? QStringLiteral("1") : it->texto;
                texto += QStringLiteral("{\\fs%1%2%3 %4}").arg(qRound(it->tam * 2)).arg(it->tiene(Item::Negrita) ? QStringLiteral("\\b") : QString())
                             .arg(it->tiene(Item::Cursiva) ? QStringLiteral("\\i") : QString()).arg(rtfTexto(t));
            }
            escribir(QStringLiteral("\\pard%1 %2\\par\n").arg(tabs, texto));
        }
        if (raya) escribir(QStringLiteral("\\pard\\brdrb\\brdrs\\brdrw10\\fs4\\par\n"));
    }
    void fin() override {
        banda(info_.piePagina);
        escribir(QStringLiteral("}\n"));
        confirmar(f_);
    }
private:
    void escribir(const QString& s) {
        if (f_.write(s.toLatin1()) < 0) falloArchivo(f_.fileName(), f_.errorString());
    }
    QSaveFile f_;
    InfoReporte info_;
};

// ------------------------------------------------------------------ spreadsheet

class SalidaXlsx : public SalidaBandas {
public:
    explicit SalidaXlsx(const QString& destino) : destino_(destino) {
        temporal_ = QFileInfo(destino).absolutePath() + QStringLiteral("/.~") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".xlsx");
    }
    ~SalidaXlsx() override {
        if (libro_) workbook_close(libro_);
        if (!hecho_) QFile::remove(temporal_);
    }
    void inicio(const InfoReporte& i) override {
        info_ = i;
        if (!QFileInfo(QFileInfo(destino_).absolutePath()).isDir()) falloArchivo(destino_, QStringLiteral("la carpeta no existe"));
        libro_ = workbook_new(temporal_.toUtf8().constData());
        if (!libro_) falloArchivo(destino_, QStringLiteral("no se pudo crear la planilla"));
        hoja_ = workbook_add_worksheet(libro_, nullptr);
        cols_ = i.columnas;
        if (cols_.empty()) cols_.push_back(0);
        double ancho = i.tamanoPagina().width() - i.margenes.left() - i.margenes.right();
        for (size_t c = 0; c < cols_.size(); ++c) {
            double w = (c + 1 < cols_.size() ? cols_[c + 1] : ancho) - cols_[c];
            worksheet_set_column(hoja_, lxw_col_t(c), lxw_col_t(c), std::max(4.0, w / 2.0), nullptr);
        }
        banda(i.encabezadoPagina);
    }
    void banda(const Banda& b) override {
        std::map<int, std::vector<const Item*>> lineas;
        for (const Item& it : b.items)
            if (it.clase == Item::Texto && !it.texto.isEmpty()) lineas[qRound(it.r.y())].push_back(&it);
        for (auto& [y, items] : lineas) {
            if (fila_ >= 1048575) throw VbError(kErrExportacion, QStringLiteral("El reporte tiene más filas de las que admite una planilla"), kOrigen);
            for (const Item* it : items) {
                auto c = std::upper_bound(cols_.begin(), cols_.end(), it->r.x() + 0.25);
                lxw_col_t col = lxw_col_t(c == cols_.begin() ? 0 : (c - cols_.begin()) - 1);
                lxw_format* f = formato(*it);
                lxw_error e;
                if (it->tiene(Item::EsNumero)) e = worksheet_write_number(hoja_, fila_, col, it->numero, f);
                else {
                    QString t = it->tiene(Item::NumeroPagina) ? QStringLiteral("1") : it->texto;
                    e = worksheet_write_string(hoja_, fila_, col, t.toUtf8().constData(), f);
                }
                if (e != LXW_NO_ERROR) throw VbError(kErrExportacion, QStringLiteral("Error al escribir la planilla: %1").arg(QString::fromUtf8(lxw_strerror(e))), kOrigen);
            }
            ++fila_;
        }
    }
    void fin() override {
        banda(info_.piePagina);
        lxw_error e = workbook_close(libro_);
        libro_ = nullptr;
        if (e != LXW_NO_ERROR) falloArchivo(destino_, QString::fromUtf8(lxw_strerror(e)));
        QFile::remove(destino_);
        if (!QFile::rename(temporal_, destino_)) falloArchivo(destino_, QStringLiteral("no se pudo reemplazar el archivo"));
        hecho_ = true;
    }
private:
    lxw_format* formato(const Item& it) {
        int clave = (it.tiene(Item::Negrita) ? 1 : 0) | (it.tiene(Item::Cursiva) ? 2 : 0) | (it.tiene(Item::EsNumero) ? 4 : 0) |
                    ((it.alineacion & Qt::AlignRight) ? 8 : 0) | ((it.alineacion & Qt::AlignHCenter) ? 16 : 0) |
                    (it.tiene(Item::EsNumero) && it.numero != std::floor(it.numero) ? 32 : 0);
        auto f = formatos_.find(clave);
        if (f != formatos_.end()) return f->second;
        lxw_format* x = workbook_add_format(libro_);
        if (clave & 1) format_set_bold(x);
        if (clave & 2) format_set_italic(x);
        if (clave & 4) format_set_num_format(x, (clave & 32) ? "#,##0.00" : "#,##0.####");
        if (clave & 8) format_set_align(x, LXW_ALIGN_RIGHT);
        if (clave & 16) format_set_align(x, LXW_ALIGN_CENTER);
        formatos_[clave] = x;
        return x;
    }
    QString destino_, temporal_;
    lxw_workbook* libro_ = nullptr;
    lxw_worksheet* hoja_ = nullptr;
    std::vector<double> cols_;
    std::map<int, lxw_format*> formatos_;
    lxw_row_t fila_ = 0;
    InfoReporte info_;
    bool hecho_ = false;
};

// PDF through a paged writer on a file saved when complete.
class SalidaPdf : public SalidaBandas {
public:
    explicit SalidaPdf(const QString& destino) : f_(destino) {}
    void inicio(const InfoReporte& i) override {
        abrirGuardado(f_);
        escritor_ = std::make_unique<QPdfWriter>(&f_);
        escritor_->setResolution(600);
        escritor_->setTitle(i.titulo);
        escritor_->setCreator(QStringLiteral("kvfamily"));
        dispositivo_ = std::make_unique<SalidaDispositivo>(*escritor_);
        paginador_ = std::make_unique<Paginador>(*dispositivo_);
        paginador_->inicio(i);
    }
    void banda(const Banda& b) override { paginador_->banda(b); }
    void fin() override {
        paginador_->fin();
        paginador_.reset();
        dispositivo_.reset();
        escritor_.reset();
        confirmar(f_);
    }
private:
    QSaveFile f_;
    std::unique_ptr<QPdfWriter> escritor_;
    std::unique_ptr<SalidaDispositivo> dispositivo_;
    std::unique_ptr<Paginador> paginador_;
};
}  // namespace

void ExportarBandas(const FuenteBandas& fuente, const QString& destino, int formato) {
    if (destino.trimmed().isEmpty()) throw VbError(kErrExportacion, QStringLiteral("Falta el nombre del archivo de salida (PrintFileName)"), kOrigen);
    std::unique_ptr<SalidaBandas> s;
    switch (formato) {
    case kFormatoReporte: s = std::make_unique<SalidaGuardada>(destino); break;
    case kFormatoPdf: s = std::make_unique<SalidaPdf>(destino); break;
    case kFormatoHtml: s = std::make_unique<SalidaHtml>(destino); break;
    case kFormatoXls: s = std::make_unique<SalidaXlsx>(destino); break;
    case kFormatoRtf: s = std::make_unique<SalidaRtf>(destino); break;
    default:
        throw VbError(kErrExportacion, QStringLiteral("Formato de exportación no admitido: %1 (7 reporte, 15 RTF, 22 HTML, 25 planilla, 31 PDF)").arg(formato), kOrigen);
    }
    fuente(*s);
}

void ImprimirBandas(const FuenteBandas& fuente, const QString& impresora, int copias) {
    QPrinter printer(QPrinter::HighResolution);
    QString nombre = impresora.trimmed();
    if (nombre.startsWith(QLatin1String("PDF:"), Qt::CaseInsensitive)) {
        // Printing to a PDF file: written whole under a temporary name that
        // takes the file's place only when complete; a write that fails (a
        // full disk, a folder that can't be written) leaves the old file.
        ExportarBandas(fuente, nombre.mid(4).trimmed(), kFormatoPdf);
        return;
    }
    if (!nombre.isEmpty()) {
        QString elegido;
        for (const QString& n : QPrinterInfo::availablePrinterNames())
            if (n.compare(nombre, Qt::CaseInsensitive) == 0) elegido = n;
        if (elegido.isEmpty()) throw VbError(kErrImpresora, QStringLiteral("No se encuentra la impresora '%1'").arg(nombre), kOrigen);
        printer.setPrinterName(elegido);
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        throw VbError(kErrImpresora, QStringLiteral("No hay una impresora predeterminada instalada"), kOrigen);
    }
    printer.setCopyCount(std::max(1, copias));
    SalidaDispositivo d(printer);
    Paginador p(d);
    fuente(p);
}

}  // namespace kv::rep
