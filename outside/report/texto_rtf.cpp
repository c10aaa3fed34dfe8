#include "texto_rtf.h"

#include "outside/vb/paginacodigos.h"

#include <QStringList>
#include <vector>

namespace kv::rep {

// Leading whitespace is skipped, so "  {\rtf1" counts as RTF. An empty value does not.
bool EsTextoRtf(const QString& valor) {
    int i = 0;
    while (i < valor.size() && valor[i].isSpace()) ++i;
    return QStringView(valor).mid(i).startsWith(QLatin1String("{\\rtf"));
}

namespace {

// Groups whose text is no part of the document.
bool esDestinoOmitido(const QString& palabra) {
    // These words omit a group only when they are the group's first control word.
    static const QStringList omitidos = {QStringLiteral("fonttbl"),
                                         QStringLiteral("colortbl"),
                                         QStringLiteral("stylesheet"),
                                         QStringLiteral("info"),
                                         QStringLiteral("pict"),
                                         QStringLiteral("object"),
                                         QStringLiteral("header"),
                                         QStringLiteral("footer"),
                                         QStringLiteral("headerl"),
                                         QStringLiteral("headerr"),
                                         QStringLiteral("footerl"),
                                         QStringLiteral("footerr"),
                                         QStringLiteral("listtable"),
                                         QStringLiteral("listoverridetable"),
                                         QStringLiteral("rsidtbl"),
                                         QStringLiteral("generator"),
                                         QStringLiteral("xmlnstbl"),
                                         QStringLiteral("themedata"),
                                         QStringLiteral("colorschememapping"),
                                         QStringLiteral("latentstyles"),
                                         QStringLiteral("datastore"),
                                         QStringLiteral("filetbl"),
                                         QStringLiteral("revtbl"),
                                         QStringLiteral("fldinst")};
    return omitidos.contains(palabra);
}

class LectorRtf {
public:
    explicit LectorRtf(const QString& t) : t_(t) {}

    QString leer() {
        // The base group is never popped, so missing closing braces and extra "}" both leave a
        // valid state.
        pila_.push_back(Grupo{});
        while (i_ < t_.size()) {
            const QChar c = t_[i_];
            if (c == QLatin1Char('{')) {
                vaciarBytes();
                // The new group inherits omitido and uc from its parent, but gets its own
                // first-word check.
                pila_.push_back(pila_.back());
                pila_.back().primera = true;
                ++i_;
            } else if (c == QLatin1Char('}')) {
                vaciarBytes();
                if (pila_.size() > 1) pila_.pop_back();
                ++i_;
            } else if (c == QLatin1Char('\\')) {
                control();
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                // A line break of the text itself (the family's fragments
                // put one between the description and the remarks).
                vaciarBytes();
                ++i_;
                // CR LF counts as one break.
                if (c == QLatin1Char('\r') && i_ < t_.size() && t_[i_] == QLatin1Char('\n')) ++i_;
                // A line break in the source only sets a pending break, and only after some text
                // and not straight after a break. For example, "desc\r\n more" gives "desc\nmore".
                if (!omitir() && !out_.isEmpty() && !out_.endsWith(QLatin1Char('\n'))) nuevaLinea_ = true;
                pila_.back().primera = false;
            } else {
                vaciarBytes();
                texto(c);
                ++i_;
            }
        }
        vaciarBytes();
        // Blanks at the ends of the lines, empty lines at the end and blanks
        // at the start of the text go.
        QStringList lineas = out_.split(QLatin1Char('\n'));
        for (QString& l : lineas)
            while (!l.isEmpty() && l.back() == QLatin1Char(' ')) l.chop(1);
        while (!lineas.isEmpty() && lineas.back().isEmpty()) lineas.removeLast();
        QString r = lineas.join(QLatin1Char('\n'));
        int i = 0;
        while (i < r.size() && r[i] == QLatin1Char(' ')) ++i;
        return r.mid(i);
    }

private:
    struct Grupo {
        bool omitido = false;
        // Only the first control word may mark the group as a destination.
        bool primera = true;  // no word read yet in the group
        int uc = 1;           // characters that stand for a \u character
    };

    bool omitir() const { return pila_.back().omitido; }

    void texto(QChar c) {
        pila_.back().primera = false;
        if (saltar_ > 0) {
            --saltar_;
            return;
        }
        if (omitir()) return;
        if (nuevaLinea_) {
            out_ += QLatin1Char('\n');
            nuevaLinea_ = false;
            if (c == QLatin1Char(' ')) return;  // the blank that begins the next line
        }
        out_ += c;
    }
    // An explicit break clears any pending one, so a source newline followed by \par gives one
    // break, not two.
    void salto(QChar c) {
        if (omitir()) return;
        nuevaLinea_ = false;
        out_ += c;
    }

