// The data side of the report engine: the translation of formulas into SQL.
#include "outside/report/datos.h"
#include "fixtures.h"
#include "outside/db/conexion.h"

#include <QHash>
#include <QSqlQuery>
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

// A day compared with a date field, on the calendar's last days, on a
// database made from the schema: the movements of a day are the day's
// whatever their time, also on 31/12/9999, which has no next day.
TEST(ReportData, TheLastDaysOfTheCalendarCompareByTheirDay) {
    kvtest::ProgramFolder carpeta;
    carpeta.connect();
    ClsConexion& cx = objConexion();
    cx.Ejecutar(QStringLiteral(
        "INSERT INTO VT_PROVEEDORES (CODIGO, DESCRIPCION) VALUES ('P1', 'Proveedor');"
        "INSERT INTO V_MA_ARTICULOS (IDARTICULO, CUENTAPROVEEDOR) VALUES ('A1', 'P1');"
        "INSERT INTO V_MV_STOCK (FECHA, IDCOMPROBANTE, IDARTICULO) VALUES ('2026-06-30 18:45:00', 'e', 'A1'),"
        " ('9999-12-30', 'a', 'A1'), ('9999-12-30 12:00:00', 'b', 'A1'), ('9999-12-31', 'c', 'A1'),"
        " ('9999-12-31 23:59:59', 'd', 'A1');"));
    TraduccionSql t;
    t.columna = [](const Nodo& n) -> std::optional<QString> { return QStringLiteral("[%1]").arg(n.campo); };
    t.literal = [&](const Valor& v) { return cx.FormatoSQL(v.fecha, QStringLiteral("@")); };
    struct Caso {
        const char* formula;
        const char* movimientos;
    };
    const Caso casos[] = {
        {"{V_MV_STOCK.FECHA} = Date(9999,12,31)", "cd"},     {"{V_MV_STOCK.FECHA} <> Date(9999,12,31)", "abe"},
        {"{V_MV_STOCK.FECHA} < Date(9999,12,31)", "abe"},    {"{V_MV_STOCK.FECHA} <= Date(9999,12,31)", "abcde"},
        {"{V_MV_STOCK.FECHA} > Date(9999,12,31)", ""},       {"{V_MV_STOCK.FECHA} >= Date(9999,12,31)", "cd"},
        {"Date(9999,12,31) >= {V_MV_STOCK.FECHA}", "abcde"}, {"{V_MV_STOCK.FECHA} = Date(9999,12,30)", "ab"},
        {"{V_MV_STOCK.FECHA} <> Date(9999,12,30)", "cde"},   {"{V_MV_STOCK.FECHA} <= Date(9999,12,30)", "abe"},
        {"{V_MV_STOCK.FECHA} > Date(9999,12,30)", "cd"},     {"{V_MV_STOCK.FECHA} <= Date(2026,6,30)", "e"},
        {"{V_MV_STOCK.FECHA} = Date(2026,6,30)", "e"},       {"NOT ({V_MV_STOCK.FECHA} <= Date(9999,12,31))", ""},
    };
    for (const Caso& c : casos) {
        const QString formula = QString::fromUtf8(c.formula);
        const auto condicion = CondicionSql(*Analizar(formula, QStringLiteral("prueba")), t);
        ASSERT_TRUE(condicion) << c.formula;
        QString hallados;
        QSqlQuery q = cx.Consulta(
            QStringLiteral("SELECT IDCOMPROBANTE FROM V_MV_STOCK WHERE %1 ORDER BY IDCOMPROBANTE").arg(*condicion));
        while (q.next()) hallados += q.value(0).toString();
        EXPECT_EQ(hallados.toStdString(), c.movimientos) << c.formula << ": " << condicion->toStdString();
    }
}
