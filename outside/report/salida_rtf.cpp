/*
 * Writes a report as an RTF document: the page size, margins and orientation go into the document
 * header, and each band becomes one paragraph per text line, with its items placed on tab stops.
 * Calls must come in order: inicio opens the file and writes the header and the page-header band,
 * banda writes each band, and fin writes the page footer, closes the document and saves the file.
 * Every piece of output goes through escribir, which raises an export error if a write fails.
 */
#include "salidas.h"

#include "outside/vb/paginacodigos.h"

#include <map>

namespace kv::rep {

namespace {
// Text as RTF: characters of the declared code page (windows-1252) as
// \'hh, so that readers without Unicode RTF show them; any other as \uN
// with "?" for those readers (one fallback character, \uc1).
QString rtfTexto(const QString& t) {
    // Backslash and braces are escaped, newline and tab become RTF controls, other control
    // characters are dropped, and ASCII is kept as it is.
    QString r;
    r.reserve(t.size());
    for (QChar c : t) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) {
            r += QLatin1Char('\\') + QString(c);
        } else if (c == QLatin1Char('\n')) {
            r += QStringLiteral("\\line ");
        } else if (c == QLatin1Char('\t')) {
            r += QStringLiteral("\\tab ");
        } else if (u < 0x20) {
            // other control characters have no place in the text
        } else if (u < 0x80) {
            r += c;
        } else {
            const QByteArray b = ACodigos(QString(c));
            if (b.size() == 1 && b != "?") r += QStringLiteral("\\'%1").arg(uchar(b[0]), 2, 16, QLatin1Char('0'));
            else r += QStringLiteral("\\u%1?").arg(qint16(u));
        }
    }
    return r;
}

class SalidaRtf : public SalidaBandas {
public:
    explicit SalidaRtf(const QString& destino) : f_(destino) {}
    void inicio(const InfoReporte& i) override {
        info_ = i;
        // The file is opened for a whole-file save before anything is written. Confirmar in fin is
        // what saves it.
        AbrirGuardado(f_, kFormatoRtf);
        QSizeF t = i.tamanoPagina();
        // Sizes are in millimetres, and 56.6929 is twips per millimetre: a 210 mm width gives
        // \paperw11906.
        auto tw = [](double v) { return qRound(v * 56.6929); };
        escribir(
            QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 DejaVu Sans;}}"
                           "{\\*\\generator %8;}\n"
                           "\\paperw%1\\paperh%2\\margl%3\\margr%4\\margt%5\\margb%6%7\n")
                .arg(tw(t.width()))
                .arg(tw(t.height()))
                .arg(tw(i.margenes.left()))
                .arg(tw(i.margenes.right()))
                .arg(tw(i.margenes.top()))
                .arg(tw(i.margenes.bottom()))
                .arg(i.horizontal ? QStringLiteral("\\landscape") : QString())
                .arg(kMarcaPrograma));
        // The page header is written once, at the top of the document, and the page footer is
        // written once, in fin.
        banda(i.encabezadoPagina);
    }
    void banda(const Banda& b) override {
        // One paragraph per line of the band, the items placed on tab stops.
        std::map<int, std::vector<const Item*>> lineas;
        // A line item less than 0.5 high is taken as a horizontal rule. Other line items and
        // non-text items are not written.
        bool raya = false;
        for (const Item& it : b.items) {
            if (it.clase == Item::Linea && it.r.height() < 0.5) {
                raya = true;
                continue;
            }
            if (it.clase != Item::Texto || it.texto.isEmpty()) continue;
            // Items are grouped into lines by y rounded to half a millimetre, so y 10.1 and 10.2
            // share key 20. The map keeps the lines in top-to-bottom order.
            lineas[qRound(it.r.y() * 2)].push_back(&it);
        }
        for (auto& [y, items] : lineas) {
            std::sort(items.begin(), items.end(), [](const Item* a, const Item* b) { return a->r.x() < b->r.x(); });
            QString tabs, texto;
            for (const Item* it : items) {
                int pos;
                QString tipo;
                if (it->alineacion & Qt::AlignRight) {
                    pos = qRound(it->r.right() * 56.6929);
                    tipo = QStringLiteral("\\tqr");
                } else if (it->alineacion & Qt::AlignHCenter) {
                    pos = qRound(it->r.center().x() * 56.6929);
                    tipo = QStringLiteral("\\tqc");
                } else pos = qRound(it->r.x() * 56.6929);
                // An item at x 0 gets no tab stop and starts the paragraph directly. A
                // left-aligned item adds a plain \tx, because its tipo is empty.
                if (pos > 0) {
                    tabs += tipo + QStringLiteral("\\tx%1").arg(pos);
                    texto += QStringLiteral("\\tab ");
                }
                // An item marked NumeroPagina is written as "1".
                QString t = it->tiene(Item::NumeroPagina) ? QStringLiteral("1") : it->texto;
                // \fs counts half points, so a size of 10 gives \fs20.
                texto += QStringLiteral("{\\fs%1%2%3 %4}")
                             .arg(qRound(it->tam * 2))
                             .arg(it->tiene(Item::Negrita) ? QStringLiteral("\\b") : QString())
                             .arg(it->tiene(Item::Cursiva) ? QStringLiteral("\\i") : QString())
                             .arg(rtfTexto(t));
            }
            escribir(QStringLiteral("\\pard%1 %2\\par\n").arg(tabs, texto));
        }
        // The rule is drawn as an empty, tiny-font paragraph with a bottom border, after all of
        // the band's lines.
        if (raya) escribir(QStringLiteral("\\pard\\brdrb\\brdrs\\brdrw10\\fs4\\par\n"));
    }
    void fin() override {
        banda(info_.piePagina);
        escribir(QStringLiteral("}\n"));
        Confirmar(f_, kFormatoRtf);
    }

private:
    void escribir(const QString& s) {
        // After rtfTexto everything is ASCII, so Latin-1 loses nothing. FalloArchivo does not
        // return.
        if (f_.write(s.toLatin1()) < 0) FalloArchivo(f_.fileName(), f_.motivo());
    }
    ArchivoEntero f_;
    InfoReporte info_;
};
}  // namespace

std::unique_ptr<SalidaBandas> NuevaSalidaRtf(const QString& destino) { return std::make_unique<SalidaRtf>(destino); }

}  // namespace kv::rep
