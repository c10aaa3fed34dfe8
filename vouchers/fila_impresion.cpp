/*
 * Collects a print row's columns in the order they were set, then inserts the row into Aux_MV_Cpte
 * with one "?" marker per column and the values bound in the same order.
 */
#include "fila_impresion.h"

#include "outside/vb/textos.h"

namespace kv::vouchers {

QVariant ValorDeFila(const QVariant& valor) {
    // Only a null QString is changed; a null of any other type, or an invalid QVariant, passes
    // through unchanged.
    if (valor.typeId() == QMetaType::QString && valor.toString().isNull()) return QStringLiteral("");
    return valor;
}

FilaImpresion::FilaImpresion(const Columnas& columnas) {
    for (const auto& c : columnas) Columna(c.first, c.second);
}

void FilaImpresion::Columna(const QString& nombre, const QVariant& valor) {
    const QVariant v = ValorDeFila(valor);
    for (auto& c : columnas_)
        if (IgualSinMayusculas(c.first, nombre)) {
            c.second = v;
            return;
        }
    columnas_.append({nombre, v});
}

void FilaImpresion::Insertar(ClsConexion& cn) const {
    QStringList nombres, marcas;
    QVariantList valores;
    for (const auto& c : columnas_) {
        nombres << c.first;
        marcas << QStringLiteral("?");
        valores << c.second;
    }
    cn.EjecutarConValores(QStringLiteral("INSERT INTO Aux_MV_Cpte (") + nombres.join(QLatin1Char(',')) +
                              QStringLiteral(") VALUES (") + marcas.join(QLatin1Char(',')) + QLatin1Char(')'),
                          valores);
}

}  // namespace kv::vouchers
