// The query-definition file "consultas.kvs": fixed records of 1202 bytes
// (entity, table or view, columns, condition, CR LF), single-byte text of
// code page windows-1252, padded with blanks.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

namespace kv {

struct MascaraConsulta {
    QString Entidad;    // 100 bytes
    QString Vista;      // 100 bytes
    QString Campos;     // 500 bytes, "|COL1|COL2|"
    QString Condicion;  // 500 bytes
};

namespace mascaras {
inline constexpr int kLargoEntidad = 100;
inline constexpr int kLargoVista = 100;
inline constexpr int kLargoCampos = 500;
inline constexpr int kLargoCondicion = 500;
inline constexpr int kLargoRegistro = 1202;

// The eleven default definitions, in file order.
const QVector<MascaraConsulta>& PorDefecto();

// One record as its 1202 bytes, and back.
QByteArray Codificar(const MascaraConsulta& m);
MascaraConsulta Decodificar(const QByteArray& registro);

// Single-byte code page windows-1252.
QByteArray ACp1252(const QString& texto);
QString DeCp1252(const QByteArray& bytes);

// Writes the given records as the whole file (temporary file, then rename).
// Raises VbError when it cannot be written.
void Grabar(const QString& ruta, const QVector<MascaraConsulta>& registros);

// The records of the file; nothing when the file is missing. A damaged file
// (a stray byte, a short record, an odd length) gives every whole record it
// holds, followed by the default definitions of the tables it has none for;
// the file itself is never written.
std::optional<QVector<MascaraConsulta>> Leer(const QString& ruta);

// The first record whose table, cleaned of Chr(0) and Chr(255) and trimmed,
// equals the trimmed table name, without regard to case.
std::optional<MascaraConsulta> Buscar(const QVector<MascaraConsulta>& registros, const QString& tabla);
}  // namespace mascaras

// Writes the default definitions to objConsulta().gRutaMascaraConsultas.
void GrabaMascaraConsultas();

}  // namespace kv
