/*
 * Reads and writes single keys of the configuration table on the main or the statistics
 * connection, each call a fresh query. leer builds the SELECT and runs its steps through RunSteps
 * with a reporter whose answer decides whether an error stops the read; it turns a missing key
 * into one blank. grabar inserts the key when it is absent, else overwrites its row, with errors
 * ignored. The public functions only choose the connection and how errors are answered. The
 * start-up globals are defined here too.
 */
#include "config.h"

#include "errores.h"
#include "outside/db/conexion.h"
#include "outside/vb/errconv.h"
#include "outside/vb/seams.h"

#include <optional>

namespace kv {

QString gSeccionIni;
QString gUsuarioLogeado;
QString gMenu;
QString gParametroAdicional;
QString gCaja = QStringLiteral("1");
QString gConexionReporte;
int16_t gTimeOut = 0;
QVariant gFlatToolbars;
int32_t gColorLetra = 0;
int32_t gColorFondo = 0;
QString gTablaConfiguracion;

namespace {

// The configuration table: the one start-up chose, else the family's.
const QString& TablaConfiguracion() {
    // Filled on first use, so a read made before start-up chose a table still queries the family's
    // table; the name chosen here stays in the global.
    if (Trim(gTablaConfiguracion).isEmpty()) gTablaConfiguracion = QStringLiteral("TA_CONFIGURACION");
    return gTablaConfiguracion;
}

// The readers act on Ignore only (any other answer leaves with ""): they
// offer Abort and Ignore, never a Retry they would not do.
ErrorReporter dialogoDe(const QString& rutina) {
    return
        [rutina](const VbError& e) { return ManejaError(e, ui::vbAbortIgnore | ui::vbCritical, rutina) == 5 ? 5 : 3; };
}

QString leer(ClsConexion& cn, const ErrorReporter& reporter, bool exigirConexion, const QString& clave,
             QString* valorAux) {
    // With no connection the read gives "" without a query or a box, unlike a missing key's " ".
    if (exigirConexion && !cn.Conectado()) return QString();
    QString resultado;
    RecordsetPtr rs;
    QString sql;
    bool completo = RunSteps(
        {
            [&] {
                sql = QStringLiteral("SELECT VALOR, valoraux FROM ") + TablaConfiguracion() +
                      QStringLiteral(" with(nolock)  WHERE CLAVE = ") + cn.FormatoSQL(Trim(clave), QStringLiteral("'"));
                QString k = Trim(clave);
                // For these two keys the whole statement, table name and quoted key included, is
                // upper-cased, so "[fecha hasta]" is looked up as "[FECHA HASTA]".
                if (k.compare(QLatin1String("[FECHA HASTA]"), Qt::CaseInsensitive) == 0 ||
                    k.compare(QLatin1String("[FECHA DESDE]"), Qt::CaseInsensitive) == 0)
                    sql = sql.toUpper();
            },
            [&] { cn.AbrirRecordset(sql, rs, adOpenForwardOnly, adLockReadOnly); },
            [&] {
                // No row gives one blank, so a caller can tell a missing key (" ") from a failed
                // read ("").
                if (Obj(rs).BOF()) {
                    resultado = QStringLiteral(" ");
                    if (valorAux) valorAux->clear();
                } else {
                    resultado = Obj(rs).Text(QStringLiteral("Valor"));
                    if (valorAux) *valorAux = Obj(rs).Text(QStringLiteral("ValorAux"));
                }
            },
            [&] { cn.CerrarRecordset(rs); },
            [&] {
                // The key is compared untrimmed; a missing THEME gives " ", which trims to empty,
                // so it reads "1".
                if (clave.compare(QLatin1String("THEME"), Qt::CaseInsensitive) == 0 && Trim(resultado).isEmpty())
                    resultado = QStringLiteral("1");
            },
        },
        reporter);
    // A stopped run may have skipped the closing step, so the recordset is closed here with errors
    // ignored before "" is returned.
    if (!completo) {
        IgnoreError([&] { cn.CerrarRecordset(rs); });
        return QString();
    }
    return resultado;
}

void grabar(ClsConexion& cn, const QString& clave, const QVariant& valor, const QString& valorAux, bool politica,
            const QString& grupo, bool recortar) {
    RecordsetPtr rs;
    QString sql = QStringLiteral("SELECT * FROM ") + TablaConfiguracion() +
                  QStringLiteral(" with(nolock)  WHERE CLAVE = ") + cn.FormatoSQL(clave, QStringLiteral("'"));
    bool abierto = false;
    IgnoreErrors({
        [&] {
            // abierto records a successful open, so Update is never tried on a recordset that did
            // not open.
            cn.AbrirRecordset(sql, rs, adOpenDynamic, adLockOptimistic);
            abierto = true;
        },
        [&] {
            // An existing row is overwritten in place rather than a second row being added for the
            // same key.
            if (Obj(rs).BOF()) Obj(rs).AddNew();
            else Obj(rs).MoveFirst();
        },
        [&] { Obj(rs).SetField(QStringLiteral("Grupo"), ValorTexto(grupo)); },
        [&] { Obj(rs).SetField(QStringLiteral("Clave"), Trim(clave).toUpper()); },
        [&] {
            if (recortar) Obj(rs).SetField(QStringLiteral("Valor"), Trim(ValorTexto(valor)));
            else Obj(rs).SetField(QStringLiteral("Valor"), valor);
        },
        [&] { Obj(rs).SetField(QStringLiteral("PoliticaNegocio"), politica ? 1 : 0); },
        [&] {
            // An empty valorAux leaves an existing row's ValorAux as it was.
            if (!valorAux.isEmpty()) Obj(rs).SetField(QStringLiteral("ValorAux"), Trim(valorAux));
        },
        [&] {
            if (abierto) Obj(rs).Update();
        },
        [&] { cn.CerrarRecordset(rs); },
    });
}

}  // namespace

QString Cfg(const QString& clave, QString* valorAux) {
    return leer(objConexion(), dialogoDe(QStringLiteral("Cfg")), true, clave, valorAux);
}

QString CfgSinDialogo(const QString& clave) {
    std::optional<VbError> error;
    // Keeps the error and answers Abort (3), so leer stops and returns ""; the kept error is then
    // raised to the caller.
    const ErrorReporter guardar = [&](const VbError& e) {
        error = e;
        return 3;
    };
    const QString valor = leer(objConexion(), guardar, true, clave, nullptr);
    if (error) throw *error;
    return valor;
}

QString CfgKV(const QString& clave, QString* valorAux) {
    // No connection check is made here: the statistics connection is queried whatever its state.
    return leer(objConexionEstadisticas(), dialogoDe(QStringLiteral("CfgKV")), false, clave, valorAux);
}

void GrabaDfg(const QString& clave, const QVariant& valor, const QString& valorAux, bool politicaNegocio,
              const QString& grupo, bool recortarValor) {
    grabar(objConexion(), clave, valor, valorAux, politicaNegocio, grupo, recortarValor);
}

void GrabaCfgKV(const QString& clave, const QVariant& valor, const QString& valorAux, bool politicaNegocio,
                const QString& grupo, bool recortarValor) {
    grabar(objConexionEstadisticas(), clave, valor, valorAux, politicaNegocio, grupo, recortarValor);
}

}  // namespace kv
