// The utility, workstation and INI objects of the family.
#pragma once

#include "outside/cifrado.h"
#include "outside/vb/errconv.h"
#include "outside/vb/vb.h"

#include <QString>
#include <QVariant>

class QWidget;

namespace kv {

class ClsUtilidades {
public:
    // The folder with a trailing separator ("\" and "/" both accepted; the
    // result ends with "/").
    QString NormalizarCarpeta(const QString& carpeta) const;
    QString ValorTexto(const QVariant& v) const { return kv::ValorTexto(v); }
    double ValorNumerico(const QString& texto) const;  // regional number; blank 0; else error 13
    long ValorEntero(const QString& texto) const;      // whole number of the leading number
    // The text cut or padded with blanks on the right to the width.
    QString AlinearIzquierda(const QString& texto, int ancho) const;
    // The text padded with blanks on the left to the width; a longer text is
    // kept whole (never cut).
    QString AlinearDerecha(const QString& texto, int ancho) const;
    // The usable text of a fixed-length record field: up to its first Chr(0),
    // without the blanks that pad it on the right.
    QString TextoCampoFijo(const QString& campo) const;
    QString CompletarAncho(const QString& texto, int ancho = -1) const;
    QString QuitarCaracter(const QString& texto, const QString& c1, const QString& c2 = QString()) const;
    QString Reemplazar(const QString& texto, const QString& buscar, const QString& reemplazo) const;
    int ContarPalabras(const QString& texto) const;
    // The text without control characters (tabs, carriage returns and line
    // feeds are kept) and without blanks at either end.
    QString LimpiarTexto(const QString& texto) const;
    QString Cifrar(const QString& t) const { return kv::Cifrar(t); }
    QString Descifrar(const QString& t) const { return kv::Descifrar(t); }
    // Modal date picker: the date text in the user's short form; empty when cancelled.
    void SeleccionarFecha(QString& fecha, QWidget* padre = nullptr) const;
    // Error dialog with the routine name; returns the answer (4, 5, 3).
    int MostrarError(const VbError& e, const QString& rutina) const;
    // Form hooks.
    void PrepararFormulario(QWidget* form, int opcion = 0) const;
    void AbrirFormulario(QWidget* form, const QString& extra = QString()) const;
    void CerrarFormulario(QWidget* form, const QString& extra = QString()) const;
};

class ClsEquipo {
public:
    QString NombreEquipo() const;   // KV_EQUIPO overrides (tests)
    QString NombreUsuario() const;  // KV_USUARIO (tests), USER, LOGNAME, else the login user
    QString CarpetaTemporal() const;
    // Opens a document with the desktop's handler; result > 32 on success.
    long AbrirArchivo(const QString& archivo) const;
};

class ClsIni {
public:
    // The value of a key, or the default when file, section or key is
    // missing. Sections and keys without regard to case; a bare file name is
    // looked for in the program folder without regard to case. The value is
    // the whole text after the line's first "=", blanks around it trimmed
    // (";", ",", "#" and "\" in it are the value's own); one written in
    // double quotes reads without them. A line that begins with ";" or "#"
    // is a comment. A file that is valid UTF-8 (with or without a BOM) is
    // read as UTF-8, any other in the workstations' code page
    // (windows-1252).
    QString LeerValor(const QString& archivo, const QString& seccion, const QString& clave,
                      const QString& porDefecto) const;
    // Writes the key so that it reads back as given (in double quotes when
    // blanks at its ends or quotes around it would be lost). Only the key's
    // line changes, or it is added after the last key of its section (the
    // section at the end of the file when there is none), in the file's code
    // page and line ends; every other line keeps its bytes. A file of plain
    // ASCII (or a new one, with CRLF) takes windows-1252, or UTF-8 for a value
    // that page can't hold. False, and the file as it was, when the file
    // could not be written whole, for a value of more than one line, or for
    // one that the file's code page can't hold.
    bool EscribirValor(const QString& archivo, const QString& seccion, const QString& clave,
                       const QString& valor) const;
    // The file actually used for a name (empty when none exists).
    static QString Resolver(const QString& archivo);
};

ClsUtilidades& objUtilidades();
ClsEquipo& objEquipo();
ClsIni& objIni();

// The program's temporary folder: TEMP, then TMP, trimmed; else the
// workstation's folder (ClsEquipo::CarpetaTemporal); always ending with "/".
QString CarpetaTemporalPrograma();

// The workstation's user key: the computer name, "|" and the user name, as
// the workstation reports them (neither upper-cased nor cut).
QString ClaveEquipoUsuario();

// Finds a file in a folder without regard to case; "\" in the name is read
// as the folder separator. Returns the path, or the empty text.
QString BuscarArchivoSinMayusculas(const QString& ruta);

}  // namespace kv
