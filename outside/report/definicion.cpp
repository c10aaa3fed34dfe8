/*
 * Parses the line-based report definition text into a Definicion tree. LectorDefinicion reads line
 * by line and joins continuation lines. A bracketed header switches the current block through
 * bloque, "Clave = valor" lines go to propiedad, and inside a section a line starting with an
 * element type goes to elemento. Its state is the definition being filled (actual_, a subreport
 * between [Subreporte] and [FinSubreporte]), that definition's parent, the block and the section
 * index. Each subreport is checked by validar when it closes and the main report at the end, and
 * every error carries the file name and line.
 */
#include "definicion.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <functional>

namespace kv::rep {

namespace {

// Holds the whole parsing state for one text; AnalizarDefinicion creates a new reader for each
// call.
class LectorDefinicion {
public:
    LectorDefinicion(const QString& texto, const QString& archivo) : archivo_(archivo) {
        // nombreArchivo_ is the name shown in errors, while the full path stays in archivo_ for
        // the definition.
        nombreArchivo_ = archivo.isEmpty() ? QStringLiteral("(definición)") : QFileInfo(archivo).fileName();
        // Split at \n only; text read by LeerDefinicion has no \r left.
        lineas_ = texto.split(QLatin1Char('\n'));
    }

    std::shared_ptr<Definicion> leer() {
        auto raiz = std::make_shared<Definicion>();
        raiz->archivo = archivo_;
        // carpeta is the file's absolute folder, and it is empty for text parsed without a file.
        raiz->carpeta = archivo_.isEmpty() ? QString() : QFileInfo(archivo_).absolutePath();
        actual_ = raiz;
        // n_ is a member so that the continuation loop can advance it; linea_ keeps the first
        // physical line of a joined line for error messages.
        for (n_ = 0; n_ < lineas_.size(); ++n_) {
            QString l = lineas_[n_];
            linea_ = n_ + 1;
            // Continuation lines: a line ending in " \" goes on in the next one.
            while (l.trimmed().endsWith(QLatin1String(" \\")) && n_ + 1 < lineas_.size()) {
                l = l.trimmed();
                l.chop(1);
                l += QLatin1Char(' ') + lineas_[++n_].trimmed();
            }
            QString t = l.trimmed();
            // Blank lines and lines starting with # or ; are comments.
            if (t.isEmpty() || t.startsWith(QLatin1Char('#')) || t.startsWith(QLatin1Char(';'))) continue;
            // A header must close on the same line; its inner text, trimmed, goes to bloque.
            if (t.startsWith(QLatin1Char('['))) {
                if (!t.endsWith(QLatin1Char(']'))) error(QStringLiteral("falta ']' en el nombre del bloque"));
                bloque(t.mid(1, t.size() - 2).trimmed());
                continue;
            }
            if (bloque_.isEmpty())
                error(QStringLiteral("línea fuera de un bloque (se esperaba [Reporte], [Datos], ...)"));
            // Only inside a section can a line be an element, recognized by its first
            // space-separated word, e.g. "Campo 10 0 40 5 | {A.X}"; anywhere else every line is a
            // property.
            if (seccion_ >= 0) {
                QString primera = t.section(QLatin1Char(' '), 0, 0);
                if (tipoElemento(primera)) {
                    elemento(t);
                    continue;
                }
            }
            // The key ends at the first '=', so a value may contain '='; a line with no '=', or
            // one starting with '=', raises.
            int igual = t.indexOf(QLatin1Char('='));
            if (igual <= 0) error(QStringLiteral("se esperaba 'Clave = valor' o un elemento"));
            propiedad(t.left(igual).trimmed(), t.mid(igual + 1).trimmed());
        }
        // Reaching the end inside a subreport raises. The main report is validated last, so its
        // Subreporte elements may come before the blocks they name.
        if (actual_ != raiz) error(QStringLiteral("falta [FinSubreporte] del subreporte %1").arg(actual_->nombre));
        validar(*raiz);
        return raiz;
    }

private:
    // Never returns: every check in the reader relies on it to stop the parse.
    [[noreturn]] void error(const QString& que) const {
        throw VbError(kErrDefinicionReporte,
                      QStringLiteral("Error en el reporte %1, línea %2: %3").arg(nombreArchivo_).arg(linea_).arg(que),
                      QStringLiteral("ClsReporte"));
    }
    QString lugar() const { return QStringLiteral("el reporte %1, línea %2").arg(nombreArchivo_).arg(linea_); }
    // A formula's parse error is raised again with the definition's error number, keeping its
    // message and source; lugar names the file and line for Analizar.
    NodoPtr formula(const QString& t) const {
        try {
            return Analizar(t, lugar());
        } catch (const VbError& e) { throw VbError(kErrDefinicionReporte, e.description(), e.source()); }
    }
    // Accepts only a formula that is one field reference such as {A.X}; empty text or any other
    // expression raises.
    NodoPtr campo(const QString& t) const {
        NodoPtr n = formula(t);
        if (!n || n->clase != Nodo::Campo) error(QStringLiteral("se esperaba un campo {VISTA.CAMPO}: %1").arg(t));
        return n;
    }
    double numero(const QString& t) const {
        bool ok = false;
        double d = t.trimmed().toDouble(&ok);
        if (!ok) error(QStringLiteral("número no válido '%1'").arg(t));
        return d;
    }
    bool siNo(const QString& t) const {
        // Case-insensitive after trimming: Si, Sí, 1 or Verdadero, and No, 0 or Falso; anything
        // else raises.
        QString u = t.trimmed().toUpper();
        if (u == QLatin1String("SI") || u == QLatin1String("SÍ") || u == QLatin1String("1") ||
            u == QLatin1String("VERDADERO"))
            return true;
        if (u == QLatin1String("NO") || u == QLatin1String("0") || u == QLatin1String("FALSO")) return false;
        error(QStringLiteral("se esperaba Si o No: '%1'").arg(t));
    }

