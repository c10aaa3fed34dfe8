// The FTP transfer runner: one job described by a parameter text of items
// KEY=value; (DOWNLOAD, SERVER, USUARIO, PASSWORD, PUERTO, ARCHIVO, DIRWEB,
// DIRDESTINO, PROXY, PROXYPASS), shown in the notification window. The
// command file "ComandosI.txt" (one file name of DIRDESTINO a line) is read
// from the temporary folder (CarpetaTemporal): the program folder is
// read-only once installed.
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

// The value of one key of a parameter text (the first occurrence of the
// key, one separator character skipped, up to the next ";"). Raises error 6
// for a text longer than 32767 characters and error 5 when no ";" follows.
QString ValorParametro(const QString& texto, const QString& clave);

// The fallback server (empty when none is set).
QString ServidorAlternativo();
void SetServidorAlternativo(const QString& servidor);

// Runs one job. `fallo` comes back false only when a command-file job
// uploaded at least one of its files. An empty text opens the FTP window.
void EjecutarFTP(const QString& parametros, bool& fallo);

// The texts put into the notification window during the last run, one
// "title|info" line per change (what the operator saw).
const QStringList& TextosNotificacion();

// Why the last run did not connect or did not transfer a file, in Spanish
// (empty `motivo` when nothing failed), with the transfer library's words
// for the error log.
const MotivoTransferencia& MotivoUltimoFallo();

}  // namespace kv::ftp