    // Consecutive \'hh bytes are decoded together, so multibyte code pages keep their characters.
    void vaciarBytes() {
        if (bytes_.isEmpty()) return;
        const QString s = DeCodigos(bytes_, pagina_);
        bytes_.clear();
        for (QChar c : s) texto(c);
    }

    void control() {
        ++i_;  // the backslash
        if (i_ >= t_.size()) return;
        const QChar c = t_[i_];
        if (!c.isLetter()) {
            ++i_;
            if (c == QLatin1Char('\'')) {
                // Up to two hex digits are read. An invalid pair is dropped without output.
                const QString hex = t_.mid(i_, 2);
                i_ += hex.size();
                bool ok = false;
                const int b = hex.toInt(&ok, 16);
                if (!ok) return;
                pila_.back().primera = false;
                if (saltar_ > 0) {
                    --saltar_;
                    return;
                }
                if (!omitir()) bytes_.append(char(b));
                return;
            }
            vaciarBytes();
            if (c == QLatin1Char('*')) {
                // \* omits the whole current group, whatever word follows.
                pila_.back().omitido = true;
            } else if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) {
                texto(c);
            } else if (c == QLatin1Char('~')) {
                texto(QChar(0x00A0));
            } else if (c == QLatin1Char('_')) {
                texto(QLatin1Char('-'));
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                salto(QLatin1Char('\n'));
            }
            return;  // "\-" and other symbols: nothing
        }
        int f = i_;
        while (f < t_.size() && t_[f].isLetter() && t_[f].unicode() < 128) ++f;
        const QString palabra = t_.mid(i_, f - i_);
        i_ = f;
        bool hayNumero = false;
        int numero = 0;
        int g = i_;
        if (g < t_.size() && (t_[g] == QLatin1Char('-') || t_[g].isDigit())) {
            ++g;
            while (g < t_.size() && t_[g].isDigit()) ++g;
            numero = t_.mid(i_, g - i_).toInt(&hayNumero);
            i_ = g;
        }
        if (i_ < t_.size() && t_[i_] == QLatin1Char(' ')) ++i_;  // the blank that ends the word
        vaciarBytes();
        Grupo& gr = pila_.back();
        const bool primera = gr.primera;
        gr.primera = false;
        // For example, "{\fonttbl...}" is omitted, but a \info that is not the first word in its
        // group does not omit anything.
        if (primera && esDestinoOmitido(palabra)) {
            gr.omitido = true;
            return;
        }
        if (palabra == QLatin1String("par") || palabra == QLatin1String("line") || palabra == QLatin1String("sect") ||
            palabra == QLatin1String("page") || palabra == QLatin1String("row"))
            salto(QLatin1Char('\n'));
        else if (palabra == QLatin1String("tab") || palabra == QLatin1String("cell")) salto(QLatin1Char('\t'));
        else if (palabra == QLatin1String("ansicpg") && hayNumero) pagina_ = QStringLiteral("windows-%1").arg(numero);
        else if (palabra == QLatin1String("uc") && hayNumero) gr.uc = std::max(0, numero);
        else if (palabra == QLatin1String("u") && hayNumero) {
            saltar_ = 0;
            texto(QChar(char16_t(numero < 0 ? numero + 65536 : numero)));
            saltar_ = gr.uc;
        } else if (palabra == QLatin1String("emdash")) texto(QChar(0x2014));
        else if (palabra == QLatin1String("endash")) texto(QChar(0x2013));
        else if (palabra == QLatin1String("bullet")) texto(QChar(0x2022));
        else if (palabra == QLatin1String("lquote")) texto(QChar(0x2018));
        else if (palabra == QLatin1String("rquote")) texto(QChar(0x2019));
        else if (palabra == QLatin1String("ldblquote")) texto(QChar(0x201C));
        else if (palabra == QLatin1String("rdblquote")) texto(QChar(0x201D));
    }

    // The reader keeps only a reference, so the text must outlive it. TextoDeRtf keeps it alive
    // for the length of the call.
    const QString& t_;
    int i_ = 0;
    std::vector<Grupo> pila_;
    QString out_;
    QByteArray bytes_;
    QString pagina_ = QStringLiteral("windows-1252");
    int saltar_ = 0;
    bool nuevaLinea_ = false;
};

}  // namespace

QString TextoDeRtf(const QString& rtf) { return LectorRtf(rtf).leer(); }

}  // namespace kv::rep
