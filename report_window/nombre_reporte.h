// Report-file resolution: report and voucher names become report files
// through the report table TA_REPORTES, with per-workstation entries, the
// files of up to four printed copies, fixed fallbacks, the default form of
// a type and the delivery-note and electronic-voucher form rules.
//
// Report files are found without regard to case in their folder; stored
// names written with "\" folders are read with "/".
#pragma once

#include <QDate>
#include <QString>
#include <array>

namespace kv {

// The files of copies 1 to 4 (index 0 is copy 1).
using ArchivosCopias = std::array<QString, 4>;

// The report file for a report or voucher name ("Out_Quevandil", "FC-A").
// dato blank: the entry of this workstation and user is tried first.
// archivos, when given, receives the files of the four copies. idComprobante
// is the voucher id (branch 4, number 8, letter 1), empty for reports.
// Errors go to the error dialog with the routine "NombreReporte$".
QString NombreReporte(const QString& tipoCpte, const QString& dato = QString(), ArchivosCopias* archivos = nullptr,
                      const QString& idComprobante = QString());

// While one lives (one request), each missing report file is told to the
// operator once: the first check that misses it tells, later ones of the
// same file stay silent. Nested ones share the outermost's memory; without
// one, every missing file is told.
class AvisosDeArchivo {
public:
    AvisosDeArchivo();
    ~AvisosDeArchivo();
    AvisosDeArchivo(const AvisosDeArchivo&) = delete;
    AvisosDeArchivo& operator=(const AvisosDeArchivo&) = delete;

private:
    bool propio_ = false;
};
// True when the operator is to be told that this report file is missing
// (files compared without regard to case); the request remembers it.
bool AvisarArchivoFaltante(const QString& archivo);

// Makes sure that a report file can be used: an empty name becomes the
// default form of the type (or a shorter type code's form, or the purchase
// form), a name without ".rpt" is placed in the program folder, and a file
// that doesn't exist is reported and replaced by the default form when that
// one exists (else it stays as named, missing). archivo is set to the result
// too.
QString VerificarArchivoReporte(QString& archivo, const QString& tipoCpte);

// The form rules of vouchers, in the order NombreReporte runs them.
struct DatosElectronico {
    bool electronico = false;
    QString fechaComprobante;
};
// The voucher is electronic (and its date) when the electronic-voucher view
// holds it.
DatosElectronico VerificarComprobanteElectronico(const QString& tc, const QString& idComprobante);
// A delivery note of letter "R" prints with its business unit's "RM-R.rpt"
// (or the configured form folder's).
void ReglaRemito(const QString& tc, const QString& idComprobante, QString& resultado, ArchivosCopias* archivos);
// An electronic voucher prints with "e" & name & ".RPT" from its point of
// sale's form folder (or the configured one), "_SINQR.RPT" before the first
// day of QR printing.
void ReglaFormulariosElectronicos(const DatosElectronico& datos, const QString& nombre, const QString& idComprobante,
                                  QString& resultado, ArchivosCopias* archivos);

// A date text as the family stores it: the user's short date, or an ISO
// date (with or without time). Raises the type error (13) otherwise.
QDate FechaDeTexto(const QString& texto);

}  // namespace kv
