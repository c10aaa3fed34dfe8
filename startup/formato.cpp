#include "formato.h"

#include "cargar_config.h"
#include "config.h"
#include "errores.h"
#include "outside/utilidades.h"
#include "outside/vb/errconv.h"
#include "outside/vb/vb.h"

namespace kv {

int DecimalesFmtMoneda(int decimales) {
    int n = decimales == kDecimalesConfigurados ? CInt(Val(gCantidadDecimales)) : decimales;
    if (n == 0) n = regional().fractionalDigits;
    if (n == kDecimalesNinguno) n = 0;
    if (n < 0) throw VbError(kErrInvalidCall, QStringLiteral("Llamada a procedimiento o argumento no válido"));
    return n;
}

QString FmtMoneda(const QString& importe, int decimales, bool miles) {
    if (decimales == kDecimalesSinFormato) return importe;
    int n = 0;
    QString mascara;
    Moneda valor;
    QString resultado;
    const bool completo =
        RunSteps({
                     [&] { n = DecimalesFmtMoneda(decimales); },
                     [&] {
                         mascara = (miles ? QStringLiteral("###,###,###,###0.") : QStringLiteral("############0.")) +
                                   QString(n, QLatin1Char('0'));
                     },
                     [&] { valor = CCur(importe); },
                     [&] { resultado = FormatNumber(valor.rounded(n), mascara); },
                     [&] {
                         if (n == 0 && (resultado.endsWith(QLatin1Char('.')) || resultado.endsWith(QLatin1Char(','))))
                             resultado.chop(1);
                     },
                 },
                 ManejaErrorEn(QStringLiteral("FmtMoneda")));
    return completo ? resultado : QString();
}

QString FormatoHora(double minutos, int32_t& horas, int32_t& restoMinutos, bool forzarDosPuntos) {
    QString separador = Cfg(QStringLiteral("SeparadorHora"));
    if (forzarDosPuntos) separador = QStringLiteral(":");
    if (Trim(separador).isEmpty()) separador = QStringLiteral(":");
    if (separador == QLatin1String(".")) {
        return objUtilidades().Reemplazar(FormatNumber(minutos / 60.0, QStringLiteral("#####.00")), QStringLiteral(","),
                                          QStringLiteral("."));
    }
    const int32_t total = CLng(minutos);
    horas = total / 60;
    restoMinutos = total % 60;
    return FormatNumber(double(horas), QStringLiteral("#####00")) + separador +
           FormatNumber(double(restoMinutos), QStringLiteral("#####00"));
}

QString SeparadorDecimal() {
    return Str(10.0 / 3.0).contains(QLatin1Char(',')) ? QStringLiteral(",") : QStringLiteral(".");
}

}  // namespace kv
