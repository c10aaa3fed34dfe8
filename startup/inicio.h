// The program's start-up: parameters, connections and start-up values.
#pragma once

#include <QString>
#include <functional>

namespace kv {

// Starts the program: parameters from the text (or the command line, or the
// INI file when usarIni), the main and statistics connections (the program
// ends when no connection results), the start-up values.
void IniciarConexion(bool usarIni, const QString& parametros, QString& cadenaConexion, int opcionConexion);
void ConectarEstadisticas();
QString ExtraerServidor(const QString& servidor);

// Starts the lookup dispatcher on the main connection once it is open
// (wired by the program; unset: the start-up starts no dispatcher).
extern std::function<void(const QString& cadenaConexion)> gIniciarConsultas;

// The value of one "@Key=value;" pair of a start-up parameter text.
QString LeerParametro(const QString& texto, const QString& clave);

// The command line as the runtime reports it (the arguments, without the
// program's own path), joined by blanks.
QString LineaDeComandos();
void SetLineaDeComandos(const QString& texto);

// Settings of the program (file "kestrova.conf" in the program folder,
// section [Ajustes]); the built-in values of the family are their defaults.
// Read as the INI files of the family (ClsIni): a value is the whole text
// after the "=", and may hold any character. EscribirAjuste writes one so
// that it reads back as given; false, and the file as it was, when it can't.
QString Ajuste(const QString& clave, const QString& porDefecto);
bool EscribirAjuste(const QString& clave, const QString& valor);

// Name of the statistics database (also its login user and password).
QString BaseEstadisticas();

}  // namespace kv
