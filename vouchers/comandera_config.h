// The kitchen-printer file "Comanderas.cfg" of the program folder: fixed
// records of 910 bytes, one per workstation and printer, seventeen
// fixed-length text fields of windows-1252 padded with blanks, no
// separators. The program only reads it; it is prepared outside.
#pragma once

#include <QByteArray>
#include <QString>

namespace kv {

struct ConfigComandera {
    QString ClaveEquipo;      // computer name "|" user name
    QString NombreComandera;  // printer name; empty: the record is ignored
    QString Puerto;           // "COM" and the port number
    QString Reservado1;
    QString ImprimeEncabezado1;  // "S": header line 1
    QString Encabezado1;         // blank: the company name
    QString ImprimeEncabezado2;  // "S": header line 2
    QString Encabezado2;         // blank: the company address
    QString ImprimeComprobante;  // "S": the voucher type and number line
    QString ImprimeCliente;      // "S": the customer line
    QString ImprimePie;          // "S": the trailer line
    QString Pie;
    QString Reservado2;
    QString Reservado3;
    QString Reservado4;
    QString ImprimeFormatoItems;  // "S": quantity and price line per item
    QString Reservado5;
};

namespace comandera {
inline constexpr int kLargoRegistro = 910;
inline constexpr const char* kArchivo = "Comanderas.cfg";

// One record from its 910 bytes (each field at its full width).
ConfigComandera Decodificar(const QByteArray& registro);
// The record as its 910 bytes (fields cut or padded with blanks); for
// preparing files and for tests.
QByteArray Codificar(const ConfigComandera& c);

// A switch field is on when it holds "S" in either case.
bool Activado(const QString& interruptor);

// The usable text of a field, trimmed.
QString Texto(const QString& campo);
}  // namespace comandera

// The record of the last search: the one that matched, else the last read.
extern ConfigComandera gConfigComandera;

// Looks for this workstation's kitchen printer (the key is the computer
// name "|" the user name, without regard to case); an empty name asks for
// its first record with a printer name, else the printer of that name
// (without regard to case). Sets Encontrado to True when found and never
// to False. A missing, empty or unreadable file finds nothing and is never
// created; a trailing partial record is not read.
void LeerConfigComandera(bool& Encontrado, const QString& NombreBuscado);

}  // namespace kv
