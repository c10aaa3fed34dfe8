/*
 * Writes amounts in Spanish words for printed documents. NumeroEnLetras splits the integer part
 * into four groups of three digits and spells each with grupoEnLetras from the word tables. It
 * joins the groups with "mil" and "millón"/"millones", then tidies a duplicated leading "un".
 * ImporteEnLetras adds the currency and the cents as "con NN/100" and fits the line to a width.
 */
#include "letras.h"

#include "formato.h"
#include "outside/vb/vb.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace kv {

namespace {

const char* const kUnidades[] = {"", "un", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};
const char* const kDecenas[] = {"",          "diez",    "veinte",  "treinta", "cuarenta",
                                "cincuenta", "sesenta", "setenta", "ochenta", "noventa"};
const char* const kCentenas[] = {"",           "ciento",      "doscientos",  "trescientos", "cuatrocientos",
                                 "quinientos", "seiscientos", "setecientos", "ochocientos", "novecientos",
                                 "cien"};
// These prefixes are joined directly to the unit word: 16 is "dieci"+"seis" and 21 is
// "veinti"+"un".
const char* const kDecenasConUnidad[] = {
    "",           "dieci",      "veinti",     "treinta y ", "cuarenta y ", "cincuenta y ",
    "sesenta y ", "setenta y ", "ochenta y ", "noventa y "};
const char* const kOnceAQuince[] = {"once", "doce", "trece", "catorce", "quince"};

QString palabra(const char* const* tabla, int i) { return QString::fromUtf8(tabla[i]); }

// The words of one group of three digits, followed by a blank.
QString grupoEnLetras(const QString& g) {
    const int c = g[0].digitValue(), d = g[1].digitValue(), u = g[2].digitValue();
    const int ultimos = d * 10 + u;
    QString decenas, unidades;
    if (u == 0) decenas = palabra(kDecenas, d);
    else if (ultimos >= 11 && ultimos <= 15) decenas = palabra(kOnceAQuince, ultimos - 11);
    else {
        unidades = palabra(kUnidades, u);
        decenas = palabra(kDecenasConUnidad, d);
    }
    // Index 10 holds "cien", used only for a group of exactly "100"; "101" uses "ciento".
    QString centenas = g == QLatin1String("100") ? palabra(kCentenas, 10) : palabra(kCentenas, c);
    return centenas + QLatin1Char(' ') + decenas + unidades + QLatin1Char(' ');
}

VbError fueraDeRango() {
    return VbError(kErrOverflow,
                   QStringLiteral("El importe supera el máximo que se puede escribir en letras (999.999.999.999)"),
                   QStringLiteral("NumeroEnLetras"));
}

}  // namespace

QString NumeroEnLetras(const QString& numero) {
    double v = 0;
    try {
        v = CDbl(numero);
    } catch (const VbError&) {
        return QStringLiteral("cero");  // not a number
    }
    const double a = std::fabs(v);
    // Texts that don't convert, amounts below 1 in size and a NaN all give "cero"; decimals are
    // dropped by the floor.
    if (!(a >= 1.0)) return QStringLiteral("cero");
    if (std::floor(a) > kMaximoEnLetras) throw fueraDeRango();
    const bool negativo = v < 0;
    const QString digitos = QString::number(qint64(std::floor(a))).rightJustified(12, QLatin1Char('0')).right(12);
    // Group 1 the units, group 4 the thousands of millions.
    QString grupos[5];
    for (int i = 1; i <= 4; ++i) grupos[i] = digitos.mid(12 - 3 * i, 3);
    int cuenta = 4;
    while (cuenta > 1 && grupos[cuenta] == QLatin1String("000")) --cuenta;

    QString texto;
    // Groups are written from the units up, each prepended to the text. " mil " goes before group
    // 1 or 3 when the group above is not zero, and the millions word is placed at group 2. Example
    // 1000: "000" is followed by " mil ", and then "un" gives "un mil", which the next step
    // reduces to "mil".
    for (int i = 1; i <= cuenta; ++i) {
        texto = grupoEnLetras(grupos[i]) + texto;
        if ((i == 1 || i == 3) && grupos[i + 1] != QLatin1String("000")) texto = QStringLiteral(" mil ") + texto;
        if (i == 2 && a > 999999.0)
            texto = (a > 1999999.0 ? QStringLiteral(" millones ") : QStringLiteral("un millón ")) + texto;
    }
    static const QRegularExpression blancos(QStringLiteral(" +"));
    texto = texto.trimmed().replace(blancos, QStringLiteral(" "));
    QStringList palabras = texto.split(QLatin1Char(' '));
    // A leading "un un" comes from "un millón" with a group 3 of "001", so one "un" is dropped; a
    // leading "un mil" becomes "mil".
    if (palabras.size() >= 2 && palabras[0] == QLatin1String("un") && palabras[1] == QLatin1String("un"))
        palabras.removeFirst();
    if (palabras.size() >= 2 && palabras[0] == QLatin1String("un") && palabras[1] == QLatin1String("mil"))
        palabras.removeFirst();
    texto = palabras.join(QLatin1Char(' '));
    if (negativo) texto = QStringLiteral("menos ") + texto;
    return texto.trimmed();
}

QString ImporteEnLetras(const QString& importe, int ancho, const QString& moneda, const QString& centavos) {
    Q_UNUSED(centavos);
    const QString parteMoneda =
        moneda.isEmpty() ? QStringLiteral(" ") : QLatin1Char(' ') + Trim(moneda) + QLatin1Char(' ');
    const QString separador = SeparadorDecimal();
    QString texto = importe;
    texto.remove(QLatin1Char(' '));
    const int p = texto.indexOf(separador);
    QString linea;
    if (p >= 0) {
        // Cents are the first two digits after the separator, padded with zeros, so "5" gives
        // "50"; cents below 1 add nothing. Example: "1234,5" with a comma locale and "pesos" gives
        // "mil doscientos treinta y cuatro pesos con 50/100".
        const QString cents = (texto.mid(p + 1) + QStringLiteral("000")).left(2);
        linea = NumeroEnLetras(texto.left(p)) + parteMoneda;
        if (Val(cents) >= 1) linea += QStringLiteral("con ") + cents + QStringLiteral("/100");
    } else {
        linea = NumeroEnLetras(texto) + parteMoneda;
    }
    while (linea.endsWith(QLatin1Char(' '))) linea.chop(1);
    // The width applies to the words only. For an amount without a separator, " con 00/100" is
    // added after the padded field.
    QString campo = ancho > 0 ? linea.left(ancho).leftJustified(ancho, QLatin1Char(' ')) : linea;
    if (p < 0) campo += QStringLiteral(" con 00/100");
    return campo;
}

}  // namespace kv
