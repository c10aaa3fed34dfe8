/*
 * Computes the grid lookup's column and window sizes in twips, and reads and writes the per-table
 * column-width file. CalcularAncho derives search-box positions and the list, panel and window
 * widths from the column widths, while Disponer places the controls from the window's size.
 * LeerArchivo splits the raw bytes with LineasCrudas, decodes each line from CP1252 and parses it
 * through LeerLinea and Campos. GrabarArchivo reuses LineasCrudas to copy other tables' lines
 * verbatim, adds the table's line built by EscribirLinea, and swaps the file in through an
 * auxiliary file and a rename.
 */
#include "anchos.h"

#include "mascaras.h"
#include "outside/db/conexion.h"
#include "outside/utilidades.h"
#include "outside/vb/vb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace kv::anchos {

// Example: AnchoCaracteres(80, false, true) caps 80 at 60 and adds 10, giving 70; a numeric field
// ignores its size, so (5, true, false) gives 12.
int AnchoCaracteres(int tamanoDefinido, bool numerico, bool ampliar) {
    int w = numerico ? 12 : tamanoDefinido;
    if (w >= 60) w = 60;
    if (ampliar) w += 10;
    return w;
}

// Each search box starts at the sum of the earlier columns and is 50 twips narrower than its
// column. Example: columns {1000, 2000} give boxes at 0 and 1000, 950 and 1950 wide; the total of
// 3000 gives anchoLista 3360, anchoPanel 3360, anchoBarra 3000 and maximoBarra CInt(3840 * 0.6) =
// 2304.
Medidas CalcularAncho(const QVector<double>& columnas, double anchoPantalla) {
    Medidas m;
    double total = 0, izquierda = 0;
    for (double w : columnas) {
        m.izquierdaCaja.push_back(izquierda);
        m.anchoCaja.push_back(w - 50);
        izquierda += w;
        total += w;
    }
    m.anchoLista = total + 360;
    m.anchoPanel = RoundHalfEven(total) + 360;
    m.anchoBarra = total;
    m.maximoBarra = m.anchoPanel > 32700 ? 32700 : CInt((m.anchoPanel + 480) * 0.6);
    // When the list plus 360 reaches the screen width, the window is the screen less 480. Example:
    // screen 3500 and list 3360 give 3720 >= 3500, so the window is 3020; otherwise it is the list
    // plus 280.
    m.anchoVentana = (m.anchoLista + 360 >= anchoPantalla) ? anchoPantalla - 480 : m.anchoLista + 280;
    return m;
}

// Example: ancho 9000 and anchoBoton 1200 centre Cancel at (9000 - 1200) / 2 = 3900 and put New at
// 9000 - 1350 = 7650. The list height is the panel height less the frame height and 600 more.
Disposicion Disponer(double ancho, double alto, double altoMarco, double altoBarra, double anchoBoton,
                     double anchoBotonNuevo) {
    Disposicion d{};
    d.altoPanel = alto - altoMarco - 480;
    d.altoLista = d.altoPanel - altoMarco - 600;
    d.anchoPanel = ancho - 120;
    d.anchoLista = d.anchoPanel - 20;
    d.arribaMarco = alto - altoMarco - 520;
    d.arribaBarra = d.altoPanel - altoBarra - 120;
    d.anchoBarra = ancho - 120;
    d.izquierdaMarco = 0;
    d.anchoMarco = ancho;
    d.izqAceptar = d.izquierdaMarco + 100;
    d.izqCancelar = (d.anchoMarco - anchoBoton) / 2;
    d.izqNueva = d.anchoMarco - (anchoBoton + 150);
    d.anchoTitulo = d.anchoLista - anchoBotonNuevo;
    return d;
}

namespace {
// The fields of a comma-separated text line: quoted fields, "," between them.
bool Campos(const QString& t, QStringList& campos) {
    // A quoted field ends at the next quote, with no escaping. Only blanks may follow it before
    // the comma, otherwise the result is false, and an unclosed quote is false too. An unquoted
    // field runs to the next comma and is trimmed. Example: "A", "1|2|" gives {A, 1|2|}.
    int i = 0, n = t.size();
    while (i < n) {
        while (i < n && t[i] == QLatin1Char(' ')) ++i;
        QString v;
        if (i < n && t[i] == QLatin1Char('"')) {
            int fin = t.indexOf(QLatin1Char('"'), i + 1);
            if (fin < 0) return false;
            v = t.mid(i + 1, fin - i - 1);
            i = fin + 1;
            while (i < n && t[i] == QLatin1Char(' ')) ++i;
        } else {
            int fin = t.indexOf(QLatin1Char(','), i);
            if (fin < 0) fin = n;
            v = Trim(t.mid(i, fin - i));
            i = fin;
        }
        campos << v;
        if (i < n) {
            if (t[i] != QLatin1Char(',')) return false;
            ++i;
        }
    }
    return true;
}

// Example: 12.5 is written "12.5000", loses its trailing zeros to "12.5", and gets the regional
// decimal separator; 40 is written "40".
QString Numero(double w) {
    if (w == std::floor(w)) return QString::number(qint64(w));
    QString s = QString::number(w, 'f', 4);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    return s.replace(QLatin1Char('.'), regional().decimalSep);
}
}  // namespace

