/*
 * Runs a report definition over streamed rows and hands the resulting bands to an output.
 * Generador reads rows through DatosReporte into a two-slot array and compares the group columns
 * of the previous and current row to find which groups close and which open. It then emits
 * footers, headers and detail bands in that order, while summaries accumulate on each row and
 * reset when their level closes. Formulas are prepared before the data is planned, because
 * planning takes the formula table and the summary elements. Each subreport runs as a nested
 * Generador whose bands are gathered in pendientes_ and emitted right after the band that holds
 * it.
 */
#include "motor.h"

#include "datos.h"
#include "outside/db/conexion.h"
#include "outside/vb/errconv.h"
#include "texto_rtf.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <algorithm>
#include <map>
#include <set>

namespace kv::rep {

// Roll paper keeps its width as the amount by which papel exceeds kPapelRollo. Other paper takes
// its size in mm from the QPageSize id, with width and height swapped when landscape.
QSizeF InfoReporte::tamanoPagina() const {
    // A page of roll paper is as long as its content, up to what a PDF page
    // can hold (200 inches).
    if (rollo()) return QSizeF(papel - kPapelRollo, 5080);
    QSizeF s = QPageSize(QPageSize::PageSizeId(papel)).size(QPageSize::Millimeter);
    return horizontal ? s.transposed() : s;
}

namespace {

// The source name given to every VbError thrown here.
const QString kOrigen = QStringLiteral("ClsReporte");

// The height (mm) that a text needs in its box, laid out as the pages draw
// it: wrapped at the box's width when multi-line, else one line. Without a
// graphical application there are no fonts to measure: the box's own height.
// Measured at a PDF's resolution and a little narrower than the box, so that
// a device whose glyphs come out a little wider never wraps the text into
// more lines than the height allows.
double AltoNecesario(const Item& it) {
    // qobject_cast gives null when only a QCoreApplication exists, as in a console run, so there
    // is nothing to measure. An empty text needs no more than its box.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || it.texto.isEmpty()) return it.r.height();
    // 600 dpi expressed per mm is about 23.62 px/mm. kHolgura narrows the measured width by 3%.
    constexpr double kPxPorMm = 600 / 25.4, kHolgura = 0.97;
    // The 1x1 image is only a paint device that carries the resolution: 23.62 px/mm × 1000 ≈ 23622
    // dots per meter.
    QImage lienzo(1, 1, QImage::Format_RGB32);
    lienzo.setDotsPerMeterX(int(kPxPorMm * 1000));
    lienzo.setDotsPerMeterY(int(kPxPorMm * 1000));
    QFont f(it.fuente);
    // The point size is kept at 0.5 or above, so a zero or negative tam still gives a usable font.
    f.setPointSizeF(std::max(0.5, double(it.tam)));
    f.setBold(it.tiene(Item::Negrita));
    f.setItalic(it.tiene(Item::Cursiva));
    const QFontMetricsF m(f, &lienzo);
    const int flags = it.alineacion | (it.tiene(Item::Multilinea) ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine));
    // A height of 1e6 px leaves the layout practically unbounded, so the rectangle holds every
    // wrapped line. For example, a 50 mm box is measured as 50 × 23.62 × 0.97 ≈ 1146 px wide.
    const QRectF r = m.boundingRect(QRectF(0, 0, it.r.width() * kPxPorMm * kHolgura, 1e6), flags, it.texto);
    // Converts back to mm and adds 0.3 mm. A result of 236.2 px gives 10 + 0.3 = 10.3 mm, and the
    // result is never below the box's own height.
    return std::max(it.r.height(), r.height() / kPxPorMm + 0.3);
}

// The running totals of one summary within its current group. correr resets them by assigning a
// default Acumulador.
struct Acumulador {
    Moneda suma;
    int64_t cuenta = 0;
    Valor min, max;
};

// One summary element and its level. Level 0 is report-wide and never resets, because groups close
// only from level 1 up.
struct Resumen {
    const Elemento* e = nullptr;
    int nivel = 0;
    Acumulador acc;
    ColumnasResumen col;  // the columns of a row grouped by SQL
};

// The Contexto that formulas are evaluated against: campo reads the current row (fila_) and
// formula evaluates named formulas with a guard against cycles.
class Generador : public Contexto {
public:
    // cx_ is the request's connection when it has one, else objConexion(). datos_ is declared
    // after cx_, so it is built with cx_ already bound.
    Generador(const Definicion& d, const Pedido& p, SalidaBandas& s, bool esSub, double dx)
        : d_(d),
          p_(p),
          out_(s),
          cx_(p.conexion ? *p.conexion : objConexion()),
          esSub_(esSub),
          dx_(dx),
          datos_(d, p, cx_, esSub) {}

