// The report engine's formula and selection language, the formula
// assignments of the callers, the selection built from a filter list and
// the errors of definitions.
#include "outside/report/definicion.h"
#include "outside/report/formula.h"
#include "outside/report/motor.h"
#include "outside/reporte.h"

#include <QHash>
#include <gtest/gtest.h>
#include <limits>

using namespace kv;
using namespace kv::rep;

namespace {

// One row of fields and a few formulas.
struct Fila : Contexto {
    // Field values keyed by the reference's clave(); a key not in the hash gives a
    // default-constructed Valor from QHash::value.
    QHash<QString, Valor> campos;
    // Named formulas, looked up by the exact name the engine passes to formula(); filaDePrueba
    // stores RESUMIDO in upper case and {@Resumido} still finds it.
    QHash<QString, NodoPtr> formulas;
    Valor campo(const Nodo& ref) const override { return campos.value(ref.clave()); }
    // Evaluates the stored tree against this same row, so a formula that refers to itself recurses
    // through here; the int argument is not used.
    Valor formula(const QString& n, int) const override { return Evaluar(*formulas.value(n), *this); }
};

// Builds the row every selection case runs against: a text date, a code with lowercase letters and
// trailing blanks, a quantity of 2.5, a field name with a space in it, a null field and a formula
// RESUMIDO = 1.
Fila filaDePrueba() {
    Fila f;
    f.campos[QStringLiteral("V_MV_STOCK.FECHA")] = Valor::texto(QStringLiteral("2021-01-15"));
    f.campos[QStringLiteral("V_MA_ARTICULOS.CUENTAPROVEEDOR")] = Valor::texto(QStringLiteral("p001  "));
    // Moneda keeps four decimals in its raw integer, so raw 25000 is 2.5 and CANTIDAD * 2 = 5
    // holds exactly.
    f.campos[QStringLiteral("V_MV_STOCK.CANTIDAD")] = Valor::numero(Moneda::fromRaw(25000));  // 2.5
    f.campos[QStringLiteral("MV_ASIENTOS.NUMERO ASIENTO")] = Valor::numero(Moneda::fromInt(12));
    // A default Valor is the null that the IsNull case and the null-comparison case rely on.
    f.campos[QStringLiteral("V_MV_STOCK.TC")] = Valor();
    f.formulas[QStringLiteral("RESUMIDO")] = Analizar(QStringLiteral("1"), QStringLiteral("prueba"));
    return f;
}

// Parses the formula, evaluates it on a fresh test row and reports whether the result counts as
// true; a parse error throws out of the test.
bool cumple(const QString& formula) {
    Fila f = filaDePrueba();
    return EsVerdadero(Evaluar(*Analizar(formula, QStringLiteral("la fórmula de selección")), f));
}

}  // namespace

// Each case checks one rule against filaDePrueba: field names match whatever their case and the
// blanks inside the braces; texts compare without regard to case or trailing blanks; a null makes
// every comparison false, so even A OR NOT A fails; & joins texts; Mid and Right count from 1 and
// clip at the end, so Mid('000100000101A', 5, 8) takes characters 5 to 12, '00000101'.
TEST(ReportLanguage, SelectionFormulasOnARow) {
    struct Caso {
        const char* formula;
        bool esperado;
    } casos[] = {
        {"{V_MV_STOCK.FECHA} >= Date(2021,01,01) AND {V_MV_STOCK.FECHA} <= Date(2021,1,31)", true},
        {"{V_MV_STOCK.FECHA} < Date(2021,1,15)", false},
        {"{v_mv_stock.fecha} = Date(2021,1,15)", true},
        {"{V_MA_ARTICULOS.CUENTAPROVEEDOR} = 'P001'", true},  // case and trailing blanks ignored
        {"{ V_MA_ARTICULOS . CuentaProveedor } <> 'P001'", false},
        {"{V_MA_ARTICULOS.CUENTAPROVEEDOR} >= 'P000' AND {V_MA_ARTICULOS.CUENTAPROVEEDOR} <= 'P002'", true},
        {"{V_MV_STOCK.CANTIDAD} > 2 AND NOT ({V_MV_STOCK.CANTIDAD} >= 3)", true},
        {"{V_MV_STOCK.CANTIDAD} * 2 = 5", true},
        {"{MV_ASIENTOS.NUMERO ASIENTO} = 12", true},
        {"{V_MV_STOCK.TC} = 'FC' OR {V_MV_STOCK.TC} <> 'FC'", false},  // Null compares false
        {"IsNull({V_MV_STOCK.TC}) AND {@Resumido} = 1", true},
        {"(1 = 1 OR 1 = 2) AND 'a' & 'b' = 'AB'", true},
        {"If {V_MV_STOCK.CANTIDAD} > 1 Then 'si' Else 'no' = 'si'", true},
        {"Mid('000100000101A', 5, 8) = '00000101' AND Right('000100000101A', 1) = 'a'", true},
        {"Mid('FC-A', 4) = 'A' AND Mid('FC', 7, 2) = '' AND Right('FC', 9) = 'FC'", true},
    };
    // The formula is streamed on failure so the failing case can be told apart.
    for (const Caso& c : casos) EXPECT_EQ(cumple(QString::fromUtf8(c.formula)), c.esperado) << c.formula;
}

