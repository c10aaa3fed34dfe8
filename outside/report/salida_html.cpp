/*
 * Writes a report as a single HTML page with no pagination. The page header band is written once
 * after the head, each band as it arrives, and the page footer once at fin. Each band becomes a
 * relatively positioned block of its height in mm, and each item becomes an absolutely positioned
 * div inside that block. The file is opened through AbrirGuardado and is put in place only by
 * Confirmar.
 */
#include "salidas.h"

#include <QBuffer>
#include <QImage>
#include <QTextStream>

namespace kv::rep {

namespace {
QString mm(double v) { return QString::number(v, 'f', 2) + QStringLiteral("mm"); }
QString colorCss(QRgb c) { return QColor::fromRgba(c).name(); }

class SalidaHtml : public SalidaBandas {
public:
    explicit SalidaHtml(const QString& destino) : f_(destino) {}
    void inicio(const InfoReporte& i) override {
        info_ = i;
        AbrirGuardado(f_, kFormatoHtml);
        s_.setDevice(&f_);
        s_.setEncoding(QStringConverter::Utf8);
        // The band width is the page width less its side margins: a 210 mm page with 20 mm margins
        // gives 170 mm.
        double ancho = i.tamanoPagina().width() - i.margenes.left() - i.margenes.right();
        // The generator meta tag carries the program's mark inside the first kilobyte, which is
        // how PuedeReemplazarse later recognises this page as replaceable.
        s_ << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><meta name=\"generator\" content=\""
           << kMarcaPrograma << "\"><title>" << i.titulo.toHtmlEscaped() << "</title>\n"
           << "<style>body{font-family:'DejaVu Sans',Arial,sans-serif;margin:10mm}"
           << ".b{position:relative;width:" << mm(ancho) << "}"
           << ".b>div{position:absolute;overflow:hidden;white-space:nowrap;box-sizing:border-box}</style></"
              "head><body>\n";
        escribir(i.encabezadoPagina);
    }
    void banda(const Banda& b) override { escribir(b); }
    void fin() override {
        escribir(info_.piePagina);
        s_ << "</body></html>\n";
        // The stream is flushed first so that Confirmar sees every byte written and can report a
        // short write or an empty document.
        s_.flush();
        Confirmar(f_, kFormatoHtml);
    }

private:
    void escribir(const Banda& b) {
        // Bands with no height produce no block at all.
        if (b.alto <= 0) return;
        s_ << "<div class=\"b\" style=\"height:" << mm(b.alto) << "\">";
        for (const Item& it : b.items) {
            s_ << "<div style=\"left:" << mm(it.r.x()) << ";top:" << mm(it.r.y())
               << ";width:" << mm(std::max(0.1, it.r.width())) << ";height:" << mm(std::max(0.1, it.r.height()));
            if (it.clase == Item::Linea) {
                // A line is drawn as the top border of its box, with the line's thickness and
                // colour.
                s_ << ";border-top:" << mm(it.grosor) << " solid " << colorCss(it.color) << "\"></div>";
                continue;
            }
            if (it.clase == Item::Caja || it.tiene(Item::Borde))
                s_ << ";border:" << mm(it.grosor) << " solid " << colorCss(it.color);
            // The background is written only when its colour is not fully transparent.
            if (qAlpha(it.fondo)) s_ << ";background:" << colorCss(it.fondo);
            if (it.clase == Item::Imagen) {
                // The picture's bytes are re-encoded as PNG and embedded as a base64 data URI;
                // DecodificarImagen raises std::bad_alloc when memory runs out.
                const QImage img = DecodificarImagen(it.imagen);
                QByteArray png;
                QBuffer buf(&png);
                buf.open(QIODevice::WriteOnly);
                img.save(&buf, "PNG");
                s_ << "\"><img style=\"max-width:100%;max-height:100%\" src=\"data:image/png;base64,"
                   << QString::fromLatin1(png.toBase64()) << "\"></div>";
                continue;
            }
            if (it.clase == Item::Caja) {
                s_ << "\"></div>";
                continue;
            }
            s_ << ";font-size:" << QString::number(it.tam) << "pt;color:" << colorCss(it.color);
            if (it.tiene(Item::Negrita)) s_ << ";font-weight:bold";
            if (it.tiene(Item::Cursiva)) s_ << ";font-style:italic";
            if (it.tiene(Item::Subrayado)) s_ << ";text-decoration:underline";
            if (it.tiene(Item::Multilinea)) s_ << ";white-space:normal";
            // Right alignment is checked before centre, so a flag holding both is written as
            // right.
            if (it.alineacion & Qt::AlignRight) s_ << ";text-align:right";
            else if (it.alineacion & Qt::AlignHCenter) s_ << ";text-align:center";
            // The whole report is one page, so a page-number item always shows 1.
            QString t = it.tiene(Item::NumeroPagina) ? QStringLiteral("1") : it.texto;
            s_ << "\">" << t.toHtmlEscaped() << "</div>";
        }
        s_ << "</div>\n";
    }
    ArchivoEntero f_;
    QTextStream s_;
    InfoReporte info_;
};
}  // namespace

std::unique_ptr<SalidaBandas> NuevaSalidaHtml(const QString& destino) { return std::make_unique<SalidaHtml>(destino); }

}  // namespace kv::rep