    void correr(Diagnostico* diag);

    Valor campo(const Nodo& ref) const override {
        // A field that DatosReporte did not read is an error even when there is no row. A missing
        // or empty row yields null.
        auto it = datos_.columnas().constFind(ref.clave());
        if (it == datos_.columnas().constEnd())
            throw VbError(kErrFormulaReporte,
                          QStringLiteral("El campo {%1} no se leyó en los datos del reporte").arg(ref.clave()),
                          kOrigen);
        if (!fila_ || fila_->vacia) return Valor();
        return fila_->v[*it];
    }
    Valor formula(const QString& nombre, int /*pos*/) const override {
        auto it = formulas_.constFind(nombre);
        if (it == formulas_.constEnd())
            throw VbError(kErrFormulaReporte,
                          QStringLiteral("Fórmula desconocida {@%1} en el reporte %2").arg(nombre, NombreReporte(d_)),
                          kOrigen);
        // Rejects a name that is already being evaluated, and also any chain nested deeper than 64
        // formulas.
        if (evaluando_.contains(nombre) || evaluando_.size() > 64)
            throw VbError(kErrFormulaReporte, QStringLiteral("La fórmula {@%1} se refiere a sí misma").arg(nombre),
                          kOrigen);
        evaluando_.insert(nombre);
        // Salir removes the name when evaluation ends, including by exception, so a thrown error
        // does not leave the formula marked as in use.
        struct Salir {
            QSet<QString>& s;
            QString n;
            ~Salir() { s.remove(n); }
        } salir{evaluando_, nombre};
        return Evaluar(**it, *this);
    }
    bool enEncabezadoRepetido() const override { return repetido_; }

private:
    // Request assignments override the definition's formulas only in the main report or in a
    // subreport named in p_.subreportes. Names the definition lacks are skipped, and text that
    // Analizar rejects becomes an empty node.
    void prepararFormulas() {
        for (auto it = d_.formulas.begin(); it != d_.formulas.end(); ++it) formulas_[it.key()] = it->expr;
        bool recibe = !esSub_;
        if (esSub_)
            for (const QString& s : p_.subreportes)
                if (s.trimmed().compare(d_.nombre, Qt::CaseInsensitive) == 0) recibe = true;
        if (!recibe) return;
        for (const QString& f : p_.formulas) {
            if (f.trimmed().isEmpty()) continue;
            Asignacion a = LeerAsignacion(f);
            if (!a.valida) continue;
            QString k = a.nombre.toUpper();
            if (!formulas_.contains(k)) continue;  // unknown names are ignored
            NodoPtr n = Analizar(a.texto, QStringLiteral("la fórmula '%1' pasada al reporte").arg(a.nombre));
            formulas_[k] = n ? n : std::make_shared<Nodo>();
        }
        QStringList nombres = formulas_.keys();
        // Sorting makes the problem that RevisarFormulas reports first independent of hash order.
        nombres.sort();
        if (auto f = RevisarFormulas(nombres, [this](const QString& k) { return formulas_.value(k).get(); }))
            throw VbError(kErrFormulaReporte,
                          QStringLiteral("Error en el reporte %1: %2").arg(NombreReporte(d_), f->que), kOrigen);
    }

