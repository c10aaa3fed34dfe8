/*
 * Answers three look-ups on the main connection: the server's date with a configured or local
 * fallback, an account found by either of its two codes, and a business unit's name and tax number
 * with the company's configured values behind them. Failures of the date query are swallowed and
 * routed to FechaServidorRespaldo. The account search leaves its last recordset open for the
 * caller to use.
 */
#include "consultas_comunes.h"

#include "cargar_config.h"
#include "config.h"
#include "outside/utilidades.h"
#include "outside/vb/errconv.h"

namespace kv {

QDateTime FechaServidorRespaldo() {
    QDateTime resultado = QDateTime::currentDateTime();
    IgnoreError([&] {
        // Without the operating-date setting the workstation clock is kept, milliseconds included.
        if (!gUsaFechaOperHasta) return;
        const QString v = Trim(Cfg(QStringLiteral("FECHAOPERHASTA")));
        const int sp = v.indexOf(QLatin1Char(' '));
        // Text before the first blank is the date; a missing key (" ") trims to empty and gives an
        // invalid date, so the clock stays.
        const QDate d = ParseShortDate(sp > 0 ? v.left(sp) : v);
        if (!d.isValid()) return;
        QTime t(0, 0);
        if (sp > 0) {
            const QString h = Trim(v.mid(sp + 1));
            t = QTime::fromString(h, QStringLiteral("H:mm:ss"));
            if (!t.isValid()) t = QTime::fromString(h, QStringLiteral("H:mm"));
            // A time part that reads neither as H:mm:ss nor as H:mm drops the whole configured
            // value, not just its time; with no time part the date is taken at midnight.
            if (!t.isValid()) return;
        }
        resultado = QDateTime(d, t);
    });
    return resultado;
}

QDateTime FechaServidor() {
    ClsConexion& cn = objConexion();
    RecordsetPtr rs;
    QDateTime resultado;
    IgnoreErrors({
        [&] {
            cn.AbrirRecordset(QStringLiteral("select  getDate() as fecha"), rs, adOpenForwardOnly, adLockReadOnly, -1);
        },
        [&] {
            if (!rs || rs->Eof()) return;
            const QVariant v = rs->Field(QStringLiteral("fecha"));
            // A date that comes back as text has its first 19 characters tried as ISO, then as
            // date and time separated by a blank.
            QDateTime f = v.typeId() == QMetaType::QDateTime
                              ? v.toDateTime()
                              : QDateTime::fromString(v.toString().trimmed().left(19), Qt::ISODate);
            if (!f.isValid())
                f = QDateTime::fromString(v.toString().trimmed().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (f.isValid())
                resultado = QDateTime(f.date(), QTime(f.time().hour(), f.time().minute(), f.time().second()));
        },
        [&] { cn.CerrarRecordset(rs); },
    });
    // No row, or a query that could not run: the fallback.
    if (!resultado.isValid()) resultado = FechaServidorRespaldo();
    return resultado;
}

bool BuscarCuenta(QString& codigo, RecordsetPtr& rs, bool soloLectura, bool& porCodigoOpcional) {
    ClsConexion& cn = objConexion();
    auto abrir = [&](const char* columna) {
        const QString sql = QStringLiteral("SELECT * FROM MA_CUENTAS  with(nolock)  WHERE ") + QLatin1String(columna) +
                            QStringLiteral(" =  ") + cn.FormatoSQL(codigo, QStringLiteral("'"));
        if (soloLectura) cn.AbrirRecordset(sql, rs, adOpenForwardOnly, adLockReadOnly, -1);
        else cn.AbrirRecordset(sql, rs, adOpenDynamic, adLockOptimistic, -1);
        return !rs->Eof();
    };
    // Example: with porCodigoOpcional false and "A1" missing as Codigo but present as
    // CodigoOpcional, the second query below finds it, sets the flag and replaces codigo with the
    // account's Codigo.
    if (abrir(porCodigoOpcional ? "CodigoOpcional" : "Codigo")) {
        codigo = objUtilidades().ValorTexto(rs->Field(QStringLiteral("Codigo")));
        return true;
    }
    // Asked by optional code and not found, the Codigo query decides; codigo and the flag stay as
    // given.
    if (porCodigoOpcional) return abrir("Codigo");
    if (abrir("CodigoOpcional")) {
        porCodigoOpcional = true;
        codigo = objUtilidades().ValorTexto(rs->Field(QStringLiteral("Codigo")));
        return true;
    }
    return false;
}

void ObtenerUnidadNegocio(const QString& unidad, QString& nombre, QString& cuit) {
    RecordsetPtr rs;
    nombre.clear();
    cuit.clear();
    if (!unidad.isEmpty()) {
        const QString codigo = objUtilidades().CompletarAncho(unidad, 4);
        if (objConexion().BuscarRegistro(QStringLiteral("v_ta_unidadNegocio"), codigo, QStringLiteral("codigo"), rs,
                                         8)) {
            nombre = objUtilidades().ValorTexto(rs->Field(QStringLiteral("razon_social")));
            cuit = objUtilidades().ValorTexto(rs->Field(QStringLiteral("Cuit")));
            // A unit row without a tax number drops its name too, so both values then come from
            // the configuration.
            if (cuit.isEmpty()) nombre.clear();
        }
    }
    // Each fallback is separate: a unit with a tax number but no name takes the configured NOMBRE;
    // a missing key gives " ".
    if (nombre.isEmpty()) nombre = Cfg(QStringLiteral("NOMBRE"));
    if (cuit.isEmpty()) cuit = Cfg(QStringLiteral("cuit"));
    rs.reset();
}

}  // namespace kv
