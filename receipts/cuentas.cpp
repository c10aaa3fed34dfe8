/*
 * Looks up accounts in ma_cuentas for the receipt screens and reads the retention and discount
 * accounts from TA_CUENTASIVA. Each CuentaMedioPago and CuentaBanco function goes through
 * Consultar. Consultar searches by a first key, or by a second when the first is empty, then tests
 * the row's payment means and returns its description, and its code where asked. ObtenerCuentasIVA
 * runs its reads as steps whose errors go to the connection's ManejarError under the name
 * CuentaIVADF. Each function closes the recordset it opened before returning.
 */
#include "cuentas.h"

#include "recibo_textos.h"

#include "outside/db/conexion.h"
#include "outside/vb/errconv.h"
#include "outside/vb/textos.h"
#include "startup/config.h"
#include "startup/consultas_comunes.h"

namespace kv {

namespace {

// How the second key of a lookup is searched.
enum class Segunda { PorColumna, PorBuscarCuenta };

// The common search of the account lookups: the key tried first when it is
// not empty as given, else the second one when it is not blank. The row found
// comes back open in rs.
bool BuscarEnCuentas(const QString& primera, const char* columnaPrimera, const QString& segunda,
                     const char* columnaSegunda, Segunda modo, RecordsetPtr& rs) {
    ClsConexion& cn = objConexion();
    // The first key counts as given when it is not empty, even if it is only spaces. It is trimmed
    // only for the search, so a first key of "  " searches for an empty code and the second key is
    // never tried.
    if (!primera.isEmpty())
        return cn.BuscarRegistro(QStringLiteral("ma_cuentas"), Trim(primera), QLatin1String(columnaPrimera), rs, 8);
    const QString clave = Trim(segunda);
    // When both keys are empty or blank, no search is made and the lookup fails.
    if (clave.isEmpty()) return false;
    // BuscarCuenta is handed a local copy of the key and a local flag set to true, so any change
    // it makes to them stays here.
    if (modo == Segunda::PorBuscarCuenta) {
        QString codigo = clave;
        bool porOpcional = true;
        return BuscarCuenta(codigo, rs, true, porOpcional);
    }
    return cn.BuscarRegistro(QStringLiteral("ma_cuentas"), clave, QLatin1String(columnaSegunda), rs, 8);
}

// What the lookup tests on the row found.
using Prueba = bool (*)(const Recordset&);

// One lookup: search, test, description (and code) of the row found.
bool Consultar(const QString& primera, const char* columnaPrimera, const QString& segunda, const char* columnaSegunda,
               Segunda modo, Prueba prueba, QString& descripcion, QString* codigo) {
    RecordsetPtr rs;
    const bool hallada = BuscarEnCuentas(primera, columnaPrimera, segunda, columnaSegunda, modo, rs);
    // On a miss the recordset is closed, and the description and code keep the values the caller
    // gave.
    if (!hallada) {
        objConexion().CerrarRecordset(rs);
        return false;
    }
    // Descripcion and Codigo are read even when the test fails. A caller can get the description
    // of an account with the wrong payment means together with false.
    const bool resultado = prueba(*rs);
    descripcion = Trim(rs->Text(QStringLiteral("Descripcion")));
    if (codigo) *codigo = Trim(rs->Text(QStringLiteral("Codigo")));
    objConexion().CerrarRecordset(rs);
    return resultado;
}

QString MedioDePago(const Recordset& r) { return r.Text(QStringLiteral("MedioDePago")); }

QString ValidarRetencion(const QString& cuenta, const char* medio) {
    // Returns empty when the account is empty or no row has that code with that payment means.
    // Otherwise returns the account as given.
    if (cuenta.isEmpty()) return QString();
    ClsConexion& cn = objConexion();
    RecordsetPtr rs;
    cn.AbrirRecordset(QStringLiteral("select * from ma_cuentas where codigo = ") +
                          cn.FormatoSQL(cuenta, QStringLiteral("'")) + QStringLiteral(" and MedioDePago = '") +
                          QLatin1String(medio) + QLatin1Char('\''),
                      rs);
    const bool hallada = !rs->Eof();
    cn.CerrarRecordset(rs);
    return hallada ? cuenta : QString();
}

}  // namespace

void ObtenerCuentasIVA(QString& cuentaRetIVA, QString& cuentaRetIB, QString& cuentaRetGan, QString& cuentaDescuento,
                       bool esCobranza) {
    ClsConexion& cn = objConexion();
    RecordsetPtr rs;
    const auto reporter = [&cn](const VbError& e) { return cn.ManejarError(e, QStringLiteral("CuentaIVADF")); };
    // When esCobranza is true the CB_ columns are read, and otherwise the PG_ ones; the value is
    // trimmed.
    const auto columna = [&](const char* cobranza, const char* pago) {
        return Trim(Obj(rs).Text(QLatin1String(esCobranza ? cobranza : pago)));
    };
    const auto general = [&](QString& cuenta, const char* columnaGeneral) {
        if (cuenta.isEmpty()) cuenta = Trim(Obj(rs).Text(QLatin1String(columnaGeneral)));
    };
    bool vacia = false;
    const bool completo =
        RunSteps({
                     [&] { cn.AbrirRecordset(QStringLiteral("SELECT * FROM TA_CUENTASIVA with(nolock)  "), rs); },
                     [&] { vacia = Obj(rs).BOF(); },
                 },
                 reporter);
    // If the open or the BOF check does not complete, the error has been reported and all four
    // outputs keep the caller's values.
    if (!completo) {
        cn.CerrarRecordset(rs);
        return;
    }
    // An empty table clears the three retention accounts. The discount account then comes from the
    // configuration value CuentaDesCuentosObtenidos.
    if (vacia) {
        cuentaRetIVA.clear();
        cuentaRetGan.clear();
        cuentaRetIB.clear();
        RunStep([&] { cuentaDescuento = Cfg(QStringLiteral("CuentaDesCuentosObtenidos")); }, reporter);
        cn.CerrarRecordset(rs);
        return;
    }
    // Each retention account falls back to its general column when its own column is blank. For
    // example, on a payment with PG_RETIVA empty, the CFI_RETPERC value is used.
    RunSteps({
                 [&] { cuentaRetIVA = columna("CB_RETIVA", "PG_RETIVA"); },
                 [&] { general(cuentaRetIVA, "CFI_RETPERC"); },
                 [&] { cuentaRetGan = columna("CB_RETGAN", "PG_RETGAN"); },
                 [&] { general(cuentaRetGan, "CFI_RETIGAN"); },
                 [&] { cuentaRetIB = columna("CB_RETIB", "PG_RETIB"); },
                 [&] { general(cuentaRetIB, "CFI_RETIBTOS"); },
                 [&] { cuentaDescuento = columna("CB_DESCUENTO", "PG_DESCUENTO"); },
                 [&] {
                     // The discount account falls back to the configuration value rather than to a
                     // column.
                     if (Trim(cuentaDescuento).isEmpty())
                         cuentaDescuento = Cfg(QStringLiteral("CuentaDesCuentosObtenidos"));
                 },
             },
             reporter);
    cn.CerrarRecordset(rs);
}

bool CuentaMedioPagoEfectivo(const QString& codigoOpcional, QString& descripcion, const QString& cuenta) {
    // The description is cleared first, so a miss leaves it empty, unlike the other lookups. The
    // second key is resolved through BuscarCuenta rather than a column, and the row must have one
    // of the five listed payment means.
    descripcion.clear();
    return Consultar(
        cuenta, "Codigo", codigoOpcional, nullptr, Segunda::PorBuscarCuenta,
        [](const Recordset& r) {
            return MismoTextoQueAlguno(MedioDePago(r), {"EF", "RI", "RG", "RB", "RO"});
        },
        descripcion, nullptr);
}

// Searches by Codigo, or else by CodigoOpcional. The account is accepted only with payment means
// CH.
bool CuentaMedioPagoCheque(const QString& codigoOpcional, QString& descripcion, const QString& cuenta) {
    return Consultar(
        cuenta, "Codigo", codigoOpcional, "CodigoOpcional", Segunda::PorColumna,
        [](const Recordset& r) { return MismoTextoQueAlguno(MedioDePago(r), {"CH"}); }, descripcion, nullptr);
}

// Same search order as the cheque lookup, accepting payment means TJ.
bool CuentaMedioPagoTarjeta(const QString& codigoOpcional, QString& descripcion, const QString& cuenta) {
    return Consultar(
        cuenta, "Codigo", codigoOpcional, "CodigoOpcional", Segunda::PorColumna,
        [](const Recordset& r) { return MismoTextoQueAlguno(MedioDePago(r), {"TJ"}); }, descripcion, nullptr);
}

// The optional code is tried first and the account second. The row's trimmed Codigo is written to
// cuenta, so a search by optional code hands back the account code. The row must have TipoVista BC
// and payment means CH.
bool CuentaBancoCheque(const QString& codigoOpcional, QString& cuenta, QString& descripcion) {
    return Consultar(
        codigoOpcional, "CodigoOpcional", cuenta, "Codigo", Segunda::PorColumna,
        [](const Recordset& r) {
            return MismoTextoQueAlguno(r.Text(QStringLiteral("TipoVista")), {"BC"}) &&
                   MismoTextoQueAlguno(MedioDePago(r), {"CH"});
        },
        descripcion, &cuenta);
}

// Same order and code write-back as CuentaBancoCheque, accepting payment means DB with no
// TipoVista test.
bool CuentaMedioPagoDebito(const QString& codigoOpcional, QString& cuenta, QString& descripcion) {
    return Consultar(
        codigoOpcional, "CodigoOpcional", cuenta, "Codigo", Segunda::PorColumna,
        [](const Recordset& r) { return MismoTextoQueAlguno(MedioDePago(r), {"DB"}); }, descripcion, &cuenta);
}

// Each checks the account against one payment means through ValidarRetencion.
QString ValidarCuentaRI(const QString& cuenta) { return ValidarRetencion(cuenta, "RI"); }
QString ValidarCuentaRG(const QString& cuenta) { return ValidarRetencion(cuenta, "RG"); }
QString ValidarCuentaRB(const QString& cuenta) { return ValidarRetencion(cuenta, "RB"); }
QString ValidarCuentaRO(const QString& cuenta) { return ValidarRetencion(cuenta, "RO"); }

}  // namespace kv