    // The first word, upper-cased, picks the block, while resto keeps the case of the rest because
    // subreport names and group numbers are read from it. seccion_ is reset so that element lines
    // only follow a section header.
    void bloque(const QString& nombre) {
        QString u = nombre.toUpper();
        QString palabra = u.section(QLatin1Char(' '), 0, 0);
        QString resto = nombre.section(QLatin1Char(' '), 1).trimmed();
        seccion_ = -1;
        bloque_ = palabra;
        if (palabra == QLatin1String("SUBREPORTE")) {
            if (resto.isEmpty()) error(QStringLiteral("falta el nombre del subreporte"));
            // Only the main report has an empty name, so a non-empty one means a subreport is
            // already open: nesting stops at one level.
            if (actual_->nombre.size()) error(QStringLiteral("un subreporte no puede contener otro"));
            auto sub = std::make_shared<Definicion>();
            sub->nombre = resto;
            sub->archivo = actual_->archivo;
            sub->carpeta = actual_->carpeta;
            // The subreport copies paper and base style as they stand at this header; [Reporte]
            // settings written for the parent after it do not reach it.
            sub->papel = actual_->papel;
            sub->estiloBase = actual_->estiloBase;
            padre_ = actual_;
            // Registered by upper-case name, so a later [Subreporte] with the same name replaces
            // the earlier one. Setting the block to REPORTE lets the subreport's own keys follow
            // directly.
            padre_->subreportes[resto.toUpper()] = sub;
            actual_ = sub;
            bloque_ = QStringLiteral("REPORTE");
            return;
        }
        if (palabra == QLatin1String("FINSUBREPORTE")) {
            if (!padre_) error(QStringLiteral("[FinSubreporte] sin [Subreporte]"));
            // A subreport is validated when it closes, on its own groups, sections and formulas;
            // bloque_ is cleared so the next line must open a block.
            validar(*actual_);
            actual_ = padre_;
            padre_.reset();
            bloque_.clear();
            return;
        }
        // These blocks only set bloque_ and apply to actual_, so a [Datos] inside a subreport
        // fills the subreport.
        if (palabra == QLatin1String("REPORTE") || palabra == QLatin1String("DATOS") ||
            palabra == QLatin1String("FORMULAS"))
            return;
        auto numeroGrupo = [&]() {
            bool ok = false;
            int g = resto.toInt(&ok);
            if (!ok || g < 1) error(QStringLiteral("el bloque [%1] lleva el número del grupo (1, 2, ...)").arg(nombre));
            return g;
        };
        if (palabra == QLatin1String("GRUPO")) {
            int g = numeroGrupo();
            // Groups must come numbered 1, 2, and so on, in order, so a group's index is its
            // number minus one; the new Orden gets its Campo from the lines that follow.
            if (g != int(actual_->grupos.size()) + 1)
                error(
                    QStringLiteral("los grupos van en orden: se esperaba [Grupo %1]").arg(actual_->grupos.size() + 1));
            actual_->grupos.push_back(Orden());
            return;
        }
        static const QMap<QString, TipoSeccion> tipos = {
            {QStringLiteral("ENCABEZADOREPORTE"), TipoSeccion::EncabezadoReporte},
            {QStringLiteral("ENCABEZADOPAGINA"), TipoSeccion::EncabezadoPagina},
            {QStringLiteral("ENCABEZADOGRUPO"), TipoSeccion::EncabezadoGrupo},
            {QStringLiteral("DETALLE"), TipoSeccion::Detalle},
            {QStringLiteral("PIEGRUPO"), TipoSeccion::PieGrupo},
            {QStringLiteral("PIEREPORTE"), TipoSeccion::PieReporte},
            {QStringLiteral("PIEPAGINA"), TipoSeccion::PiePagina},
            {QStringLiteral("SINDATOS"), TipoSeccion::SinDatos}};
        if (!tipos.contains(palabra)) error(QStringLiteral("bloque desconocido [%1]").arg(nombre));
        Seccion s;
        s.tipo = tipos[palabra];
        s.linea = linea_;
        // Group headers and footers need a number; validar checks that the group exists once every
        // group has been read.
        if (s.tipo == TipoSeccion::EncabezadoGrupo || s.tipo == TipoSeccion::PieGrupo) s.grupo = numeroGrupo();
        actual_->secciones.push_back(s);
        // seccion_ is an index rather than a reference, so it still reaches the section after the
        // vector grows.
        seccion_ = int(actual_->secciones.size()) - 1;
        bloque_ = QStringLiteral("SECCION");
    }

