/*
 * Turns a receipt's amounts and totals into the texts its print rows and report take.
 * ImprimirImporte gives both the formatted text and the equally rounded value, so running totals
 * add exactly what is printed; ParametroRecibo maps parameter numbers 1 to 11 onto one total each
 * and the concept.
 */
#include "recibo_textos.h"

#include "outside/utilidades.h"
#include "startup/formato.h"
#include "startup/letras.h"

#include <QDateTime>

namespace kv {

ImporteImpreso ImprimirImporte(const Moneda& importe) {
    ImporteImpreso r;
    // Rounded to the same decimals the text shows, so a sum of printed rows matches the printed
    // total.
    r.valor = importe.rounded(DecimalesFmtMoneda(kDecimalesConfigurados));
    r.texto = FmtMoneda(TextoImporte(importe), kDecimalesConfigurados, false);
    return r;
}

// Always two decimals, whatever the configured number of decimals that ImprimirImporte uses.
QString ImporteMedioPago(const Moneda& importe) { return FormatNumber(importe, QStringLiteral("########0.00")); }

QString NumeroCheque(const QString& numero, const QString& observaciones, bool incluirCuitLibrador) {
    const QString nota = Trim(observaciones);
    // A blank remark or the setting off leaves only the upper-cased number.
    if (!incluirCuitLibrador || nota.isEmpty()) return numero.toUpper();
    return numero.toUpper() + QStringLiteral(" (") +
           objUtilidades().QuitarCaracter(nota, QStringLiteral("-"), QStringLiteral("/")) + QLatin1Char(')');
}

QString ParametroRecibo(int numero, const TotalesRecibo& t, const QString& concepto) {
    const auto importe = [](const Moneda& m) { return FmtMoneda(TextoImporte(m), kDecimalesConfigurados, false); };
    const auto parametro = [](const char* nombre, const QString& valor) {
        // For example, parametro("Prm_Concepto", "X") gives "Prm_Concepto = 'X'".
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
    // Only 1 to kParametrosRecibo are asked for by the receipt fill; any other number raises the
    // subscript error.
    default: throw VbError(kErrSubscript, QStringLiteral("El subíndice está fuera del intervalo"));
    }
}

}  // namespace kv
