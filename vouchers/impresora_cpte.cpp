/*
 * Reads the printer settings of a voucher type and letter from TA_CONFIG_IMP_CPTE: first the row
 * of the workstation, then, when that has none, the row with USUARIO Null. Each read and each
 * assignment is its own step of RunSteps, so the error dialog's Retry repeats only the step that
 * failed. The recordset is closed only when RunSteps reports that the steps ran through.
 */
#include "impresora_cpte.h"

#include "outside/db/conexion.h"
#include "outside/utilidades.h"
#include "outside/vb/errconv.h"
#include "outside/vb/textos.h"
#include "startup/errores.h"

namespace kv::vouchers {

namespace {

// A count column: the number its text begins with, rounded half to even.
int16_t cuenta(const Recordset& rs, const QString& columna) { return CInt(Val(ValorTexto(rs.Field(columna)))); }
}  // namespace

void ObtieneImpresoraComprobante(const QString& TC, const QString& Letra, QString& impresora, int16_t& copias,
                                 int16_t& lineas, QString& destinoDefault, QString& usuario) {
    ClsConexion& cn = objConexion();
    const ErrorReporter informar = ManejaErrorEn(QStringLiteral("ObtieneImpresoraComprobante"));
    RecordsetPtr rs;
    const QString base = QStringLiteral("SELECT * FROM TA_CONFIG_IMP_CPTE  with(nolock)  WHERE TC = ") +
                         LiteralTexto(TC) + QStringLiteral(" AND LETRA = ") + LiteralTexto(Letra);
    bool hayFila = false;
    const bool completo =
        RunSteps({
                     [&] {
                         // The key is filled first because the next step puts it in the WHERE of
                         // the first query.
                         if (Trim(usuario).isEmpty()) usuario = ClaveEquipoUsuario();
                     },
                     [&] { cn.AbrirRecordset(base + QStringLiteral(" AND USUARIO = ") + LiteralTexto(usuario), rs); },
                     [&] {
                         // BOF on a recordset just opened means it has no rows. Only then is rs
                         // replaced by the query for the row that serves every workstation.
                         if (!Obj(rs).BOF()) return;
                         cn.AbrirRecordset(base + QStringLiteral(" AND USUARIO IS NULL"), rs);
                     },
                     [&] {
                         // hayFila is taken once here, and the steps below read it, so each of
                         // them stays a no-op when there is no row.
                         hayFila = !Obj(rs).BOF();
                         if (!hayFila) {
                             impresora.clear();
                             copias = 0;
                         }
                     },
                     [&] {
                         if (hayFila) impresora = Trim(ValorTexto(Obj(rs).Field(QStringLiteral("impresora"))));
                     },
                     [&] {
                         if (hayFila) copias = cuenta(Obj(rs), QStringLiteral("CantCopias"));
                     },
                     [&] {
                         if (hayFila) lineas = cuenta(Obj(rs), QStringLiteral("CantLineas"));
                     },
                     [&] {
                         if (hayFila)
                             destinoDefault = Trim(ValorTexto(Obj(rs).Field(QStringLiteral("DestinoDefault"))));
                     },
                 },
                 informar);
    // After an Abort the recordset is not closed here. It is also skipped when no recordset was
    // ever opened.
    if (completo && rs) cn.CerrarRecordset(rs);
}

}  // namespace kv::vouchers
