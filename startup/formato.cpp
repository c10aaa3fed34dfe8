/*
 * Turns amounts, minutes and database values into the texts the documents print, in the user's
 * regional notation. Both money formatters resolve the decimal code through DecimalesFmtMoneda and
 * build the same mask in conMascara. FmtMoneda reports failures through the error dialog and
 * FormatoMoneda raises them, but both show the same digits.
 */
#include "formato.h"

#include "cargar_config.h"
#include "config.h"
#include "errores.h"
#include "outside/utilidades.h"
#include "outside/vb/errconv.h"
#include "outside/vb/vb.h"

#include <QDateTime>

namespace kv {

// A 0 here, whether passed or read from gCantidadDecimales, becomes the locale's count, and the
// no-decimals code becomes 0; anything still negative raises, kDecimalesSinFormato included.
// Example: -1 with gCantidadDecimales "0" and a two-digit locale gives 2.
int DecimalesFmtMoneda(int decimales) {
    int n = decimales == kDecimalesConfigurados ? CInt(Val(gCantidadDecimales)) : decimales;
    if (n == 0) n = regional().fractionalDigits;
    if (n == kDecimalesNinguno) n = 0;
    if (n < 0) throw VbError(kErrInvalidCall, QStringLiteral("Llamada a procedimiento o argumento no válido"));
    return n;
}

namespace {

// The amount rounded to n decimals with the mask of FmtMoneda; with no
// decimals a trailing separator is cut.
QString conMascara(const Moneda& valor, int n, bool miles) {
    // Example: n 2 with thousands gives "###,###,###,###0.00". With n 0 the mask ends in the
    // point, which is why a trailing separator is cut.
    const QString mascara =
        (miles ? QStringLiteral("###,###,###,###0.") : QStringLiteral("############0.")) + QString(n, QLatin1Char('0'));
    QString resultado = FormatNumber(valor.rounded(n), mascara);
    if (n == 0 && (resultado.endsWith(QLatin1Char('.')) || resultado.endsWith(QLatin1Char(',')))) resultado.chop(1);
    return resultado;
}

}  // namespace

QString FmtMoneda(const QString& importe, int decimales, bool miles) {
    if (decimales == kDecimalesSinFormato) return importe;
    int n = 0;
    Moneda valor;
    QString resultado;
    // The code is resolved before the text is converted, so a bad code is reported even for a
    // valid amount; steps that do not all finish give the empty text.
    const bool completo = RunSteps({
                                       [&] { n = DecimalesFmtMoneda(decimales); },
                                       [&] { valor = CCur(importe); },
                                       [&] { resultado = conMascara(valor, n, miles); },
                                   },
                                   ManejaErrorEn(QStringLiteral("FmtMoneda")));
    return completo ? resultado : QString();
}

QString FormatoMoneda(const Moneda& importe, int decimales, bool miles) {
    if (decimales == kDecimalesSinFormato) return TextoImporte(importe);
    return conMascara(importe, DecimalesFmtMoneda(decimales), miles);
}

QString FormatoHora(double minutos, int32_t& horas, int32_t& restoMinutos, bool forzarDosPuntos) {
    const QString separador = forzarDosPuntos ? QStringLiteral(":") : Cfg(QStringLiteral("SeparadorHora"));
    return FormatoHoraCon(separador, minutos, horas, restoMinutos);
}

QString FormatoHoraCon(const QString& separadorLeido, double minutos, int32_t& horas, int32_t& restoMinutos) {
    // With "." the result is decimal hours: 45 minutes give ".75", any locale comma is turned into
    // ".", and the out values are not written.
    const QString separador = Trim(separadorLeido).isEmpty() ? QStringLiteral(":") : separadorLeido;
    if (separador == QLatin1String(".")) {
        return objUtilidades().Reemplazar(FormatNumber(minutos / 60.0, QStringLiteral("#####.00")), QStringLiteral(","),
                                          QStringLiteral("."));
    }
    // Minutes are converted with CLng to a whole count first: 135 gives horas 2, restoMinutos 15
    // and "02:15" with ":".
    const int32_t total = CLng(minutos);
    horas = total / 60;
    restoMinutos = total % 60;
    return FormatNumber(double(horas), QStringLiteral("#####00")) + separador +
           FormatNumber(double(restoMinutos), QStringLiteral("#####00"));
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
    // true becomes 1 and false 0.
    case QMetaType::Bool: return Moneda::fromInt(valor.toLongLong());
    default: break;
    }
    // Texts are tried in the database's notation before the user's, so a text readable both ways
    // takes the database's meaning; a blank text counts as 0.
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
            // For a time written HH:MM the eight-character read fails and the five-character one
            // is used; a time that reads neither way becomes midnight, so only the date is shown.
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

QString SeparadorDecimal() {
    // A comma in the text Str gives for a fraction means ","; anything else means ".".
    return Str(10.0 / 3.0).contains(QLatin1Char(',')) ? QStringLiteral(",") : QStringLiteral(".");
}

}  // namespace kv
