#include "recibo_textos.h"

#include "outside/db/sql_adapter.h"
#include "outside/utilidades.h"
#include "startup/formato.h"
#include "startup/letras.h"

#include <QDateTime>

namespace kv {

bool IgualTexto(const QString& a, const QString& b) { return sql::CompareText(a, b) == 0; }

bool TextoEsUnoDe(const QString& valor, std::initializer_list<const char*> codigos) {
    for (const char* c : codigos)
        if (IgualTexto(Trim(valor), QLatin1String(c))) return true;
    return false;
}

Moneda ImporteDeCampo(const QVariant& valor) {
    if (valor.isNull() || !valor.isValid()) return Moneda();
    switch (valor.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return Moneda::fromDouble(valor.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Bool: return Moneda::fromInt(valor.toLongLong());
    default: break;
    }
    const QString texto = valor.toString().trimmed();
    if (texto.isEmpty()) return Moneda();
    Moneda m;
    if (Moneda::parseInvariant(texto, m) || Moneda::parseRegional(texto, m)) return m;
    throw VbError(kErrTypeMismatch, QStringLiteral("No coinciden los tipos"));
}

namespace {
QString TextoFechaHora(const QDateTime& dt) {
    QString t = ShortDate(dt.date());
    if (dt.time() != QTime(0, 0)) t += QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
    return t;
}
}  // namespace

QString FechaDeCampo(const QVariant& valor) {
    if (valor.isNull() || !valor.isValid()) return QString();
    if (valor.typeId() == QMetaType::QDate) return ShortDate(valor.toDate());
    if (valor.typeId() == QMetaType::QDateTime) return TextoFechaHora(valor.toDateTime());
    const QString texto = ValorTexto(valor);
    const QString t = texto.trimmed();
    // The embedded engine keeps dates as ISO texts.
    if (t.size() >= 10 && t[4] == QLatin1Char('-') && t[7] == QLatin1Char('-')) {
        const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
        if (d.isValid()) {
            QTime h;
            if (t.size() > 10) {
                h = QTime::fromString(t.mid(11, 8), QStringLiteral("HH:mm:ss"));
                if (!h.isValid()) h = QTime::fromString(t.mid(11, 5), QStringLiteral("HH:mm"));
            }
            return TextoFechaHora(QDateTime(d, h.isValid() ? h : QTime(0, 0)));
        }
    }
    return texto;
}

QString TextoImporte(const Moneda& importe) {
    QString t = importe.toInvariant();
    t.replace(QLatin1Char('.'), regional().decimalSep);
    return t;
}

ImporteImpreso ImprimirImporte(const Moneda& importe) {
    ImporteImpreso r;
    r.valor = importe.rounded(DecimalesFmtMoneda(kDecimalesConfigurados));
    r.texto = FmtMoneda(TextoImporte(importe), kDecimalesConfigurados, false);
    return r;
}

QString ImporteMedioPago(const Moneda& importe) { return FormatNumber(importe, QStringLiteral("########0.00")); }

QString NumeroCheque(const QString& numero, const QString& observaciones, bool incluirCuitLibrador) {
    const QString nota = Trim(observaciones);
    if (!incluirCuitLibrador || nota.isEmpty()) return numero.toUpper();
    return numero.toUpper() + QStringLiteral(" (") +
           objUtilidades().QuitarCaracter(nota, QStringLiteral("-"), QStringLiteral("/")) + QLatin1Char(')');
}

QString ParametroRecibo(int numero, const TotalesRecibo& t, const QString& concepto) {
    const auto importe = [](const Moneda& m) { return FmtMoneda(TextoImporte(m), kDecimalesConfigurados, false); };
    const auto parametro = [](const char* nombre, const QString& valor) {
        return QLatin1String(nombre) + QStringLiteral(" = '") + valor + QLatin1Char('\'');
    };
    switch (numero) {
    case 1: return parametro("Prm_ImporteCpte", importe(t.importeCpte));
    case 2:
        return parametro("Prm_ImporteAplicado", importe(t.importeAplicado).replace(QLatin1Char(','), QLatin1Char('.')));
    case 3: return parametro("Prm_ImporteSaldo", importe(t.saldo));
    case 4:
        return parametro("Prm_ImporteEnLetras",
                         ProperCase(ImporteEnLetras(importe(t.mediosPago), 0, QStringLiteral(" Pesos "))));
    case 5: return parametro("Prm_ImporteMP", importe(t.mediosPago));
    case 6: return parametro("Prm_RetGanancias", importe(t.retGanancias));
    case 7: return parametro("Prm_RetIVA", importe(t.retIVA + t.retOtras));
    case 8: return parametro("Prm_RetIBrtos", importe(t.retIBrutos));
    case 9: return parametro("Prm_RetSUSS", importe(t.retSUSS));
    case 10: return parametro("Prm_DescuentosOtorgados", importe(t.descuentos));
    case 11: return parametro("Prm_Concepto", concepto);
    default: throw VbError(kErrSubscript, QStringLiteral("El subíndice está fuera del intervalo"));
    }
}

}  // namespace kv