    void propiedad(const QString& clave, const QString& valor) {
        // Keys are case-insensitive; values keep their case unless a branch upper-cases them.
        QString k = clave.toUpper();
        Definicion& d = *actual_;
        if (bloque_ == QLatin1String("REPORTE")) {
            if (k == QLatin1String("TITULO")) d.titulo = valor;
            else if (k == QLatin1String("PAPEL")) {
                QString u = valor.toUpper();
                // "Rollo 80": a roll 80 mm wide (40 to 120).
                static const QRegularExpression rollo(QStringLiteral("^ROLLO\\s*(4\\d|[5-9]\\d|1[01]\\d|120)$"));
                // Paper names are compared upper-cased. A roll is stored as kPapelRollo plus its
                // width in mm, so "Rollo 80" and "rollo80" both give kPapelRollo + 80; widths
                // outside 40 to 120 fall to the error.
                if (u == QLatin1String("A4")) d.papel = QPageSize::A4;
                else if (u == QLatin1String("CARTA") || u == QLatin1String("LETTER")) d.papel = QPageSize::Letter;
                else if (u == QLatin1String("OFICIO") || u == QLatin1String("LEGAL")) d.papel = QPageSize::Legal;
                else if (u == QLatin1String("A5")) d.papel = QPageSize::A5;
                else if (rollo.match(u).hasMatch()) d.papel = kPapelRollo + rollo.match(u).captured(1).toInt();
                else error(QStringLiteral("papel desconocido '%1' (A4, A5, Carta, Oficio, Rollo 80)").arg(valor));
            } else if (k == QLatin1String("ORIENTACION")) {
                QString u = valor.toUpper();
                if (u != QLatin1String("VERTICAL") && u != QLatin1String("HORIZONTAL"))
                    error(QStringLiteral("orientación Vertical u Horizontal"));
                d.horizontal = u == QLatin1String("HORIZONTAL");
            } else if (k == QLatin1String("MARGENES")) {
                // Numbers may be separated by blanks, commas or both: "10, 15 10,15" gives four
                // margins, left, top, right and bottom in mm.
                QStringList p = valor.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
                if (p.size() != 4)
                    error(QStringLiteral("Margenes lleva cuatro números: izquierdo, superior, derecho, inferior (mm)"));
                d.margenes = QMarginsF(numero(p[0]), numero(p[1]), numero(p[2]), numero(p[3]));
            } else if (k == QLatin1String("FUENTE")) d.estiloBase.fuente = valor;
            else if (k == QLatin1String("TAMANO") || k == QLatin1String("TAMAÑO")) d.estiloBase.tam = numero(valor);
            else error(QStringLiteral("clave desconocida '%1' en [Reporte]").arg(clave));
            return;
        }
        if (bloque_ == QLatin1String("DATOS")) {
            // View names are checked and stored upper-cased, so "art" becomes ART.
            if (k == QLatin1String("ORIGEN")) d.origen = nombreVista(valor);
            else if (k == QLatin1String("CONSULTA")) d.consulta = valor;
            else if (k == QLatin1String("UNIR") || k == QLatin1String("UNIRIZQUIERDA")) {
                // The lazy first group splits at the first " ON " in any case, e.g. "B on {A.K} =
                // {B.K}" gives view B and the condition; the condition is parsed here, but whether
                // it translates to SQL is only checked when the report runs.
                static const QRegularExpression re(QStringLiteral("^(.+?)\\s+ON\\s+(.+)$"),
                                                   QRegularExpression::CaseInsensitiveOption);
                auto m = re.match(valor);
                if (!m.hasMatch()) error(QStringLiteral("se esperaba 'Unir = VISTA ON {VISTA.CAMPO} = {OTRA.CAMPO}'"));
                Union u;
                u.vista = nombreVista(m.captured(1));
                u.izquierda = k == QLatin1String("UNIRIZQUIERDA");
                u.condicion = formula(m.captured(2));
                u.linea = linea_;
                d.uniones.push_back(u);
            } else if (k == QLatin1String("SELECCION")) d.seleccion = formula(valor);
            else if (k == QLatin1String("ORDEN")) {
                // Entries are split at commas and trimmed before the sign is taken, so "-{A.F},
                // {A.G}" orders A.F descending and then A.G ascending.
                for (QString p : valor.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                    Orden o;
                    p = p.trimmed();
                    if (p.startsWith(QLatin1Char('-'))) {
                        o.descendente = true;
                        p = p.mid(1);
                    } else if (p.startsWith(QLatin1Char('+'))) p = p.mid(1);
                    o.campo = campo(p);
                    d.orden.push_back(o);
                }
            } else error(QStringLiteral("clave desconocida '%1' en [Datos]").arg(clave));
            return;
        }
        // Every line of [Formulas] is "Name = expression". Names are stored upper-cased, so Total
        // and TOTAL are one formula, and the later line replaces the earlier one.
        if (bloque_ == QLatin1String("FORMULAS")) {
            FormulaDef f;
            f.nombre = clave;
            f.texto = valor;
            f.expr = formula(valor);
            f.linea = linea_;
            if (!f.expr) error(QStringLiteral("la fórmula %1 está vacía").arg(clave));
            d.formulas[clave.toUpper()] = f;
            return;
        }
        if (bloque_ == QLatin1String("GRUPO")) {
            // d.grupos.back() exists, because bloque adds it when [Grupo n] opens, and that is the
            // only place that sets GRUPO.
            if (k == QLatin1String("CAMPO")) d.grupos.back().campo = campo(valor);
            else if (k == QLatin1String("DESCENDENTE")) d.grupos.back().descendente = siNo(valor);
            else error(QStringLiteral("clave desconocida '%1' en [Grupo]").arg(clave));
            return;
        }
        if (bloque_ == QLatin1String("SECCION")) {
            // seccion_ is valid here, because it is set together with bloque_ = SECCION.
            Seccion& s = d.secciones[seccion_];
            if (k == QLatin1String("ALTO")) s.alto = numero(valor);
            else if (k == QLatin1String("SUPRIMIR")) s.suprimir = formula(valor);
            else if (k == QLatin1String("NUEVAPAGINADESPUES")) s.nuevaPaginaDespues = siNo(valor);
            else if (k == QLatin1String("MANTENERCONANTERIOR")) s.mantenerConAnterior = siNo(valor);
            else if (k == QLatin1String("REPETIRENCADAPAGINA")) {
                // Allowed only in group headers; in any other section it raises.
                if (s.tipo != TipoSeccion::EncabezadoGrupo)
                    error(QStringLiteral("RepetirEnCadaPagina es de los encabezados de grupo"));
                s.repetir = siNo(valor);
            } else error(QStringLiteral("clave desconocida '%1' en la sección").arg(clave));
            return;
        }
        error(QStringLiteral("clave '%1' fuera de lugar").arg(clave));
    }

