// The data side of the report engine: the translation of formulas into SQL.
#include "outside/report/datos.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::rep;

TEST(ReportData, AFormulaThatUsesItselfStopsTheTranslation) {
    // Translated without the check of the definition, the walk stops at the
    // limit instead of the stack.
    QHash<QString, NodoPtr> formulas;
    formulas[QStringLiteral("IMPORTE")] = Analizar(QStringLiteral("{@Importe} + {a.a}"), QStringLiteral("prueba"));
    TraduccionSql t;
    t.columna = [](const Nodo& n) -> std::optional<QString> { return n.clave(); };
    t.literal = [](const Valor& v) { return LiteralFormula(v); };
    try {
        ExpresionSql(*formulas[QStringLiteral("IMPORTE")], t, [&](const QString& n) { return formulas.value(n); });
        ADD_FAILURE() << "sin error";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), kErrFormulaReporte);
        EXPECT_TRUE(e.description().contains(QStringLiteral("anidada a más de 200 niveles")))
            << e.description().toStdString();
    }
}