// Every parse error carries kErrFormulaReporte and a description holding both the caller's name
// for the formula and the case's message. Positions count from 1, so "{V.A} = 1 AND", thirteen
// characters long, fails at position 14, just past its end where a value was expected.
TEST(ReportLanguage, FormulaErrorsNameThePlace) {
    struct Caso {
        const char* formula;
        const char* mensaje;
    } casos[] = {
        {"{V_MV_STOCK.FECHA >= 1", "falta la llave de cierre"},
        {"{V_MV_STOCK.FECHA} = 'abc", "texto sin comilla de cierre"},
        {"{FECHA} = 1", "no es de la forma {VISTA.CAMPO}"},
        {"{V.A} = 1 AND", "posición 14"},
        {"({V.A} = 1", "se esperaba ')'"},
        {"{V.A} = Date(2021,2,30)", "fecha no válida"},
        {"Fecha({V.A})", "función desconocida"},
        {"{V.A} = 1 = 2", "dos comparaciones seguidas"},
        {"{V.A} ! 1", "carácter inesperado"},
        {"Date({V.A}, 1) = 1", "la función DATE lleva 1 o 3 argumentos"},
    };
    for (const Caso& c : casos) {
        try {
            Analizar(QString::fromUtf8(c.formula), QStringLiteral("la fórmula de selección"));
            // Reached only when Analizar accepted text that should have been refused.
            ADD_FAILURE() << "sin error: " << c.formula;
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), kErrFormulaReporte);
            EXPECT_TRUE(e.description().contains(QStringLiteral("la fórmula de selección")))
                << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.mensaje))) << e.description().toStdString();
        }
    }
}

// Amounts are Moneda values with four decimals, so 0.1 + 0.2 is raw 3000, exactly 0.3. 3 * 1.25 -
// 10 / 4 is 3.75 - 2.5 = 1.25, raw 12500. Division by zero throws instead of giving a value.
TEST(ReportLanguage, ArithmeticIsExactAndDivisionByZeroFails) {
    Fila f;
    auto val = [&](const char* t) { return Evaluar(*Analizar(QString::fromUtf8(t), QStringLiteral("prueba")), f); };
    EXPECT_EQ(val("0.1 + 0.2").num, Moneda::fromRaw(3000));
    EXPECT_EQ(val("3 * 1.25 - 10 / 4").num, Moneda::fromRaw(12500));
    EXPECT_THROW(val("1 / 0"), VbError);
}

// Numbers held in texts: ToNumber reads the user's regional notation (the
// print buffers write amounts and quantities so), Val the point-decimal
// notation of the program's parameters whatever the settings.
TEST(ReportLanguage, NumbersReadFromTexts) {
    Fila f;
    auto val = [&](const char* t) { return Evaluar(*Analizar(QString::fromUtf8(t), QStringLiteral("prueba")), f); };
    // Under comma decimals '1.210,50' reads as 1210.5 and doubles to 2421, raw 24210000. The
    // blanks around ' 2,5 ' are dropped, an empty text gives null and a non-number throws.
    setRegional(Regional::commaDecimal());
    EXPECT_EQ(val("ToNumber('1.210,50') * 2").num, Moneda::fromRaw(24210000));
    EXPECT_EQ(val("ToNumber(' 2,5 ')").num, Moneda::fromRaw(25000));
    EXPECT_TRUE(val("ToNumber('')").esNulo());
    EXPECT_THROW(val("ToNumber('abc')"), VbError);
    // Val reads a leading point-decimal number whatever the locale: '12.5 kg' stops at the blank
    // and gives 12.5, and 'abc' gives zero rather than an error.
    EXPECT_EQ(val("Val('3815.00')").num, Moneda::fromInt(3815));
    EXPECT_EQ(val("Val('12.5 kg')").num, Moneda::fromRaw(125000));
    EXPECT_EQ(val("Val('abc')").num, Moneda());
    // Point decimals are back, which later tests expect; the same figure is now written with a
    // comma group separator and a point decimal.
    setRegional(Regional::pointDecimal());
    EXPECT_EQ(val("ToNumber('1,210.50')").num, Moneda::fromRaw(12105000));
    EXPECT_EQ(val("Val('3815.00')").num, Moneda::fromInt(3815));
}