    // Plain identifiers only, with no blanks or hyphens, unlike the field names DatosReporte
    // accepts; the result is trimmed and upper-cased.
    QString nombreVista(const QString& v) const {
        static const QRegularExpression re(QStringLiteral("^[A-Za-z_@#][A-Za-z0-9_@#$]*$"));
        QString t = v.trimmed();
        if (!re.match(t).hasMatch()) error(QStringLiteral("nombre de vista no válido '%1'").arg(v));
        return t.toUpper();
    }

    // Case-insensitive, and Formula is another word for Campo. An unknown word returns nullopt, so
    // leer reads the line as a property.
    static std::optional<TipoElemento> tipoElemento(const QString& palabra) {
        static const QMap<QString, TipoElemento> m = {{QStringLiteral("TEXTO"), TipoElemento::Texto},
                                                      {QStringLiteral("CAMPO"), TipoElemento::Campo},
                                                      {QStringLiteral("FORMULA"), TipoElemento::Campo},
                                                      {QStringLiteral("ESPECIAL"), TipoElemento::Especial},
                                                      {QStringLiteral("SUMA"), TipoElemento::Suma},
                                                      {QStringLiteral("CUENTA"), TipoElemento::Cuenta},
                                                      {QStringLiteral("PROMEDIO"), TipoElemento::Promedio},
                                                      {QStringLiteral("MINIMO"), TipoElemento::Minimo},
                                                      {QStringLiteral("MAXIMO"), TipoElemento::Maximo},
                                                      {QStringLiteral("LINEA"), TipoElemento::Linea},
                                                      {QStringLiteral("CAJA"), TipoElemento::Caja},
                                                      {QStringLiteral("IMAGEN"), TipoElemento::Imagen},
                                                      {QStringLiteral("SUBREPORTE"), TipoElemento::Subreporte}};
        auto it = m.find(palabra.toUpper());
        if (it == m.end()) return std::nullopt;
        return *it;
    }