    // An element's own grupo wins. Otherwise a group header or footer gives its section's group,
    // and anything else is level 0, the whole report.
    int nivelDe(const Seccion& s, const Elemento& e) const {
        if (e.grupo >= 0) return e.grupo;
        if (s.tipo == TipoSeccion::EncabezadoGrupo || s.tipo == TipoSeccion::PieGrupo) return s.grupo;
        return 0;
    }

    Banda construir(const Seccion& s);
    const std::vector<NodoPtr>& condicionesDe(const Definicion& sub);
    void emitir(TipoSeccion t, int grupo);
    Banda repeticion(int grupo);
    void abrirGrupos(int desde, int hasta);
    void cerrarGrupos(int desde, int hasta);
    void subreporte(const Elemento& e);
    void acumular();
    Valor resultado(const Resumen& r) const;

    const Definicion& d_;
    const Pedido& p_;
    SalidaBandas& out_;
    ClsConexion& cx_;
    bool esSub_;
    double dx_;
    QHash<QString, NodoPtr> formulas_;
    // Mutable because formula() is const and still has to track the chain being evaluated.
    mutable QSet<QString> evaluando_;
    DatosReporte datos_;
    std::vector<Resumen> resumenes_;
    // Maps an element's address to its index in resumenes_. The addresses stay fixed because d_ is
    // const for the whole run.
    QHash<const Elemento*, int> idxResumen_;
    // The row that formulas read. It points at the previous row while groups close, at a candidate
    // row inside acepta, and at an empty row when there is none.
    const Fila* fila_ = nullptr;
    // Image file bytes, keyed by the element's text, so each file is read once per run.
    QHash<QString, QByteArray> imagenes_;
    // Fixed when the generator is built, so every print date and time element in the run agrees.
    QDateTime ahora_ = QDateTime::currentDateTime();
    std::vector<Banda> pendientes_;  // subreport bands of the band being emitted
    std::map<const Definicion*, std::vector<NodoPtr>> condicionesSub_;
    std::vector<bool> repite_;  // by level: some header of the group is repeated
    bool repetido_ = false;     // building the repeated copy of a group header
};

// The parts of the request's selection that a subreport named in the
// request takes: those on its own data.
const std::vector<NodoPtr>& Generador::condicionesDe(const Definicion& sub) {
    // Cached per subreport definition. Only the main report hands parts of its selection to a
    // named subreport: the selection is split into its AND parts, and the parts that
    // CondicionEnDatos accepts are kept. Every other case caches an empty list.
    auto it = condicionesSub_.find(&sub);
    if (it != condicionesSub_.end()) return it->second;
    std::vector<NodoPtr> propias;
    bool nombrado = false;
    for (const QString& s : p_.subreportes)
        nombrado = nombrado || s.trimmed().compare(sub.nombre, Qt::CaseInsensitive) == 0;
    if (nombrado && !esSub_) {
        std::vector<NodoPtr> partes;
        Conjunciones(Analizar(p_.seleccion, QStringLiteral("la fórmula de selección")), partes);
        for (const NodoPtr& n : partes)
            if (CondicionEnDatos(sub, *n)) propias.push_back(n);
    }
    return condicionesSub_.emplace(&sub, std::move(propias)).first->second;
}

// Gives the summary's value so far within its group, according to the element's type.
Valor Generador::resultado(const Resumen& r) const {
    switch (r.e->tipo) {
    case TipoElemento::Suma: return Valor::numero(r.acc.suma);
    case TipoElemento::Cuenta: return Valor::numero(Moneda::fromInt(r.acc.cuenta));
    case TipoElemento::Promedio:
        if (r.acc.cuenta == 0) return Valor();
        // Dividing the raw sum by the count keeps the scale: sums of 10 and 5 over a count of 2
        // give 7.5. A zero count gives null rather than a division by zero.
        return Valor::numero(Moneda::fromRaw(r.acc.suma.raw() / r.acc.cuenta));
    case TipoElemento::Minimo: return r.acc.min;
    case TipoElemento::Maximo: return r.acc.max;
    default: return Valor();
    }
}

// Called once per accepted row, before the detail band, so that band's totals include the row.
void Generador::acumular() {
    for (Resumen& r : resumenes_) {
        Acumulador& a = r.acc;
        // An empty min or max counts as less or greater than anything, so the first non-null value
        // sets both. Values that Comparar cannot order leave min and max unchanged.
        auto minmax = [&](const Valor& v) {
            if (v.esNulo()) return;
            auto c1 = a.min.esNulo() ? std::optional<int>(-1) : Comparar(v, a.min);
            if (c1 && *c1 < 0) a.min = v;
            auto c2 = a.max.esNulo() ? std::optional<int>(1) : Comparar(v, a.max);
            if (c2 && *c2 > 0) a.max = v;
        };
        // When SQL has grouped the rows, each row already holds partial aggregates. Sums and
        // counts add up and minima and maxima merge, and a column index of -1 means that aggregate
        // was not read.
        if (datos_.agrupado()) {
            if (r.col.suma >= 0) a.suma += fila_->v[r.col.suma].num;
            // The count arrives as a Moneda, so its raw value divided by kScale gives the whole
            // count.
            if (r.col.cuenta >= 0) a.cuenta += fila_->v[r.col.cuenta].num.raw() / Moneda::kScale;
            if (r.col.min >= 0) minmax(fila_->v[r.col.min]);
            if (r.col.max >= 0) minmax(fila_->v[r.col.max]);
            continue;
        }
        // Without an expression, every row is counted.
        if (!r.e->expr) {
            ++a.cuenta;
            continue;
        }
        Valor v = Evaluar(*r.e->expr, *this);
        // Null values are neither counted nor summed, so an average covers only the non-null
        // values.
        if (v.esNulo()) continue;
        ++a.cuenta;
        if (r.e->tipo == TipoElemento::Suma || r.e->tipo == TipoElemento::Promedio) {
            if (v.tipo != Valor::Numero)
                throw VbError(
                    kErrFormulaReporte,
                    QStringLiteral("Error en el reporte %1, línea %2: la suma es de un valor que no es un número")
                        .arg(NombreReporte(d_))
                        .arg(r.e->linea),
                    kOrigen);
            a.suma += v.num;
        }
        if (r.e->tipo == TipoElemento::Minimo || r.e->tipo == TipoElemento::Maximo) minmax(v);
    }
}

// Builds a band from a section at the current row. Items are shifted by dx_ so that a subreport's
// contents sit at its element's x, and subreports run here while their bands wait in pendientes_.
Banda Generador::construir(const Seccion& s) {
    Banda b;
    b.tipo = s.tipo;
    b.grupo = s.grupo;
    b.alto = s.alto;
    b.nuevaPaginaDespues = s.nuevaPaginaDespues;
    b.conAnterior = s.mantenerConAnterior;
    b.items.reserve(s.elementos.size());
    for (const Elemento& e : s.elementos) {
        if (e.suprimir && EsVerdadero(Evaluar(*e.suprimir, *this))) continue;
        if (e.tipo == TipoElemento::Subreporte) {
            if (!repetido_) subreporte(e);  // a repeated header leaves its subreports out
            continue;
        }
        Item it;
        it.r = e.r.translated(dx_, 0);
        it.fuente = e.estilo.fuente;
        it.tam = float(e.estilo.tam);
        it.grosor = float(e.estilo.grosor);
        it.color = e.estilo.color.rgba();
        // A fondo of 0 (alpha 0) means no background.
        it.fondo = e.estilo.fondo.isValid() ? e.estilo.fondo.rgba() : 0;
        it.alineacion = e.estilo.alineacion;
        it.marcas = (e.estilo.negrita ? Item::Negrita : 0) | (e.estilo.cursiva ? Item::Cursiva : 0) |
                    (e.estilo.subrayado ? Item::Subrayado : 0) | (e.estilo.multilinea ? Item::Multilinea : 0) |
                    (e.estilo.borde ? Item::Borde : 0);
        // Besides the shown text, numbers and dates keep their value and mask for spreadsheets. A
        // date's value is its Julian day.
        auto poner = [&](const Valor& v) {
            it.texto = v.mostrar(e.estilo.formato);
            if (v.tipo == Valor::Numero) {
                it.marcas |= Item::EsNumero;
                it.numero = v.num.toDouble();
                it.formato = v.mascaraUsada(e.estilo.formato);
            } else if (v.tipo == Valor::Fecha) {
                it.marcas |= Item::EsFecha;
                it.numero = double(v.fecha.toJulianDay());
                it.formato = e.estilo.formato;
            }
        };
        switch (e.tipo) {
        case TipoElemento::Texto: it.texto = e.texto; break;
        case TipoElemento::Campo: {
            Valor v = Evaluar(*e.expr, *this);
            // A field that holds RTF prints as its plain text.
            if (v.tipo == Valor::Texto && EsTextoRtf(v.txt)) v = Valor::texto(TextoDeRtf(v.txt));
            poner(v);
            break;
        }
        // Any special name other than PAGINA, FECHAIMPRESION and HORAIMPRESION prints the report's
        // title.
        case TipoElemento::Especial:
            if (e.texto == QLatin1String("PAGINA")) {
                it.marcas |= Item::NumeroPagina;
                it.texto = QStringLiteral("1");
            } else if (e.texto == QLatin1String("FECHAIMPRESION")) poner(Valor::deFecha(ahora_.date()));
            else if (e.texto == QLatin1String("HORAIMPRESION")) it.texto = ahora_.toString(QStringLiteral("HH:mm"));
            else it.texto = d_.titulo;
            break;
        case TipoElemento::Suma:
        case TipoElemento::Cuenta:
        case TipoElemento::Promedio:
        case TipoElemento::Minimo:
        case TipoElemento::Maximo: poner(resultado(resumenes_[idxResumen_.value(&e)])); break;
        case TipoElemento::Linea: it.clase = Item::Linea; break;
        case TipoElemento::Caja: it.clase = Item::Caja; break;
        case TipoElemento::Imagen: {
            it.clase = Item::Imagen;
            // A picture from the data takes the raw bytes of the field's column. With no row, an
            // empty row or no such column, the picture stays empty.
            if (e.expr) {
                auto c = datos_.columnas().constFind(e.expr->clave());
                if (fila_ && !fila_->vacia && c != datos_.columnas().constEnd())
                    it.imagen = fila_->crudo[*c].toByteArray();
            } else {
                auto f = imagenes_.constFind(e.texto);
                if (f == imagenes_.constEnd()) {
                    // A relative path is resolved against the definition's folder.
                    QString ruta = QFileInfo(e.texto).isAbsolute() ? e.texto : d_.carpeta + QLatin1Char('/') + e.texto;
                    QFile a(ruta);
                    if (!a.open(QIODevice::ReadOnly))
                        throw VbError(kErrArchivoReporte,
                                      QStringLiteral("Error en el reporte %1, línea %2: no se puede abrir la imagen %3")
                                          .arg(NombreReporte(d_))
                                          .arg(e.linea)
                                          .arg(ruta),
                                      kOrigen);
                    f = imagenes_.insert(e.texto, a.readAll());
                }
                it.imagen = *f;
            }
            // An empty picture drops the item entirely.
            if (it.imagen.isEmpty()) continue;
            break;
        }
        case TipoElemento::Subreporte: break;
        }
        // The item's height becomes the height its text needs, and the band grows to the item's
        // bottom. An item at y 2 needing 12.3 mm ends at 14.3 mm, so a band 10 mm high grows to
        // 14.3 mm.
        if (e.estilo.crece && it.clase == Item::Texto) {
            it.r.setHeight(AltoNecesario(it));
            b.alto = std::max(b.alto, it.r.bottom());
        }
        b.items.push_back(std::move(it));
    }
    return b;
}

// Emits every unsuppressed section of the given type and group, in definition order.
void Generador::emitir(TipoSeccion t, int grupo) {
    for (const Seccion& s : d_.secciones) {
        if (s.tipo != t || s.grupo != grupo) continue;
        if (s.suprimir && EsVerdadero(Evaluar(*s.suprimir, *this))) continue;
        // Cleared before building and swapped out afterwards, so each band carries only its own
        // subreports' bands.
        pendientes_.clear();
        Banda b = construir(s);
        std::vector<Banda> subs;
        subs.swap(pendientes_);
        // A band of zero height is not printed, but the bands of its subreports still are.
        if (b.alto > 0) out_.banda(b);
        for (const Banda& x : subs) out_.banda(x);
    }
}

// The copy of a group's headers marked to repeat, as it heads a page that
// continues the group: built on the group's first row, with
// InRepeatedGroupHeader true (alto 0: nothing to repeat).
Banda Generador::repeticion(int grupo) {
    Banda r;
    r.tipo = TipoSeccion::EncabezadoGrupo;
    r.grupo = grupo;
    // repite_ has G+1 entries indexed by level. Without a repeated header the result is an empty
    // band of height 0.
    if (grupo >= int(repite_.size()) || !repite_[grupo]) return r;
    // While repetido_ is set, construir skips subreports and enEncabezadoRepetido reports true.
    // Fin clears it on any exit, including a throw.
    repetido_ = true;
    struct Fin {
        bool& b;
        ~Fin() { b = false; }
    } fin{repetido_};
    for (const Seccion& s : d_.secciones) {
        if (s.tipo != TipoSeccion::EncabezadoGrupo || s.grupo != grupo || !s.repetir) continue;
        if (s.suprimir && EsVerdadero(Evaluar(*s.suprimir, *this))) continue;
        Banda b = construir(s);
        for (Item& it : b.items) {
            // Stacks the sections: each item moves down by the height gathered so far.
            it.r.translate(0, r.alto);
            r.items.push_back(std::move(it));
        }
        r.alto += s.alto;
    }
    return r;
}

// Groups desde..hasta start on the current row: their headers, then each
// opens with what it repeats.
void Generador::abrirGrupos(int desde, int hasta) {
    // Opens groups from the outermost to the innermost.
    for (int g = desde; g <= hasta; ++g) {
        emitir(TipoSeccion::EncabezadoGrupo, g);
        out_.abrirGrupo(g, repeticion(g));
    }
}

// Groups hasta..desde (innermost first) end on the current row: their footers.
void Generador::cerrarGrupos(int desde, int hasta) {
    for (int g = hasta; g >= desde; --g) {
        emitir(TipoSeccion::PieGrupo, g);
        out_.cerrarGrupo(g);
    }
}

// A subreport's bands follow the band that holds it.
class SalidaSub : public SalidaBandas {
public:
    // Collects a subreport's bands into a vector. The page calls and the group calls are left out,
    // so the subreport's own groups never reach the page output.
    explicit SalidaSub(std::vector<Banda>& destino) : destino_(destino) {}
    void inicio(const InfoReporte&) override {}
    void banda(const Banda& b) override { destino_.push_back(b); }
    void fin() override {}

private:
    std::vector<Banda>& destino_;
};

// An unknown subreport name prints nothing. The nested request passes on the formulas and the
// subreport names and shares the connection.
void Generador::subreporte(const Elemento& e) {
    auto it = d_.subreportes.find(e.texto.toUpper());
    if (it == d_.subreportes.end()) return;
    Pedido p;
    p.formulas = p_.formulas;
    p.subreportes = p_.subreportes;
    p.conexion = &cx_;
    QStringList cond;
    // Each link compares the subreport's field with the main value, evaluated at the current row.
    // A null value becomes IsNull on that field.
    for (const auto& [sub, principal] : e.enlaces) {
        Valor v = Evaluar(*principal, *this);
        cond << (v.esNulo() ? QStringLiteral("IsNull({%1})").arg(sub->clave())
                            : QStringLiteral("{%1} = %2").arg(sub->clave(), LiteralFormula(v)));
    }
    p.seleccion = cond.join(QStringLiteral(" AND "));
    p.condiciones = condicionesDe(*it->second);
    std::vector<Banda> bandas;
    SalidaSub s(bandas);
    // The offset adds the element's x to this generator's own dx_, so offsets add up through
    // nested subreports.
    Generador g(*it->second, p, s, true, dx_ + e.r.x());
    g.correr(nullptr);
    // emitir sends these bands out right after the band that holds the subreport.
    for (Banda& b : bandas) pendientes_.push_back(std::move(b));
}

void Generador::correr(Diagnostico* diag) {
    prepararFormulas();
    // Summaries.
    std::vector<const Elemento*> elementos;
    // Registers summaries in definition order. elementos keeps the same order, so index i in
    // resumenes_ matches datos_.columnasResumen(i).
    for (const Seccion& s : d_.secciones)
        for (const Elemento& e : s.elementos)
            if (EsResumen(e.tipo)) {
                Resumen r;
                r.e = &e;
                r.nivel = nivelDe(s, e);
                idxResumen_[&e] = int(resumenes_.size());
                resumenes_.push_back(r);
                elementos.push_back(&e);
            }
    datos_.planear(formulas_, elementos, *this);
    for (size_t i = 0; i < resumenes_.size(); ++i) resumenes_[i].col = datos_.columnasResumen(i);
    if (diag) {
        diag->sql = datos_.sql();
        diag->agrupadoEnSql = datos_.agrupado();
        diag->filas = 0;
    }
    datos_.abrir();

    const int G = int(d_.grupos.size());
    repite_.assign(G + 1, false);
    for (const Seccion& s : d_.secciones)
        if (s.tipo == TipoSeccion::EncabezadoGrupo && s.repetir && s.grupo <= G) repite_[s.grupo] = true;
    std::vector<int> colGrupo;
    // The column index of each group's field. A missing key gives 0.
    for (const Orden& g : d_.grupos) colGrupo.push_back(datos_.columnas().value(g.campo->clave()));
    // Two row slots: actual holds the current row and the other slot holds the previous one, which
    // group breaks are compared against and footers are evaluated on.
    Fila filas[2];
    int actual = 0;
    bool hayPrevia = false;
    // The conditions left to the engine, on a row read.
    auto acepta = [&](const Fila& f) {
        const Fila* antes = fila_;
        fila_ = &f;
        bool pasa = true;
        for (const NodoPtr& n : datos_.residuo())
            if (!EsVerdadero(Evaluar(*n, *this))) {
                pasa = false;
                break;
            }
        fila_ = antes;
        return pasa;
    };
    auto siguiente = [&](Fila& f) -> bool { return datos_.siguiente(f, acepta); };

    Fila vacia;
    // The first row is read before the page header and footer are built, so they are evaluated on
    // it. With no rows, they see an empty row.
    bool hay = siguiente(filas[actual]);
    fila_ = hay ? &filas[actual] : &vacia;
    // Page header and footer: evaluated once, on the first row.
    InfoReporte info;
    info.titulo = d_.titulo;
    info.papel = d_.papel;
    info.horizontal = d_.horizontal;
    info.margenes = d_.margenes;
    info.fechaImpresion = ahora_;
    std::set<double> xs;
    for (const Seccion& s : d_.secciones)
        for (const Elemento& e : s.elementos)
            if (e.tipo != TipoElemento::Linea && e.tipo != TipoElemento::Caja && e.tipo != TipoElemento::Subreporte)
                xs.insert(std::round(e.r.x() * 2) / 2);
    info.columnas.assign(xs.begin(), xs.end());
    // A subreport has no page header or footer of its own.
    if (!esSub_) {
        // Stacks every unsuppressed section of the type. tipo is set only when one exists, and
        // height 0 means none.
        auto pagina = [&](TipoSeccion t, Banda& destino) {
            for (const Seccion& s : d_.secciones) {
                if (s.tipo != t) continue;
                if (s.suprimir && EsVerdadero(Evaluar(*s.suprimir, *this))) continue;
                Banda b = construir(s);
                for (Item& it : b.items) {
                    it.r.translate(0, destino.alto);
                    destino.items.push_back(std::move(it));
                }
                destino.alto += s.alto;
                destino.tipo = t;
            }
        };
        pagina(TipoSeccion::EncabezadoPagina, info.encabezadoPagina);
        pagina(TipoSeccion::PiePagina, info.piePagina);
    }
    out_.inicio(info);
    emitir(TipoSeccion::EncabezadoReporte, 0);
    long n = 0;
    while (hay) {
        Fila& f = filas[actual];
        // desdeNivel is the first group level whose value changed. The first row opens all groups
        // from level 1, and G+1 means no group changed.
        int desdeNivel = 1;
        if (hayPrevia) {
            const Fila& prev = filas[1 - actual];
            desdeNivel = G + 1;
            for (int g = 0; g < G; ++g) {
                auto c = Comparar(prev.v[colGrupo[g]], f.v[colGrupo[g]]);
                // Values that Comparar cannot order count as equal only when both are null.
                bool igual = c ? *c == 0 : (prev.v[colGrupo[g]].esNulo() && f.v[colGrupo[g]].esNulo());
                if (!igual) {
                    desdeNivel = g + 1;
                    break;
                }
            }
            // Footers are evaluated on the previous row, and summaries reset only after those
            // footers print. With G=2, an unchanged group 1 and a changed group 2, only group 2
            // closes, resets its summaries and reopens.
            fila_ = &prev;
            cerrarGrupos(desdeNivel, G);
            for (Resumen& r : resumenes_)
                if (r.nivel >= desdeNivel) r.acc = Acumulador();
        }
        fila_ = &f;
        abrirGrupos(desdeNivel, G);
        acumular();
        // A row grouped by SQL is an aggregate, so it prints no detail band.
        if (!datos_.agrupado()) emitir(TipoSeccion::Detalle, 0);
        ++n;
        hayPrevia = true;
        actual = 1 - actual;
        hay = siguiente(filas[actual]);
        // When there is no next row, the slot flips back so actual again points at the last row
        // read.
        if (!hay) actual = 1 - actual;
    }
    if (hayPrevia) {
        fila_ = &filas[actual];
        cerrarGrupos(1, G);
    } else {
        fila_ = &vacia;
    }
    // A run without rows says so: the definition's "no data" section, when
    // it has one, stands in place of the report footer's empty totals.
    const bool sinDatos = !hayPrevia && std::any_of(d_.secciones.begin(), d_.secciones.end(),
                                                    [](const Seccion& s) { return s.tipo == TipoSeccion::SinDatos; });
    // Without rows, a "no data" section, when the definition has one, replaces the report footer.
    emitir(sinDatos ? TipoSeccion::SinDatos : TipoSeccion::PieReporte, 0);
    out_.fin();
    if (diag) diag->filas = n;
}

}  // namespace

// Requested subreport names are trimmed and looked up in upper case, and blank names are ignored.
void GenerarReporte(const Definicion& def, const Pedido& pedido, SalidaBandas& salida, Diagnostico* diag) {
    for (const QString& s : pedido.subreportes)
        if (!s.trimmed().isEmpty() && !def.subreportes.count(s.trimmed().toUpper()))
            throw VbError(
                kErrDefinicionReporte,
                QStringLiteral("El reporte %1 no tiene el subreporte '%2'").arg(NombreReporte(def), s.trimmed()),
                kOrigen);
    // Memory that runs out midway is the usual error, told once the run's
    // rows and bands are gone.
    MemoriaComoError([&] {
        Generador g(def, pedido, salida, false, 0);
        g.correr(diag);
    });
}

}  // namespace kv::rep