// LeerAsignacion splits "name = text" at the equals sign, with or without blanks. A quoted text
// runs up to its last quote and any quotes inside are doubled, so 'D'Agostino' becomes
// 'D''Agostino', which the parser reads back as D'Agostino.
TEST(ReportLanguage, FormulaAssignmentsReadQuotedTextsUpToTheLastQuote) {
    struct Caso {
        const char* asignacion;
        const char* nombre;
        const char* texto;
    } casos[] = {
        {"empresa = 'D'Agostino'", "empresa", "'D''Agostino'"},
        {"Parametros = 'Fechas: Desde 01/01/2021 al 31/01/2021, Proveedores: 100 al 200'", "Parametros",
         "'Fechas: Desde 01/01/2021 al 31/01/2021, Proveedores: 100 al 200'"},
        {"Resumido = 1", "Resumido", "1"},
        {"Localidad= 'Rosario'", "Localidad", "'Rosario'"},
        {"empresa = ' '", "empresa", "' '"},
    };
    for (const Caso& c : casos) {
        Asignacion a = LeerAsignacion(QString::fromUtf8(c.asignacion));
        ASSERT_TRUE(a.valida) << c.asignacion;
        EXPECT_EQ(a.nombre, QString::fromUtf8(c.nombre));
        EXPECT_EQ(a.texto, QString::fromUtf8(c.texto));
    }
    // Text without an equals sign is not an assignment.
    EXPECT_FALSE(LeerAsignacion(QStringLiteral("sin igual")).valida);
    Fila f;
    Valor v =
        Evaluar(*Analizar(LeerAsignacion(QStringLiteral("empresa = 'D'Agostino'")).texto, QStringLiteral("x")), f);
    EXPECT_EQ(v.txt, QStringLiteral("D'Agostino"));
}

namespace {
// A from/to pair of filter ends as raw text; an empty end leaves that side open.
struct Rango {
    const char* desde;
    const char* hasta;
};
// Builds a date filter on V_MV_STOCK.FECHA and a code filter on V_MA_ARTICULOS.CUENTAPROVEEDOR,
// asks ClsReporte for the selection formula and returns it, leaving any error text in *mensaje.
QString armar(Rango fechas, Rango proveedores, QString* mensaje) {
    std::vector<FiltroReporte> filtros(2);
    filtros[0] = {QString::fromUtf8(fechas.desde), QString::fromUtf8(fechas.hasta),
                  QStringLiteral("{V_MV_STOCK.FECHA}"), 7, 0};
    filtros[1] = {QString::fromUtf8(proveedores.desde), QString::fromUtf8(proveedores.hasta),
                  QStringLiteral("{V_MA_ARTICULOS.CUENTAPROVEEDOR}"), 129, 0};
    QString formula;
    ClsReporte r;
    r.ArmarFormulaSeleccion(filtros, formula, *mensaje);
    return formula;
}
}  // namespace

// Runs each selection test once with point decimals and once with comma decimals, because the
// formula it builds must not depend on them; TearDown puts point decimals back.
class SelectionFromFilters : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { setRegional(GetParam() ? Regional::commaDecimal() : Regional::pointDecimal()); }
    void TearDown() override { setRegional(Regional::pointDecimal()); }
};