    // Splits at the separators that are outside quotes and braces; the
    // pieces are trimmed and, when vacias is false, empty ones dropped.
    static QStringList dividir(const QString& t, const std::function<bool(QChar)>& separador, const QString& comillas,
                               bool vacias) {
        QStringList r;
        QString cur;
        QChar comilla;
        int llaves = 0;
        auto cortar = [&] {
            if (vacias || !cur.trimmed().isEmpty()) r << cur.trimmed();
            cur.clear();
        };
        // Inside a quote everything is kept, braces and separators included, until the same quote
        // character closes it; outside quotes, braces are counted so a separator inside {...} does
        // not split. Quote marks stay in the pieces.
        for (QChar c : t) {
            if (!comilla.isNull()) {
                if (c == comilla) comilla = QChar();
            } else if (comillas.contains(c)) comilla = c;
            else if (c == QLatin1Char('{')) ++llaves;
            else if (c == QLatin1Char('}')) --llaves;
            else if (llaves == 0 && separador(c)) {
                cortar();
                continue;
            }
            cur += c;
        }
        cortar();
        return r;
    }
    // Pieces of an element line at '|', honoring both quote kinds. Empty pieces are kept so that
    // piece 1 stays the content, e.g. "Texto 0 0 50 5 | "A | B" | negrita" gives the head, "A | B"
    // with its quotes, and negrita.
    static QStringList partes(const QString& t) {
        return dividir(
            t, [](QChar c) { return c == QLatin1Char('|'); }, QStringLiteral("'\""), true);
    }
    // Options at blanks, honoring only double quotes, so fuente="Arial Narrow" stays one word;
    // empty words are dropped.
    static QStringList palabras(const QString& t) {
        return dividir(
            t, [](QChar c) { return c.isSpace(); }, QStringLiteral("\""), false);
    }
    // Drops one pair of surrounding double quotes only; single quotes and unpaired quotes stay.
    static QString sinComillas(QString v) {
        if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) v = v.mid(1, v.size() - 2);
        return v;
    }

