// The error dialog, its log "KVERR.LOG", the database error rows and the
// date-text patterns of the shared code.
#pragma once

#include "outside/vb/errconv.h"
#include "outside/vb/seams.h"
#include "outside/vb/vb.h"

#include <QString>
#include <vector>

namespace kv {

// The temporary folder: TEMP, then TMP, trimmed; else the workstation's
// folder; always ending with the separator "/".
QString CarpetaTemporal();

// Shows the error (number, description, routine) with Abort, Retry and
// Ignore (or the buttons given), appends a line to KVERR.LOG and returns
// the answer (0 when the error number is 0). The line names the routine;
// without one, the program or component that raised the error.
int ManejaError(const VbError& error, int botones = 18, const QString& rutina = QString());
inline int ManejaError(const VbError& error, const QString& rutina) { return ManejaError(error, 18, rutina); }
// Appends one line to KVERR.LOG, as ManejaError does, for a message that was
// told to the operator some other way (the line is one line: breaks become
// blanks). Never raises.
// A line already in the log for the same routine, message and answer in this
// run is not written again.
void AnotarEnLog(const QString& rutina, const QString& mensaje, int respuesta);
// The line of an error or warning box shown through the dialog seam (the
// box's title names where it came from; the program when it has none).
void AnotarCaja(const ui::ShownBox& caja);
// An ErrorReporter for RunSteps that reports through ManejaError (with the
// buttons given: a routine that cannot repeat its step offers no Retry).
ErrorReporter ManejaErrorEn(const QString& rutina, int botones = 18);

// A run that nobody watches (the unattended mailing of a voucher). While one
// lives, ManejaError asks nobody: it writes its log line, keeps the error here
// and answers with the button that leaves (Abort, Cancel, No or OK); routines
// that would show a notice keep their reason here instead (Anotar). Any other
// message box of any routine is not shown either: its text is kept here (as
// error kErrAvisoSinOperador, its title the source), written to KVERR.LOG and
// answered with the button that leaves; a dialog is cancelled unseen. Scopes
// nest; the innermost one keeps the errors.
inline constexpr long kErrAvisoSinOperador = 1000;
class SinOperador {
public:
    SinOperador();
    ~SinOperador();
    SinOperador(const SinOperador&) = delete;
    SinOperador& operator=(const SinOperador&) = delete;
    // Whether a run without an operator is going on.
    static bool Activo();
    // Keeps an error of the current run (nothing when none is going on).
    static void Anotar(const VbError& error);
    // The errors kept so far, oldest first.
    const std::vector<VbError>& errores() const { return errores_; }

private:
    SinOperador* anterior_;
    std::vector<VbError> errores_;
};

// Writes one AUX_ERR row (errors ignored).
void GrabarError(const QString& sentencia, QString& proceso, long numeroError, const QString& descripcion);

QString FechaHoraTexto();  // "dd/mm/yy hh:mm"
QString FechaTexto();      // "dd/mm/yy"
QString HoraTexto();       // "hh:mm"

// The executable's name without folder or extension.
QString NombreEjecutable();

}  // namespace kv
