// File helpers of the shared code: existence checks, a block copy, the
// one-at-a-time temporary text file, opening a document with its program
// and the mail footer page.
#pragma once

#include <QString>
#include <cstdint>

namespace kv {

// True when the file can be opened for reading (folders and missing files: False).
bool ExisteArchivo(const QString& ruta);
// The same after removing every double quote from the path.
bool VerificaArchivo(const QString& ruta);
// Copies the whole file; the destination is replaced only by a complete copy.
// When the copy could not be written whole, `motivo` gets why ("no queda
// espacio en el disco", ...); a source that can't be read leaves it empty.
bool CopiaArchivo(const QString& origen, const QString& destino, QString* motivo = nullptr);

// The temporary text file, by operation code: 1 create (a given path or the
// temporary folder, hhmmss and the extension) and write the line when not
// blank; 2 write the line (CR LF for ".xls" names, else CR CR LF); 3 close
// and open it with its program; 4 close and delete it. The path of the
// current file comes back in ruta (not after a call ended by an error).
void ArchivoTemporal(int16_t& codigo, QString& linea, QString& extension, QString& ruta);

// Opens the file with the desktop's program for it (a path with a blank
// and no quote is quoted first).
void AbreArchivoAsociado(const QString& ruta, bool mostrar);

// Writes "PiePag.htm" in the temporary folder (the company name in bold)
// and returns its path in ruta; ruta comes back empty when the page could
// not be written whole (the error is told), and an earlier page stays.
void GeneraPiePagina(QString& ruta);

// The user's data folder, where the program keeps the files it writes for
// later (the program folder is read-only once installed): the platform's
// application data location (XDG_DATA_HOME on Linux), else the temporary
// folder; with a trailing "/". Not created here.
QString CarpetaDatosUsuario();

}  // namespace kv