    void elemento(const QString& t) {
        Definicion& d = *actual_;
        Seccion& s = d.secciones[seccion_];
        QStringList p = partes(t);
        // The head holds the type word and four numbers, split at any whitespace.
        QStringList cab = p[0].split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        Elemento e;
        // leer already accepted this word through tipoElemento, so the optional holds a value.
        e.tipo = *tipoElemento(cab[0]);
        e.linea = linea_;
        // The style starts from the base style as read so far; a Fuente or Tamano later in
        // [Reporte] does not change earlier elements.
        e.estilo = d.estiloBase;
        if (cab.size() != 5)
            error(QStringLiteral("el elemento %1 lleva cuatro números: x y ancho alto (mm)").arg(cab[0]));
        e.r = QRectF(numero(cab[1]), numero(cab[2]), numero(cab[3]), numero(cab[4]));
        // Linea and Caja take no content, so every piece after the head is options. Other types
        // read piece 1 as content and join pieces 2 onward with blanks, so "negrita | tam=9"
        // equals "negrita tam=9".
        bool sinContenido = e.tipo == TipoElemento::Linea || e.tipo == TipoElemento::Caja;
        QString contenido = sinContenido ? QString() : p.value(1);
        QString opciones = sinContenido ? p.mid(1).join(QLatin1Char(' '))
                                        : (p.size() > 2 ? p.mid(2).join(QLatin1Char(' ')) : QString());
        // A line's default thickness is set before the options so that grosor= can override it.
        if (e.tipo == TipoElemento::Linea) e.estilo.grosor = 0.3;
        switch (e.tipo) {
        case TipoElemento::Texto: e.texto = sinComillas(contenido); break;
        case TipoElemento::Campo:
        case TipoElemento::Suma:
        case TipoElemento::Promedio:
        case TipoElemento::Minimo:
        case TipoElemento::Maximo:
            e.expr = formula(contenido);
            if (!e.expr) error(QStringLiteral("el elemento %1 lleva un campo o una fórmula").arg(cab[0]));
            break;
        // Cuenta may be empty; DatosReporte then counts rows with COUNT(*).
        case TipoElemento::Cuenta: e.expr = formula(contenido); break;
        case TipoElemento::Especial: {
            static const QStringList esp = {QStringLiteral("PAGINA"), QStringLiteral("FECHAIMPRESION"),
                                            QStringLiteral("HORAIMPRESION"), QStringLiteral("TITULO")};
            e.texto = contenido.trimmed().toUpper();
            if (!esp.contains(e.texto))
                error(QStringLiteral("campo especial desconocido '%1' (Pagina, FechaImpresion, HoraImpresion, Titulo)")
                          .arg(contenido));
            break;
        }
        case TipoElemento::Imagen:
            // Content starting with { is a field holding the image; anything else is a file name,
            // with quotes removed.
            if (contenido.trimmed().startsWith(QLatin1Char('{'))) e.expr = campo(contenido);
            else e.texto = sinComillas(contenido.trimmed());
            if (e.texto.isEmpty() && !e.expr) error(QStringLiteral("la imagen lleva un archivo o un campo"));
            break;
        case TipoElemento::Subreporte:
            // The name is matched against the definition's subreports in validar, so the element
            // may come before its [Subreporte] block.
            e.texto = contenido.trimmed();
            if (e.texto.isEmpty()) error(QStringLiteral("falta el nombre del subreporte"));
            break;
        default: break;
        }
        for (const QString& w : palabras(opciones)) {
            int igual = w.indexOf(QLatin1Char('='));
            // Options are key or key=value, with case-insensitive keys; a bare word has an empty
            // value.
            QString k = (igual > 0 ? w.left(igual) : w).toLower();
            QString v = igual > 0 ? sinComillas(w.mid(igual + 1)) : QString();
            if (k == QLatin1String("negrita")) e.estilo.negrita = true;
            else if (k == QLatin1String("cursiva")) e.estilo.cursiva = true;
            else if (k == QLatin1String("subrayado")) e.estilo.subrayado = true;
            else if (k == QLatin1String("multilinea")) e.estilo.multilinea = true;
            else if (k == QLatin1String("borde")) e.estilo.borde = true;
            else if (k == QLatin1String("crece")) e.estilo.crece = true;
            else if (k == QLatin1String("izquierda")) e.estilo.alineacion = 0x0001;
            else if (k == QLatin1String("derecha")) e.estilo.alineacion = 0x0002;
            else if (k == QLatin1String("centro")) e.estilo.alineacion = 0x0004;
            else if (k == QLatin1String("tam")) e.estilo.tam = numero(v);
            else if (k == QLatin1String("fuente")) e.estilo.fuente = v;
            else if (k == QLatin1String("formato")) e.estilo.formato = v;
            else if (k == QLatin1String("grosor")) e.estilo.grosor = numero(v);
            else if (k == QLatin1String("color") || k == QLatin1String("fondo")) {
                // QColor parses the value, e.g. #RRGGBB or a named color, and an invalid one
                // raises.
                QColor c(v);
                if (!c.isValid()) error(QStringLiteral("color no válido '%1' (#RRGGBB)").arg(v));
                (k == QLatin1String("color") ? e.estilo.color : e.estilo.fondo) = c;
            } else if (k == QLatin1String("grupo")) {
                bool ok = false;
                e.grupo = v.toInt(&ok);
                // A negative or non-numeric group number raises; validar checks the upper bound.
                if (!ok || e.grupo < 0) error(QStringLiteral("grupo no válido '%1'").arg(v));
            } else if (k == QLatin1String("suprimir")) e.suprimir = formula(v);
            else if (k == QLatin1String("enlace") && e.tipo == TipoElemento::Subreporte) {
                // Needs the exact form {SUB.CAMPO}={VISTA.CAMPO} with no blanks around '='. Each
                // link is stored as a pair of field nodes, subreport side first. On any other
                // element type, enlace is an unknown option.
                static const QRegularExpression re(QStringLiteral("^(\\{[^}]+\\})=(\\{[^}]+\\})$"));
                auto m = re.match(v);
                if (!m.hasMatch()) error(QStringLiteral("enlace del subreporte: enlace={SUB.CAMPO}={VISTA.CAMPO}"));
                e.enlaces.push_back({campo(m.captured(1)), campo(m.captured(2))});
            } else error(QStringLiteral("opción desconocida '%1'").arg(w));
        }
        s.elementos.push_back(e);
    }

