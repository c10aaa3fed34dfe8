/*
 * Reads which receipt was applied to a voucher and totals the cash and card lines of that
 * receipt's accounting entry. ObtieneMediosPagoAplicacion runs two queries in order. First,
 * mv_aplicacion gives the receipt's point of sale, number and letter. Then mv_asientos joined with
 * ma_cuentas gives its lines, and one Medio per means of payment folds each line into a running
 * total and a description.
 */
#include "medios_pago.h"

#include "outside/db/conexion.h"
#include "outside/vb/textos.h"

namespace kv::vouchers {

namespace {

// An amount column as money (Null: 0).
Moneda importe(const QVariant& v) {
    // Null counts as zero. Text is first parsed in the invariant notation, and only when that
    // fails is the value taken as a double.
    if (v.isNull()) return Moneda();
    Moneda m;
    if (Moneda::parseInvariant(v.toString().trimmed(), m)) return m;
    return Moneda::fromDouble(v.toDouble());
}

// One means of payment being added up.
struct Medio {
    // References into a local sum and the caller's description: sumar writes through them, so a
    // description may already be set when a later row raises, while the amounts reach the caller
    // only after the loop.
    Moneda& total;
    QString& descripcion;
    QString primera;
    const QString generica;

    void sumar(const Recordset& rs) {
        const QString d = ValorTexto(rs.Field(QStringLiteral("DESCRIPCION")));
        // The first non-empty description is kept. For example, rows "Caja" D 100 and "Caja 2" H
        // 30 give a total of 70 and the description "EFECTIVO"; any side other than "D" subtracts.
        if (primera.isEmpty()) primera = d;
        descripcion = d;
        if (descripcion.compare(primera, Qt::CaseInsensitive) != 0) descripcion = generica;
        const Moneda m = importe(rs.Field(QStringLiteral("importe")));
        if (ValorTexto(rs.Field(QStringLiteral("DEBE-HABER"))).compare(QLatin1String("D"), Qt::CaseInsensitive) == 0)
            total += m;
        else total = total - m;
    }
};
}  // namespace

void ObtieneMediosPagoAplicacion(const QString& TC, const QString& IdComprobante, Moneda& efectivo, Moneda& tarjeta,
                                 QString& descripcionEfectivo, QString& descripcionTarjeta) {
    ClsConexion& cn = objConexion();
    const QString recibo =
        TC.compare(QLatin1String("FP"), Qt::CaseInsensitive) == 0 ? QStringLiteral("CBFP") : QStringLiteral("CBCT");
    // Reset first, so the early return when no receipt applies leaves 0 and empty texts.
    efectivo = Moneda();
    tarjeta = Moneda();
    descripcionEfectivo.clear();
    descripcionTarjeta.clear();
    // For example, "000100001234A" splits as "0001", "00001234" and "A".
    const QString sucursal = IdComprobante.mid(0, 4), numero = IdComprobante.mid(4, 8),
                  letra = IdComprobante.mid(12, 1);

    RecordsetPtr rs;
    cn.AbrirRecordset(QStringLiteral("select * from mv_aplicacion where (tc = ") + LiteralTexto(recibo) +
                          QStringLiteral(" ) and sucursal_origen = ") + LiteralTexto(sucursal) +
                          QStringLiteral(" and numero_origen = ") + LiteralTexto(numero) +
                          QStringLiteral(" and letra_origen = ") + LiteralTexto(letra),
                      rs);
    if (Obj(rs).BOF()) return;
    const QString suc = ValorTexto(rs->Field(QStringLiteral("Sucursal")));
    const QString num = ValorTexto(rs->Field(QStringLiteral("Numero")));
    const QString let = ValorTexto(rs->Field(QStringLiteral("Letra")));
    cn.CerrarRecordset(rs);

    cn.AbrirRecordset(QStringLiteral("Select cuenta,importe, mediodepago, [DEBE-HABER], DESCRIPCION  from mv_asientos "
                                     "INNER JOIN ma_cuentas on cuenta = codigo where tc = ") +
                          LiteralTexto(recibo) + QStringLiteral(" and sucursal = ") + LiteralTexto(suc) +
                          QStringLiteral(" and numero = ") + LiteralTexto(num) + QStringLiteral(" and letra = ") +
                          LiteralTexto(let) + QStringLiteral("  and not MedioDePago is null"),
                      rs);
    Moneda sumaEfectivo, sumaTarjeta;
    Medio ef{sumaEfectivo, descripcionEfectivo, QString(), QStringLiteral("EFECTIVO")};
    Medio tj{sumaTarjeta, descripcionTarjeta, QString(), QStringLiteral("TARJETA")};
    for (; !Obj(rs).Eof(); rs->MoveNext()) {
        // The code as stored: "EF " (with a blank) is neither.
        const QString medio = ValorTexto(rs->Field(QStringLiteral("mediodepago")));
        // Lines with any other code are skipped.
        if (medio.compare(QLatin1String("EF"), Qt::CaseInsensitive) == 0) ef.sumar(*rs);
        else if (medio.compare(QLatin1String("TJ"), Qt::CaseInsensitive) == 0) tj.sumar(*rs);
    }
    cn.CerrarRecordset(rs);
    efectivo = sumaEfectivo;
    tarjeta = sumaTarjeta;
}

}  // namespace kv::vouchers
