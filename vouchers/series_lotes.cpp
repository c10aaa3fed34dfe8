/*
 * Splits the paired "|" lists of a material line and keeps the codes whose quantity is positive:
 * Cuenta_Series_Lotes cleans the codes, splits both texts with Cuenta_Series_Y_Lotes, then pairs
 * them by index, sending every failing step to one reporter.
 */
#include "series_lotes.h"

#include "outside/db/conexion.h"
#include "outside/utilidades.h"
#include "outside/vb/vb.h"

namespace kv::vouchers {

void Cuenta_Series_Y_Lotes(const QString& texto, QStringList& lista) {
    // Starting with one empty element lets agregar fill the last slot and append a new one, which
    // leaves the trailing empty element.
    lista = QStringList{QString()};
    QString resto = Trim(texto);
    if (resto.startsWith(QLatin1Char('|'))) resto.remove(0, 1);
    auto agregar = [&](const QString& item) {
        lista.last() = item;
        lista << QString();
    };
    for (;;) {
        const int p = resto.indexOf(QLatin1Char('|'));
        if (p < 0) {
            if (!resto.isEmpty()) agregar(resto);
            return;
        }
        agregar(resto.left(p));
        resto = resto.mid(p + 1);
        if (Trim(resto).isEmpty()) return;
    }
}

QString Cuenta_Series_Lotes(QString& codigos, QString& cantidades, const ErrorReporter& reportar) {
    // With no reporter given, errors go to the connection's handler, tagged with this function's
    // name.
    const ErrorReporter informe = reportar ? reportar : [](const VbError& e) {
        return objConexion().ManejarError(e, QStringLiteral("Cuenta_Series_Lotes"));
    };
    QStringList listaCantidades, listaCodigos;
    QString resultado;
    bool completo = RunSteps({
                                 [&] { codigos = objUtilidades().QuitarCaracter(codigos, QString(QChar(0xFF))); },
                                 [&] { Cuenta_Series_Y_Lotes(cantidades, listaCantidades); },
                                 [&] { Cuenta_Series_Y_Lotes(codigos, listaCodigos); },
                             },
                             informe);
    // A false result from RunSteps returns the empty text before any pairing.
    if (!completo) return QString();
    // Pairing is by index over the codes, so extra quantities are never read.
    for (int i = 0; i < listaCodigos.size(); ++i) {
        bool pasa = false;
        // A quantity that is not a number does not pass, whatever the answer.
        if (!RunStep(
                [&] { pasa = i < listaCantidades.size() && objUtilidades().ValorNumerico(listaCantidades[i]) > 0; },
                informe))
            return QString();
        if (pasa) resultado += listaCodigos[i] + QLatin1Char(' ');
    }
    return resultado;
}

}  // namespace kv::vouchers
