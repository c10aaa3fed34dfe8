/*
 * Reads and writes the query-definition file as fixed 1202-byte records, converting text to and
 * from single-byte windows-1252. Codificar pads or cuts each field to its width and ends the
 * record with CR LF; Decodificar takes the fields back at fixed offsets, padding included. Leer
 * keeps every whole record it can find. When the file is empty or damaged, Leer also adds the
 * built-in definitions for the tables it lacks, which Buscar finds only after the records read.
 * GrabaMascaraConsultas writes only the built-in list.
 */
#include "mascaras.h"

#include "lib_clscons3.h"
#include "outside/archivo_entero.h"
#include "outside/utilidades.h"
#include "outside/vb/vb.h"

#include <QFile>
#include <QFileInfo>

namespace kv {
namespace mascaras {

namespace {
// The characters of 0x80 to 0x9F in windows-1252 (0 where undefined).
constexpr char16_t kAltos[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Cuts to ancho bytes and pads with blanks. Each character becomes one byte, so "CUENTAS" at width
// 100 gives 7 bytes and 93 blanks.
QByteArray campo(const QString& texto, int ancho) {
    QByteArray b = ACp1252(texto).left(ancho);
    if (b.size() < ancho) b.append(QByteArray(ancho - b.size(), ' '));
    return b;
}

// Built-in definitions carry no condition.
MascaraConsulta def(const char* e, const char* v, const char* c) {
    return {QString::fromLatin1(e), QString::fromLatin1(v), QString::fromLatin1(c), QString()};
}
}  // namespace

QByteArray ACp1252(const QString& texto) {
    QByteArray out;
    out.reserve(texto.size());
    for (QChar ch : texto) {
        char16_t u = ch.unicode();
        // ASCII and 0xA0 to 0xFF map to the same byte. Any other character is looked up in the
        // table, its index i giving byte 0x80 + i, and one not found (a C1 control or anything
        // outside the code page) becomes '?'.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(char(u));
            continue;
        }
        char c = '?';
        for (int i = 0; i < 32; ++i)
            if (kAltos[i] && kAltos[i] == u) c = char(0x80 + i);
        out.append(c);
    }
    return out;
}

QString DeCp1252(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        unsigned char u = static_cast<unsigned char>(c);
        // Bytes the table leaves undefined become the code point of the same value, which ACp1252
        // would write back as '?'.
        if (u >= 0x80 && u < 0xA0) out.append(kAltos[u - 0x80] ? QChar(kAltos[u - 0x80]) : QChar(u));
        else out.append(QChar(u));
    }
    return out;
}

// Built once and shared. The blanks after V_TA_Tareas do not hurt lookups because Buscar trims.
const QVector<MascaraConsulta>& PorDefecto() {
    static const QVector<MascaraConsulta> lista = {
        def("ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|"),
        def("CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|"),
        def("PROVEEDORES", "VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|"),
        def("CONTACTOS", "MA_CONTACTOS", "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|"),
        def("VENDEDORES", "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|"),
        def("TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|"),
        def("MANTENIMIENTOS", "V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|"),
        def("CUENTAS", "MA_CUENTAS", "|DESCRIPCION|CODIGO|"),
        def("TAREAS", "V_TA_Tareas  ", "|Descripcion|IdTarea|"),
        def("UnidadNegocio", "V_TA_UnidadNegocio", "|Descripcion|Codigo|"),
        def("DEPOSITO", "V_TA_DEPOSITO", "|Descripcion|IdDeposito|"),
    };
    return lista;
}

QByteArray Codificar(const MascaraConsulta& m) {
    QByteArray r;
    r.reserve(kLargoRegistro);
    r += campo(Trim(m.Entidad), kLargoEntidad);
    // The table name is the one field not trimmed, so its leading blanks stay in the record. The
    // widths add up to 100 + 100 + 500 + 500 + 2 = 1202, kLargoRegistro.
    r += campo(m.Vista, kLargoVista);
    r += campo(Trim(m.Campos), kLargoCampos);
    r += campo(Trim(m.Condicion), kLargoCondicion);
    r += "\r\n";
    return r;
}

MascaraConsulta Decodificar(const QByteArray& registro) {
    MascaraConsulta m;
    int p = 0;
    auto tomar = [&](int n) {
        // Fields keep their padding blanks, and the CR LF at the end is never read.
        QString s = DeCp1252(registro.mid(p, n));
        p += n;
        return s;
    };
    m.Entidad = tomar(kLargoEntidad);
    m.Vista = tomar(kLargoVista);
    m.Campos = tomar(kLargoCampos);
    m.Condicion = tomar(kLargoCondicion);
    return m;
}

void Grabar(const QString& ruta, const QVector<MascaraConsulta>& registros) {
    QByteArray contenido;
    for (const MascaraConsulta& m : registros) contenido += Codificar(m);
    QString motivo;
    // An empty list writes an empty file, which Leer treats as damaged.
    if (!GuardarArchivoEntero(ruta, contenido, &motivo))
        throw VbError(75, QStringLiteral("Error de acceso a la ruta o el archivo: ") + ruta + QStringLiteral(" (") +
                              motivo + u')');
}

std::optional<QVector<MascaraConsulta>> Leer(const QString& ruta) {
    // A missing path, or one that is not a regular file, gives no value. An unreadable file
    // instead has empty contents, counts as damaged and gives only the defaults.
    if (!QFileInfo(ruta).isFile()) return std::nullopt;
    QFile f(ruta);
    const QByteArray datos = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    f.close();
    // Every whole record is read where it stands; a damaged stretch (a stray
    // byte, a short record) is passed over up to the end of its record (its
    // CR LF), so the records after it are still read. The file itself is
    // never written here: it may be the operator's own.
    QVector<MascaraConsulta> regs;
    bool danado = datos.isEmpty();
    const QByteArray fin("\r\n");
    qsizetype p = 0;
    while (p < datos.size()) {
        // Example: one stray byte before two 1202-byte records shifts the first record's end, so
        // it is skipped up to its CR LF at 1201. Reading resumes at 1203 with the second record
        // intact.
        if (p + kLargoRegistro <= datos.size() && datos.mid(p + kLargoRegistro - 2, 2) == fin) {
            regs.push_back(Decodificar(datos.mid(p, kLargoRegistro)));
            p += kLargoRegistro;
            continue;
        }
        danado = true;
        const qsizetype siguiente = datos.indexOf(fin, p);
        // With no CR LF left, the rest of the file is dropped.
        if (siguiente < 0) break;
        p = siguiente + fin.size();
    }
    // A damaged file still serves the tables it lost: their default
    // definitions come after the records read (which keep their precedence).
    if (danado)
        for (const MascaraConsulta& d : PorDefecto())
            if (!Buscar(regs, d.Vista)) regs.push_back(d);
    return regs;
}

std::optional<MascaraConsulta> Buscar(const QVector<MascaraConsulta>& registros, const QString& tabla) {
    const QString buscada = Trim(tabla);
    for (const MascaraConsulta& m : registros) {
        // The first match wins, so a record read from the file takes precedence over a default
        // appended after it.
        QString v = Trim(objUtilidades().QuitarCaracter(m.Vista, QString(QChar(0)), QString(QChar(255))));
        if (v.compare(buscada, Qt::CaseInsensitive) == 0) return m;
    }
    return std::nullopt;
}

}  // namespace mascaras

// Replaces the whole file at that path with the built-in list, dropping any definitions added to
// it.
void GrabaMascaraConsultas() { mascaras::Grabar(objConsulta().gRutaMascaraConsultas, mascaras::PorDefecto()); }

}  // namespace kv
