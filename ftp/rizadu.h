// The FTP transfer runner: one job described by a parameter text of items
// KEY=value; (DOWNLOAD, SERVER, USUARIO, PASSWORD, PUERTO, ARCHIVO, DIRWEB,
// DIRDESTINO, PROXY, PROXYPASS, REEMPLAZAR), shown in the notification window. A key is
// read only where an item begins (at the start of the text or after the ";"
// that ends an item, blanks skipped), without regard to case; a value
// holding ";" writes it twice (";;"), as ItemParametro does.
// The command file "ComandosI.txt" (one file name of DIRDESTINO a line) is
// read from the temporary folder (CarpetaTemporal): the program folder is
// read-only once installed.
//
// REEMPLAZAR=NO: the job's uploads never take the place of a file on the
// server: a name already taken there is written with "_2", "_3", ... before
// its extension (ArchivosEscritos says which). Without it a file of the same
// name is replaced.
//
// Fallback server: when the first server refuses the connection, the job is
// tried once more on the server named by the user setting
// "FTP/ServidorAlternativo" of the application "ZEZEREzeduru" (QSettings);
// when that setting is empty no second server is tried, and the job's user
// and password go nowhere else.
#pragma once

#include "outside/motivo_transferencia.h"

#include <QString>
#include <QStringList>

namespace kv::ftp {

// The settings store of the FTP layer (application "ZEZEREzeduru").
inline const char* const kAplicacionAjustes = "ZEZEREzeduru";

// The value of one key of a parameter text: the first item that begins with
// the key followed by one separator character (not a letter, digit or "_"),
// up to the ";" that ends the item (";;" is one ";" of the value). Empty
// when no item has the key. Raises error 6 for a text longer than 32767
// characters and error 5 when no ";" ends the key's item.
QString ValorParametro(const QString& texto, const QString& clave);
// One item of a parameter text: clave "=" valor ";", each ";" of the value
// written twice.
QString ItemParametro(const QString& clave, const QString& valor);

// The fallback server (empty when none is set).
QString ServidorAlternativo();
void SetServidorAlternativo(const QString& servidor);

// Runs one job. `fallo` comes back false only when a command-file job
// uploaded at least one of its files. An empty text opens the FTP window.
void EjecutarFTP(const QString& parametros, bool& fallo);

// The names (without folder) under which the last run's uploads wrote their
// files on the server, in order.
const QStringList& ArchivosEscritos();

// The texts put into the notification window during the last run, one
// "title|info" line per change (what the operator saw).
const QStringList& TextosNotificacion();

// Why the last run did not connect or did not transfer a file, in Spanish
// (empty `motivo` when nothing failed), with the transfer library's words
// for the error log. An upload tried again after a failure keeps the first
// failure's reason: a connection lost on the way is told as that, not as
// the second try's (a server that no longer answers).
const MotivoTransferencia& MotivoUltimoFallo();

}  // namespace kv::ftp