// Ends are trimmed and dates are read day first, then written as Date(year,month,day) with a
// two-digit month and day, so "5/2/21" becomes Date(2021,02,05). An empty end drops its
// comparison, a quote in a code is doubled, and two empty filters give an empty formula.
TEST_P(SelectionFromFilters, RangesBecomeAFormulaTheEngineReads) {
    struct Caso {
        Rango f, p;
        const char* formula;
    } casos[] = {
        {{" 01/01/2021 ", "31/01/2021"},
         {"100", "200 "},
         "{V_MV_STOCK.FECHA} >= Date(2021,01,01) AND {V_MV_STOCK.FECHA} <= Date(2021,01,31) AND "
         "{V_MA_ARTICULOS.CUENTAPROVEEDOR} >= '100' AND {V_MA_ARTICULOS.CUENTAPROVEEDOR} <= '200'"},
        {{"", "5/2/21"},
         {"O'Brien", ""},
         "{V_MV_STOCK.FECHA} <= Date(2021,02,05) AND {V_MA_ARTICULOS.CUENTAPROVEEDOR} >= 'O''Brien'"},
        {{"", ""}, {"", ""}, ""},
        // One day, and codes that differ only in case: a valid range.
        {{"01/01/2021", "01/01/2021"},
         {"abc", "ABC"},
         "{V_MV_STOCK.FECHA} >= Date(2021,01,01) AND {V_MV_STOCK.FECHA} <= Date(2021,01,01) AND "
         "{V_MA_ARTICULOS.CUENTAPROVEEDOR} >= 'abc' AND {V_MA_ARTICULOS.CUENTAPROVEEDOR} <= 'ABC'"},
    };
    for (const Caso& c : casos) {
        QString mensaje;
        QString f = armar(c.f, c.p, &mensaje);
        EXPECT_TRUE(mensaje.isEmpty()) << mensaje.toStdString();
        EXPECT_EQ(f.toStdString(), c.formula);
        // The built formula must also be accepted by the engine's own parser.
        if (!f.isEmpty()) { EXPECT_NO_THROW(Analizar(f, QStringLiteral("la fórmula de selección"))); }
    }
}

// A bad date or a reversed range leaves the formula empty, and the message names the faulty ends;
// for a code range it names the field by the part after the dot.
TEST_P(SelectionFromFilters, InvalidRangesGiveTheMessageAndNoFormula) {
    struct Caso {
        Rango f, p;
        const char* mensaje;
    } casos[] = {
        {{"32/01/2021", ""}, {"", ""}, "La fecha desde (32/01/2021) no es válida."},
        {{"", "ayer"}, {"", ""}, "La fecha hasta (ayer) no es válida."},
        {{"31/01/2021", "01/01/2021"},
         {"", ""},
         "La fecha desde (31/01/2021) es posterior a la fecha hasta (01/01/2021)."},
        {{"", ""}, {"200", "100"}, "El valor desde (200) es mayor que el valor hasta (100) en CUENTAPROVEEDOR."},
    };
    for (const Caso& c : casos) {
        QString mensaje;
        QString f = armar(c.f, c.p, &mensaje);
        EXPECT_EQ(mensaje, QString::fromUtf8(c.mensaje));
        EXPECT_TRUE(f.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, SelectionFromFilters, ::testing::Values(false, true));

TEST(ReportDefinition, ErrorsNameTheFileAndTheLine) {
    struct Caso {
        const char* texto;
        int linea;
        const char* mensaje;
    } casos[] = {
        {"[Reporte]\nTitulo = x\n[Datos]\nOrigen = V_MV_STOCK\n[Detalle]\nCampo 0 0 10 | {V.A}\n", 6, "cuatro números"},
        {"[Datos]\nOrigen = V_MV_STOCK\n[Formulas]\nx = {V.A} +\n", 4, "se esperaba un valor"},
        {"[Datos]\nOrigen = V_MV_STOCK\n[Seccion rara]\n", 3, "bloque desconocido"},
        {"[Datos]\nOrigen = V_MV_STOCK\nPapel = A4\n", 3, "clave desconocida"},
        {"[Datos]\nOrigen = V_MV_STOCK\n[Grupo 2]\n", 3, "se esperaba [Grupo 1]"},
        {"[Datos]\nOrigen = V_MV_STOCK\n[PieReporte]\nTexto 0 0 10 5 | a | verde\n", 4, "opción desconocida"},
        {"Titulo = x\n", 1, "fuera de un bloque"},
        {"[Datos]\nOrigen = V_MV_STOCK\n[Detalle]\nEspecial 0 0 10 5 | Hoy\n", 4, "campo especial desconocido"},
        {"[Datos]\nOrigen = V_MV_STOCK\n[Formulas]\nImporte={@Importe}+{a.a}\n", 4, "{@IMPORTE} se refiere a sí misma"},
        {"[Datos]\nOrigen = V\n[Formulas]\nA = 1\nB = {@C} * 2\nC = {@B} + {@A}\n", 5, "({@B} → {@C} → {@B})"},
        {"[Datos]\nOrigen = V\n[Formulas]\nx = 922337203685477.8\n", 4, "número fuera de rango"},
    };
    for (const Caso& c : casos) {
        try {
            AnalizarDefinicion(QString::fromUtf8(c.texto), QStringLiteral("/x/Prueba.rpt"));
            ADD_FAILURE() << "sin error: " << c.texto;
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), kErrDefinicionReporte) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QStringLiteral("Prueba.rpt, línea %1").arg(c.linea)))
                << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.mensaje))) << e.description().toStdString();
        }
    }
}