    // Checks one definition after all its lines are read: it needs a data source, a Campo in every
    // group, group numbers within range, subreports that exist, and formulas that pass
    // RevisarFormulas.
    void validar(const Definicion& d) {
        if (d.origen.isEmpty() && d.consulta.trimmed().isEmpty())
            throw VbError(
                kErrDefinicionReporte,
                QStringLiteral(
                    "Error en el reporte %1: falta el origen de datos ([Datos] Origen = VISTA o Consulta = ...)%2")
                    .arg(nombreArchivo_,
                         d.nombre.isEmpty() ? QString() : QStringLiteral(" del subreporte ") + d.nombre),
                QStringLiteral("ClsReporte"));
        for (size_t i = 0; i < d.grupos.size(); ++i)
            if (!d.grupos[i].campo)
                throw VbError(
                    kErrDefinicionReporte,
                    QStringLiteral("Error en el reporte %1: el grupo %2 no tiene Campo").arg(nombreArchivo_).arg(i + 1),
                    QStringLiteral("ClsReporte"));
        for (const Seccion& s : d.secciones) {
            // A group number above the count of groups raises, e.g. [PieGrupo 3] with two groups.
            if (s.grupo > int(d.grupos.size()))
                throw VbError(kErrDefinicionReporte,
                              QStringLiteral("Error en el reporte %1, línea %2: no hay grupo %3")
                                  .arg(nombreArchivo_)
                                  .arg(s.linea)
                                  .arg(s.grupo),
                              QStringLiteral("ClsReporte"));
            for (const Elemento& e : s.elementos) {
                if (e.grupo > int(d.grupos.size()))
                    throw VbError(kErrDefinicionReporte,
                                  QStringLiteral("Error en el reporte %1, línea %2: no hay grupo %3")
                                      .arg(nombreArchivo_)
                                      .arg(e.linea)
                                      .arg(e.grupo),
                                  QStringLiteral("ClsReporte"));
                // Subreports are looked up by upper-case name, as bloque stored them. A subreport
                // has none of its own, so a Subreporte element inside one always raises.
                if (e.tipo == TipoElemento::Subreporte && !d.subreportes.count(e.texto.toUpper()))
                    throw VbError(kErrDefinicionReporte,
                                  QStringLiteral("Error en el reporte %1, línea %2: no hay un [Subreporte %3]")
                                      .arg(nombreArchivo_)
                                      .arg(e.linea)
                                      .arg(e.texto),
                                  QStringLiteral("ClsReporte"));
            }
        }
        // Formulas that use themselves or nest too deep, in the order of the file.
        QStringList nombres = d.formulas.keys();
        std::sort(nombres.begin(), nombres.end(), [&](const QString& a, const QString& b) {
            return d.formulas.value(a).linea < d.formulas.value(b).linea;
        });
        // buscar gives null for an unknown name, leaving RevisarFormulas to judge such references.
        auto buscar = [&](const QString& k) -> const Nodo* {
            auto it = d.formulas.constFind(k);
            return it == d.formulas.constEnd() ? nullptr : it->expr.get();
        };
        // The error line is the line of the formula that RevisarFormulas names.
        if (auto f = RevisarFormulas(nombres, buscar))
            throw VbError(kErrDefinicionReporte,
                          QStringLiteral("Error en el reporte %1, línea %2: %3")
                              .arg(nombreArchivo_)
                              .arg(d.formulas.value(f->nombre).linea)
                              .arg(f->que),
                          QStringLiteral("ClsReporte"));
    }

