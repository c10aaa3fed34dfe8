#include "anchos.h"

#include "outside/db/conexion.h"
#include "outside/utilidades.h"
#include "outside/vb/vb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace kv::anchos {

int AnchoCaracteres(int tamanoDefinido, bool numerico, bool ampliar) {
    int w = numerico ? 12 : tamanoDefinido;
    if (w >= 60) w = 60;
    if (ampliar) w += 10;
    return w;
}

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
    m.anchoVentana = (m.anchoLista + 360 >= anchoPantalla) ? anchoPantalla - 480 : m.anchoLista + 280;
    return m;
}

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

QString Numero(double w) {
    if (w == std::floor(w)) return QString::number(qint64(w));
    QString s = QString::number(w, 'f', 4);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    return s.replace(QLatin1Char('.'), regional().decimalSep);
}
}  // namespace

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
        bool ok = Moneda::parseRegional(Trim(resto.left(p)), m);
        double w = m.toDouble();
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

QVector<Linea> LeerArchivo(const QString& ruta, bool* danada) {
    QVector<Linea> lineas;
    if (danada) *danada = false;
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return lineas;
    const QByteArray datos = f.readAll();
    for (QByteArray l : datos.split('\n')) {
        if (l.endsWith('\r')) l.chop(1);
        if (l.trimmed().isEmpty()) continue;
        Linea linea;
        // The file is single-byte windows-1252; table names are plain ASCII.
        if (LeerLinea(QString::fromLatin1(l), linea)) lineas.push_back(linea);
        else if (danada) *danada = true;
    }
    return lineas;
}

void GrabarArchivo(const QString& ruta, const QString& tabla, const QVector<double>& anchos) {
    const QString aux = QFileInfo(ruta).absolutePath() + QStringLiteral("/CONSULTASLEN.AUX");
    QByteArray contenido;
    for (const Linea& l : LeerArchivo(ruta))
        if (Trim(l.tabla).compare(Trim(tabla), Qt::CaseInsensitive) != 0)
            contenido += EscribirLinea(l.tabla, l.anchos).toLatin1() + "\r\n";
    contenido += EscribirLinea(tabla, anchos).toLatin1() + "\r\n";
    QFile f(aux);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(contenido) != contenido.size() || !f.flush())
        throw VbError(75, QStringLiteral("Error de acceso a la ruta o el archivo: ") + aux);
    f.close();
    if (QFile::exists(ruta) && !QFile::remove(ruta))
        throw VbError(75, QStringLiteral("Error de acceso a la ruta o el archivo: ") + ruta);
    if (!QFile::rename(aux, ruta)) throw VbError(75, QStringLiteral("Error de acceso a la ruta o el archivo: ") + ruta);
}

QString RutaArchivo() { return objUtilidades().NormalizarCarpeta(CarpetaPrograma()) + QStringLiteral("CONSULTASLEN.KVS"); }

}  // namespace kv::anchos