// Reads a report definition from the source tree; its formulas are looked up by their upper-case
// names.
TEST(ReportDefinition, TheSupplierReportReads) {
    DefinicionPtr d = LeerDefinicion(QStringLiteral(KV_SOURCE_DIR "/reports/Out_Quevandil.rpt"));
    EXPECT_EQ(d->titulo, QStringLiteral("Control de Quevandil por Proveedor"));
    EXPECT_EQ(d->grupos.size(), 2u);
    for (const char* f : {"EMPRESA", "PARAMETROS", "RESUMIDO"})
        EXPECT_TRUE(d->formulas.contains(QString::fromLatin1(f)));
}

namespace {
// Returns the text parte joined to itself veces times, used to build formulas nested too deep for
// the parser.
QString repetir(const char* parte, int veces) { return QString::fromUtf8(parte).repeated(veces); }
}  // namespace

// Every text below goes past the 200-level limit: unary minus and NOT, nested calls and
// parentheses, If chains, and also long flat chains, such as 100000 additions or 251 ANDed
// comparisons, which the test expects to count as nesting. Each must fail with the formula error
// rather than exhaust the stack.
TEST(ReportLanguage, DeepNestingIsAnErrorOfItsPlace) {
    const QString profundos[] = {
        repetir("- ", 1600) + QStringLiteral("1"),
        repetir("ToText(", 1250) + QStringLiteral("1") + repetir(")", 1250),
        repetir("NOT ", 20000) + QStringLiteral("True"),
        repetir("(", 100000) + QStringLiteral("1") + repetir(")", 100000),
        QStringLiteral("1") + repetir(" + 1", 100000),
        repetir("If True Then ", 300) + QStringLiteral("1"),
        QStringLiteral("{V.A} = 1") + repetir(" AND {V.A} = 1", 250),
    };
    for (const QString& texto : profundos) {
        try {
            Analizar(texto, QStringLiteral("la fórmula de selección"));
            ADD_FAILURE() << "sin error: " << texto.left(40).toStdString();
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), kErrFormulaReporte);
            EXPECT_TRUE(e.description().contains(QStringLiteral("la fórmula de selección")))
                << e.description().left(200).toStdString();
            EXPECT_TRUE(e.description().contains(QStringLiteral("anidada a más de 200 niveles")))
                << e.description().left(200).toStdString();
        }
    }
    // Within the limit a formula reads and evaluates.
    Fila f;
    // 150 nested Abs calls turn -2 into 2, and forty additions of 1 bring it to 42; both stay
    // below the limit.
    const QString hondo = repetir("Abs(", 150) + QStringLiteral("-2") + repetir(")", 150) + repetir(" + 1", 40);
    EXPECT_EQ(Evaluar(*Analizar(hondo, QStringLiteral("prueba")), f).num, Moneda::fromInt(42));

    // In a definition: the file and the line; formulas that nest too deep
    // through one another, too.
    const QString definiciones[] = {
        QStringLiteral("[Datos]\nOrigen = V\n[Formulas]\nx = ") + repetir("- ", 1600) + QStringLiteral("1\n"),
        QStringLiteral("[Datos]\nOrigen = V\n[Formulas]\nA = {@B}") + repetir(" + 1", 120) +
            QStringLiteral("\nB = {@C}") + repetir(" + 1", 120) + QStringLiteral("\nC = 1\n"),
    };
    for (const QString& texto : definiciones) {
        try {
            AnalizarDefinicion(texto, QStringLiteral("/x/Prueba.rpt"));
            ADD_FAILURE() << "sin error";
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), kErrDefinicionReporte);
            EXPECT_TRUE(e.description().contains(QStringLiteral("Prueba.rpt, línea 4")))
                << e.description().left(200).toStdString();
            EXPECT_TRUE(e.description().contains(QStringLiteral("a más de 200 niveles")))
                << e.description().left(200).toStdString();
        }
    }
}

