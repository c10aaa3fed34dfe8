/*
 * Reads and writes the fixed records of the kitchen-printer file. kCampos lists the fields in file
 * order with their widths, and Decodificar and Codificar both walk that one table. The
 * static_assert ties the widths to the record length. LeerConfigComandera decodes records one at a
 * time into gConfigComandera and stops at the first one for this workstation whose printer name
 * matches.
 */
#include "comandera_config.h"

#include "outside/db/conexion.h"
#include "outside/utilidades.h"
#include "outside/vb/paginacodigos.h"

#include <QFile>

namespace kv {

ConfigComandera gConfigComandera;

namespace comandera {

namespace {
// Each field with its width, in file order.
struct Campo {
    QString ConfigComandera::*miembro;
    int largo;
};
constexpr Campo kCampos[] = {
    {&ConfigComandera::ClaveEquipo, 254},
    {&ConfigComandera::NombreComandera, 150},
    {&ConfigComandera::Puerto, 5},
    {&ConfigComandera::Reservado1, 2},
    {&ConfigComandera::ImprimeEncabezado1, 1},
    {&ConfigComandera::Encabezado1, 150},
    {&ConfigComandera::ImprimeEncabezado2, 1},
    {&ConfigComandera::Encabezado2, 150},
    {&ConfigComandera::ImprimeComprobante, 1},
    {&ConfigComandera::ImprimeCliente, 1},
    {&ConfigComandera::ImprimePie, 1},
    {&ConfigComandera::Pie, 150},
    {&ConfigComandera::Reservado2, 1},
    {&ConfigComandera::Reservado3, 20},
    {&ConfigComandera::Reservado4, 20},
    {&ConfigComandera::ImprimeFormatoItems, 1},
    {&ConfigComandera::Reservado5, 2},
};

constexpr int sumaLargos() {
    int n = 0;
    for (const Campo& c : kCampos) n += c.largo;
    return n;
}
// Adding or resizing a field without changing kLargoRegistro makes the build fail.
static_assert(sumaLargos() == kLargoRegistro);
}  // namespace

ConfigComandera Decodificar(const QByteArray& registro) {
    ConfigComandera c;
    int pos = 0;
    for (const Campo& campo : kCampos) {
        // mid past the end of the array returns a shorter or empty piece, so a short record
        // decodes with empty trailing fields.
        c.*campo.miembro = DeCodigos(registro.mid(pos, campo.largo));
        pos += campo.largo;
    }
    return c;
}

QByteArray Codificar(const ConfigComandera& c) {
    QByteArray out;
    out.reserve(kLargoRegistro);
    for (const Campo& campo : kCampos) {
        // A longer text is cut to the field width in bytes and a shorter one is padded with
        // blanks: "COM3" in Puerto, width 5, becomes "COM3 ".
        QByteArray b = ACodigos(c.*campo.miembro).left(campo.largo);
        out.append(b).append(QByteArray(campo.largo - b.size(), ' '));
    }
    return out;
}

bool Activado(const QString& interruptor) { return interruptor.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0; }

QString Texto(const QString& campo) { return objUtilidades().TextoCampoFijo(campo).trimmed(); }

}  // namespace comandera

void LeerConfigComandera(bool& Encontrado, const QString& NombreBuscado) {
    using namespace comandera;
    QString ruta = BuscarArchivoSinMayusculas(CarpetaPrograma() + QLatin1String(kArchivo));
    if (ruta.isEmpty()) return;
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QString clave = ClaveEquipoUsuario().trimmed();
    const QString buscado = NombreBuscado.trimmed();
    // The record count comes from the file size: a 1900-byte file holds 2 records, and its last 80
    // bytes are never read.
    const qint64 registros = f.size() / kLargoRegistro;
    for (qint64 i = 0; i < registros; ++i) {
        QByteArray registro = f.read(kLargoRegistro);
        if (registro.size() != kLargoRegistro) break;  // shorter than it said: stop there
        // The global is overwritten for every record read, so when nothing matches it holds the
        // last record.
        gConfigComandera = Decodificar(registro);
        if (Texto(gConfigComandera.ClaveEquipo).compare(clave, Qt::CaseInsensitive) != 0) continue;
        const QString nombre = Texto(gConfigComandera.NombreComandera);
        if (nombre.isEmpty()) continue;
        if (buscado.isEmpty() || buscado.compare(nombre, Qt::CaseInsensitive) == 0) {
            Encontrado = true;
            return;
        }
    }
}

}  // namespace kv