    QString archivo_, nombreArchivo_;
    QStringList lineas_;
    // n_ indexes lineas_; linea_ is the 1-based line shown in errors.
    int n_ = 0, linea_ = 0;
    QString bloque_;
    // -1 outside a section, and element lines are only read while it is set.
    int seccion_ = -1;
    // padre_ is set only while a subreport is open.
    std::shared_ptr<Definicion> actual_, padre_;
};

}  // namespace

// Display name of a section, with the group number for group headers and footers, e.g. "PieGrupo
// 2".
QString NombreSeccion(TipoSeccion t, int grupo) {
    switch (t) {
    case TipoSeccion::EncabezadoReporte: return QStringLiteral("EncabezadoReporte");
    case TipoSeccion::EncabezadoPagina: return QStringLiteral("EncabezadoPagina");
    case TipoSeccion::EncabezadoGrupo: return QStringLiteral("EncabezadoGrupo %1").arg(grupo);
    case TipoSeccion::Detalle: return QStringLiteral("Detalle");
    case TipoSeccion::PieGrupo: return QStringLiteral("PieGrupo %1").arg(grupo);
    case TipoSeccion::PieReporte: return QStringLiteral("PieReporte");
    case TipoSeccion::PiePagina: return QStringLiteral("PiePagina");
    case TipoSeccion::SinDatos: return QStringLiteral("SinDatos");
    }
    return QString();
}

// Parses text already in memory; archivo only names the file in messages and gives carpeta.
DefinicionPtr AnalizarDefinicion(const QString& texto, const QString& archivo) {
    return LectorDefinicion(texto, archivo).leer();
}

DefinicionPtr LeerDefinicion(const QString& archivo) {
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        throw VbError(kErrArchivoReporte,
                      QStringLiteral("No se puede abrir el reporte %1: %2").arg(archivo, f.errorString()),
                      QStringLiteral("ClsReporte"));
    // Read as UTF-8 with every \r removed, so files with CR LF endings split into the same lines.
    return AnalizarDefinicion(QString::fromUtf8(f.readAll()).remove(QLatin1Char('\r')), archivo);
}

// Anything not starting with KVREPORTE-GUARDADO counts as definition text, an empty buffer
// included.
bool PareceDefinicion(const QByteArray& inicio) { return !inicio.startsWith("KVREPORTE-GUARDADO"); }

}  // namespace kv::rep
