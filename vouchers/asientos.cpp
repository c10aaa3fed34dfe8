#include "asientos.h"

#include "outside/db/conexion.h"
#include "outside/report/formula.h"
#include "outside/reporte.h"
#include "outside/utilidades.h"
#include "outside/vb/textos.h"
#include "report_window/nombre_reporte.h"
#include "startup/config.h"

#include <QRegularExpression>

namespace kv::vouchers {

namespace {

// The period compares with 0 as a number (Null or blank: 0).
bool periodoCero(const QVariant& periodo) { return Val(ValorTexto(periodo)) == 0; }

// A date as the caller gives it: a date literal when it reads as a date
// (the user's short date or ISO), else the text as given.
QString literalFecha(const QString& fecha) {
    const QString t = fecha.trimmed();
    bool esFecha = false;
    try {
        esFecha = FechaDeTexto(t).isValid();
    } catch (const VbError&) { esFecha = false; }
    return esFecha ? objConexion().FormatoSQL(t, QStringLiteral("@")) : LiteralTexto(fecha);
}

// The condition of a column of the entry on a value given as text, the
// value written as what it is: a whole number, or a date; an empty text
// (a Null column) selects the entries that hold none. Any other text is
// no value of the column (the type error).
QString condicionValor(const QString& columna, const QString& valor) {
    const QString campo = QStringLiteral("{MV_ASIENTOS.") + columna + QLatin1Char('}');
    const QString t = Trim(valor);
    if (t.isEmpty()) return QStringLiteral("IsNull(") + campo + QLatin1Char(')');
    static const QRegularExpression entero(QStringLiteral("^-?\\d{1,15}$"));
    if (entero.match(t).hasMatch()) return campo + QStringLiteral(" = ") + QString::number(t.toLongLong());
    const QDate d = FechaDeTexto(t);  // the type error when it is no date either
    return campo + QStringLiteral(" = ") + rep::LiteralFormula(rep::Valor::deFecha(d));
}
}  // namespace

QString SeleccionAsiento(const QString& TC, const QString& sucursal, const QString& numero, const QString& letra,
                         const QString& mesOperativo, const QString& numeroAsiento, const QVariant& periodo) {
    const QString voucher = QStringLiteral("{MV_ASIENTOS.TC} = ") + LiteralTexto(Trim(TC)) +
                            QStringLiteral(" AND {MV_ASIENTOS.SUCURSAL} = ") + LiteralTexto(Trim(sucursal)) +
                            QStringLiteral(" AND {MV_ASIENTOS.NUMERO} = ") + LiteralTexto(Trim(numero)) +
                            QStringLiteral(" AND {MV_ASIENTOS.LETRA} = ") + LiteralTexto(Trim(letra));
    if (periodoCero(periodo)) return voucher;
    return QStringLiteral("{MV_ASIENTOS.PERIODO} = ") + LiteralTexto(ValorTexto(periodo)) + QStringLiteral(" AND ") +
           voucher + QStringLiteral(" AND ") + condicionValor(QStringLiteral("MES_OPERATIVO"), mesOperativo) +
           QStringLiteral(" AND ") + condicionValor(QStringLiteral("NUMERO ASIENTO"), numeroAsiento);
}

namespace {

// One entry through its report, to the destination the driver has.
void imprimirAsiento(const QString& seleccion, bool conCentroCosto, bool formato80mm) {
    ClsReporte& r = objReporte();
    r.AjustePrevio(true);
    const QString empresa = Cfg(QStringLiteral("NOMBRE"));
    const QString reporte = conCentroCosto ? QStringLiteral("AsientoCCosto")
                            : formato80mm  ? QStringLiteral("Asientos_80mm")
                                           : QStringLiteral("Asientos");
    const QString subreporte = conCentroCosto ? QStringLiteral("AsientoSueldosCC") : QString();
    r.Imprimir({.reporte = reporte,
                .camposOrden = QStringList{QString()},
                .seleccion = seleccion,
                .conexion = gConexionReporte,
                .formulas = {QStringLiteral("EMPRESA = '") + empresa + QStringLiteral("'"),
                             QStringLiteral("ENQUEMONEDA = '1'")},
                .subreportes = {subreporte}});
    r.AjustePosterior(10);
}

}  // namespace

void ImprimirAsiento(const QString& TC, const QString& sucursal, const QString& numero, const QString& letra,
                     const QString& mesOperativo, const QString& numeroAsiento, const QVariant& periodo,
                     bool conCentroCosto, bool porPantalla, bool formato80mm) {
    const QString seleccion = SeleccionAsiento(TC, sucursal, numero, letra, mesOperativo, numeroAsiento, periodo);
    objReporte().Destino = porPantalla ? ClsReporte::DestinoPantalla : ClsReporte::DestinoImpresora;
    imprimirAsiento(seleccion, conCentroCosto, formato80mm);
}

void ImprimeAsientosComprobante(const QString& TC, const QString& IdComprobante, const QString& fecha,
                                bool conCentroCosto, bool aArchivo) {
    ClsConexion& cn = objConexion();
    const QString sucursal = IdComprobante.mid(0, 4), numero = IdComprobante.mid(4, 8),
                  letra = IdComprobante.mid(12, 1);
    RecordsetPtr rs;
    cn.AbrirRecordset(
        QStringLiteral("SELECT TC, SUCURSAL, NUMERO, LETRA, [NUMERO ASIENTO],MES_OPERATIVO,PERIODO FROM "
                       "@ADMIN_MV_ASIENTOS with(nolock) WHERE TC=") +
            LiteralTexto(TC) + QStringLiteral(" AND SUCURSAL=") + LiteralTexto(sucursal) +
            QStringLiteral(" AND NUMERO=") + LiteralTexto(numero) + QStringLiteral(" AND LETRA=") +
            LiteralTexto(letra) +
            (Trim(fecha).isEmpty() ? QString() : QStringLiteral(" AND FECHA=") + literalFecha(fecha)) +
            QStringLiteral(" GROUP BY TC, SUCURSAL, NUMERO, LETRA, [NUMERO ASIENTO],MES_OPERATIVO,PERIODO"),
        rs);
    for (; !Obj(rs).Eof(); rs->MoveNext()) {
        const QString mes = ValorTexto(rs->Field(QStringLiteral("MES_OPERATIVO")));
        const QString asiento = ValorTexto(rs->Field(QStringLiteral("NUMERO ASIENTO")));
        const QVariant periodo = rs->Field(QStringLiteral("PERIODO"));
        // To the screen, or to the file the driver was given.
        if (!aArchivo) objReporte().Destino = ClsReporte::DestinoPantalla;
        imprimirAsiento(SeleccionAsiento(TC, sucursal, numero, letra, mes, asiento, periodo), conCentroCosto, false);
    }
    cn.CerrarRecordset(rs);
}

}  // namespace kv::vouchers