// Needs exactly two fields and a non-blank table. Every width must end with "|", so text after the
// last "|" damages the line. An empty second field gives a line with no widths. linea may already
// be partly filled when the result is false.
bool LeerLinea(const QString& texto, Linea& linea) {
    QStringList c;
    if (!Campos(texto, c) || c.size() != 2 || Trim(c[0]).isEmpty()) return false;
    linea.tabla = c[0];
    linea.anchos.clear();
    QString resto = c[1];
    while (!resto.isEmpty()) {
        int p = resto.indexOf(QLatin1Char('|'));
        if (p < 0) return false;
        Moneda m;
        bool ok = false;
        try {
            ok = Moneda::parseRegional(Trim(resto.left(p)), m);
        } catch (const VbError&) {
            // A number out of range: the line is damaged.
        }
        double w = m.toDouble();
        // Each width is read as a regional money value and must lie from 0 to 327000.
        if (!ok || w < 0 || w > 32700 * 10) return false;
        linea.anchos.push_back(w);
        resto = resto.mid(p + 1);
    }
    return true;
}

QString EscribirLinea(const QString& tabla, const QVector<double>& anchos) {
    QString w;
    for (double a : anchos) w += Numero(a) + QLatin1Char('|');
    return QLatin1Char('"') + tabla + QStringLiteral("\",\"") + w + QLatin1Char('"');
}

namespace {
// A line of the file and its own end: CR LF, LF or a CR alone (none for a
// last line without one).
struct LineaCruda {
    QByteArray texto, fin;
};
// Example: "a\r\nb" gives {a, CR LF} and {b, nothing}; two line ends in a row give an entry with
// empty text.
QVector<LineaCruda> LineasCrudas(const QByteArray& datos) {
    QVector<LineaCruda> r;
    const qsizetype n = datos.size();
    qsizetype p = 0;
    while (p < n) {
        qsizetype q = p;
        while (q < n && datos[q] != '\r' && datos[q] != '\n') ++q;
        qsizetype f = q;
        if (f < n) f += datos[f] == '\r' && f + 1 < n && datos[f + 1] == '\n' ? 2 : 1;
        r.push_back({datos.mid(p, q - p), datos.mid(q, f - q)});
        p = f;
    }
    return r;
}
}  // namespace

// A missing or unreadable file gives an empty list and leaves danada false. Blank lines are
// skipped without being counted as damaged.
QVector<Linea> LeerArchivo(const QString& ruta, bool* danada) {
    QVector<Linea> lineas;
    if (danada) *danada = false;
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return lineas;
    for (const LineaCruda& l : LineasCrudas(f.readAll())) {
        if (l.texto.trimmed().isEmpty()) continue;
        Linea linea;
        if (LeerLinea(mascaras::DeCp1252(l.texto), linea)) lineas.push_back(linea);
        else if (danada) *danada = true;
    }
    return lineas;
}

namespace {
// The table a line is for (its first field, quotes removed), or the empty
// text when it names none.
QString TablaDeLinea(const QByteArray& linea) {
    const QString t = mascaras::DeCp1252(linea).trimmed();
    if (t.startsWith(QLatin1Char('"'))) {
        const int fin = int(t.indexOf(QLatin1Char('"'), 1));
        return fin < 0 ? QString() : t.mid(1, fin - 1);
    }
    // An unclosed leading quote gives the empty text, so GrabarArchivo keeps that line as if it
    // belonged to another table.
    return t.section(QLatin1Char(','), 0, 0);
}
}  // namespace

void GrabarArchivo(const QString& ruta, const QString& tabla, const QVector<double>& anchos) {
    // The auxiliary file sits in the target's own folder, so the rename stays within that folder.
    const QString aux = QFileInfo(ruta).absolutePath() + QStringLiteral("/CONSULTASLEN.AUX");
    auto falla = [](const QString& archivo) {
        return VbError(75, QStringLiteral("Error de acceso a la ruta o el archivo: ") + archivo);
    };
    // The lines of other tables are copied byte for byte, in their order and
    // with their own line ends (the file is every program's of the folder).
    QByteArray datos;
    QFile actual(ruta);
    // A missing file is not an error: the new file then holds only this table's line.
    if (actual.exists()) {
        if (!actual.open(QIODevice::ReadOnly)) throw falla(ruta);
        datos = actual.readAll();
        actual.close();
    }
    // Lines end as the file's lines do (its first line end), CR LF in a file
    // without one.
    const QVector<LineaCruda> lineas = LineasCrudas(datos);
    QByteArray fin = "\r\n";
    for (const LineaCruda& l : lineas) {
        if (l.fin.isEmpty()) continue;
        fin = l.fin;
        break;
    }
    QByteArray contenido;
    for (const LineaCruda& l : lineas) {
        const QString suya = Trim(TablaDeLinea(l.texto));
        // Table names are compared trimmed and without regard to case. Lines with no readable
        // table are always kept. A last line without an end gets the file's end, so the new line
        // starts on a line of its own.
        if (!suya.isEmpty() && suya.compare(Trim(tabla), Qt::CaseInsensitive) == 0) continue;
        contenido += l.texto + (l.fin.isEmpty() ? fin : l.fin);
    }
    contenido += mascaras::ACp1252(EscribirLinea(tabla, anchos)) + fin;
    QFile f(aux);
    // The data is flushed and synced to disk before the rename. On any failure the auxiliary file
    // is removed and error 75 names it, and the existing file is left as it was.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(contenido) != contenido.size() || !f.flush() ||
        ::fsync(f.handle()) != 0) {
        f.close();
        QFile::remove(aux);
        throw falla(aux);
    }
    f.close();
    // The complete file takes the old one's place in one step.
    if (std::rename(QFile::encodeName(aux).constData(), QFile::encodeName(ruta).constData()) != 0) {
        QFile::remove(aux);
        throw falla(ruta);
    }
}

QString RutaArchivo() {
    return objUtilidades().NormalizarCarpeta(CarpetaPrograma()) + QStringLiteral("CONSULTASLEN.KVS");
}

}  // namespace kv::anchos