TEST(ReportLanguage, AFormulaThatUsesItselfStopsTheEvaluation) {
    // Evaluated without the check of the definition (a caller's context),
    // the walk stops at the limit instead of the stack.
    Fila f;
    // IMPORTE refers to itself, and Fila evaluates it with no cycle check, so only the nesting
    // limit ends the recursion.
    f.formulas[QStringLiteral("IMPORTE")] = Analizar(QStringLiteral("{@Importe} + {a.a}"), QStringLiteral("prueba"));
    const Nodo& raiz = *f.formulas[QStringLiteral("IMPORTE")];
    try {
        Evaluar(raiz, f);
        ADD_FAILURE() << "sin error";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), kErrFormulaReporte);
        EXPECT_TRUE(e.description().contains(QStringLiteral("anidada"))) << e.description().toStdString();
    }

    // A report run: a caller's formula that makes a cycle is refused before
    // any data is read.
    DefinicionPtr d =
        AnalizarDefinicion(QStringLiteral("[Datos]\nOrigen = V\n[Formulas]\nImporte = 1\nTotal = {@Importe} * 2\n"
                                          "[Detalle]\nCampo 0 0 10 5 | {@Total}\n"),
                           QStringLiteral("/x/Prueba.rpt"));
    // An output that discards every band, so the run only has to get past checking the formulas.
    struct Nada : SalidaBandas {
        void inicio(const InfoReporte&) override {}
        void banda(const Banda&) override {}
        void fin() override {}
    } salida;
    Pedido p;
    // The caller's Importe replaces the definition's, and since Total is {@Importe} * 2 the two
    // now refer to each other; GenerarReporte must refuse this with the self-reference message.
    p.formulas = {QStringLiteral("Importe = {@Total} + 1")};
    try {
        GenerarReporte(*d, p, salida);
        ADD_FAILURE() << "sin error";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), kErrFormulaReporte);
        EXPECT_TRUE(e.description().contains(QStringLiteral("se refiere a sí misma"))) << e.description().toStdString();
    }
}

// A result past the money range throws the overflow error, whether it comes from arithmetic or
// from a text turned into a number.
TEST(ReportLanguage, AmountsBeyondTheRangeAreTheOverflowError) {
    setRegional(Regional::commaDecimal());
    Fila f;
    auto val = [&](const char* t) { return Evaluar(*Analizar(QString::fromUtf8(t), QStringLiteral("prueba")), f); };
    for (const char* t :
         {"922337203685477 * 100", "922337203685477 + 1", "'922337203685477.8' + 1", "-922337203685477 - 1"}) {
        try {
            val(t);
            ADD_FAILURE() << "sin error: " << t;
        } catch (const VbError& e) { EXPECT_EQ(e.number(), kErrOverflow) << t; }
    }
    // The largest literal that fits has a raw value equal to the int64 maximum.
    EXPECT_EQ(val("922337203685477.5807").num.raw(), std::numeric_limits<int64_t>::max());
    try {
        // A literal out of range is refused while parsing; the number starts at position 9, right
        // after "{V.A} > ".
        Analizar(QStringLiteral("{V.A} > 922337203685477.8"), QStringLiteral("la fórmula de selección"));
        ADD_FAILURE() << "sin error";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), kErrFormulaReporte);
        EXPECT_TRUE(e.description().contains(QStringLiteral("posición 9: número fuera de rango")))
            << e.description().toStdString();
    }
    // 922337203685477,5 fits as an amount, but shown with mask "0" it rounds up to the next whole
    // number, which is past the range.
    EXPECT_THROW(Valor::numero(CCur(QStringLiteral("922337203685477,5"))).mostrar(QStringLiteral("0")), VbError);
    setRegional(Regional::pointDecimal());
}
