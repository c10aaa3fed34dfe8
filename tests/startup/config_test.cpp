/*
 * Checks how CargarConfiguracion turns keys of TA_CONFIGURACION and the logged user's ta_usuarios
 * row into program globals. Each case goes through Cargar. Cargar builds a fresh database folder,
 * stores the case's keys, optionally inserts a user row, resets the globals and loads. The folder
 * it returns must be held until the case's checks end, because its end resets the globals.
 * Table-driven cases cover yes/no keys, numbers, colours and defaults, the user's business unit
 * and proforma flag, and the decimals a non-sales program reads.
 */
#include "startup/config.h"
#include "helpers.h"
#include "startup/cargar_config.h"
#include "support/fixtures.h"

#include <QMap>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace kv;

namespace {

using Claves = QMap<QString, QString>;

// Loads the configuration from a fresh database holding the given keys.
// The folder stays while the caller holds it (its end resets the globals).
std::unique_ptr<kvtest::ProgramFolder> Cargar(const Claves& claves, const QString& usuario = QStringLiteral("demo"),
                                              const QString& filaUsuario = QString()) {
    auto f = std::make_unique<kvtest::ProgramFolder>(false);
    kvtest::ProgramFolder& folder = *f;
    // Connecting comes before any key is written, because SetKey writes through the main
    // connection.
    folder.connect();
    for (auto it = claves.begin(); it != claves.end(); ++it) kvtest::SetKey(it.key(), it.value());
    // An empty row text means no user row at all, which is how the "no row" case of UserRow runs.
    if (!filaUsuario.isEmpty()) objConexion().Ejecutar(filaUsuario);
    // The reset comes after the keys are stored and right before loading, so no global set by an
    // earlier case leaks into this one. The user name is set after it, and the load picks the
    // ta_usuarios row by that name.
    ReiniciarConfiguracion();
    gUsuarioLogeado = usuario;
    CargarConfiguracion(folder.path());
    // Whatever the keys, every load must set these two globals: the table name, and the tasks file
    // as the folder path followed directly by the file name.
    EXPECT_EQ(gTablaConfiguracion, QStringLiteral("ta_configuracion"));
    EXPECT_EQ(gArchivoTareas, folder.path() + QStringLiteral("KVDOCTareas.kvs"));
    return f;
}

// The expected values show that the keys read yes/no differently. MADERERA is false only when
// empty or "NO" in any case, so " NO" with its space is true. ModuloOrdenDeTrabajo trims and
// ignores case. UsaConsultaLike takes "si" but not " SI". RazonSocialPorUneg trims " SI ".
TEST(CargarConfiguracion, YesNoKinds) {
    struct Case {
        QString clave;
        QString valor;
        // Points at the global the key sets, so one table serves several globals. UTILIZARFECHADIA
        // sets gUsaFechaOperHasta, a global whose name differs from its key.
        bool* variable;
        bool esperado;
    };
    const Case cases[] = {
        {"MADERERA", "", &gMaderera, false},
        {"MADERERA", "NO", &gMaderera, false},
        {"MADERERA", "no", &gMaderera, false},
        {"MADERERA", "SI", &gMaderera, true},
        {"MADERERA", "X", &gMaderera, true},
        {"MADERERA", " NO", &gMaderera, true},
        {"ModuloOrdenDeTrabajo", "NO", &gModuloOrdenDeTrabajo, false},
        {"ModuloOrdenDeTrabajo", " no ", &gModuloOrdenDeTrabajo, false},
        {"UsaConsultaLike", "si", &gUsaConsultaLike, true},
        {"UsaConsultaLike", " SI", &gUsaConsultaLike, false},
        {"RazonSocialPorUneg", " SI ", &gRazonSocialPorUneg, true},
        {"UTILIZARFECHADIA", "SI", &gUsaFechaOperHasta, true},
    };
    for (const Case& c : cases) {
        // Each case gets its own database holding only its key, and f keeps it alive until the
        // check below.
        auto f = Cargar({{c.clave, c.valor}});
        EXPECT_EQ(*c.variable, c.esperado) << c.clave.toStdString() << "=[" << c.valor.toStdString() << "]";
    }
    // Missing keys.
    auto f = Cargar({});
    EXPECT_FALSE(gMaderera);
    EXPECT_TRUE(gModuloOrdenDeTrabajo);
    EXPECT_FALSE(gUsaConsultaLike);
    EXPECT_FALSE(gPideClaveStockNeg);
}

// Each case pairs keys with a lambda that checks the globals while the case's folder is alive.
// Some traces: CFondo "0" gives the same colour as a missing key, while "255" is kept.
// CONDIVAEMPRESA "0" or "99999" gives way to CONDIVA, while "2" wins. PERIODO keeps the leading
// integer of "12abc" and "2.5", and "70000" gives 0. Top_Default keeps its leading space.
TEST(CargarConfiguracion, NumbersColoursAndDefaults) {
    struct Case {
        Claves claves;
        std::function<void()> check;
    };
    const Case cases[] = {
        {{},
         [] {
             EXPECT_EQ(gColorFondo, 16776960);
             EXPECT_EQ(gColorLetra, 0);
             EXPECT_EQ(gCondIvaEmpresa, 1);
             EXPECT_EQ(gTopDefault, QStringLiteral("1000"));
             EXPECT_EQ(gPeriodo, 0);
             // A missing CantidadDecimales loads as one space, not as an empty string.
             EXPECT_EQ(gCantidadDecimales, QStringLiteral(" "));
             EXPECT_TRUE(gTituloClientes.isEmpty());
         }},
        {{{"CFondo", "0"}, {"CLetra", "255"}},
         [] {
             EXPECT_EQ(gColorFondo, 16776960);
             EXPECT_EQ(gColorLetra, 255);
         }},
        {{{"CFondo", "255"}}, [] { EXPECT_EQ(gColorFondo, 255); }},
        {{{"CONDIVAEMPRESA", "0"}, {"CONDIVA", "4"}}, [] { EXPECT_EQ(gCondIvaEmpresa, 4); }},
        {{{"CONDIVAEMPRESA", "2"}, {"CONDIVA", "4"}}, [] { EXPECT_EQ(gCondIvaEmpresa, 2); }},
        {{{"CONDIVAEMPRESA", "99999"}, {"CONDIVA", "3"}}, [] { EXPECT_EQ(gCondIvaEmpresa, 3); }},
        {{{"Top_Default", " 500"}}, [] { EXPECT_EQ(gTopDefault, QStringLiteral(" 500")); }},
        {{{"PERIODO", "12abc"}}, [] { EXPECT_EQ(gPeriodo, 12); }},
        {{{"PERIODO", "2.5"}}, [] { EXPECT_EQ(gPeriodo, 2); }},
        {{{"PERIODO", "70000"}}, [] { EXPECT_EQ(gPeriodo, 0); }},
        {{{"MaxDto", " 12.5 "}, {"TituloClientes", " Socios "}},
         [] {
             // " 12.5 " is trimmed and parsed to the raw value 125000. " Socios " is trimmed too,
             // and "abc" leaves a default Moneda.
             EXPECT_EQ(gMaxDto, Moneda::fromRaw(125000));
             EXPECT_EQ(gTituloClientes, QStringLiteral("Socios"));
         }},
        {{{"MaxDto", "abc"}}, [] { EXPECT_EQ(gMaxDto, Moneda()); }},
    };
    for (const Case& c : cases) {
        auto f = Cargar(c.claves);
        c.check();
    }
}

// The user's row supplies the business unit and can hide the proforma. With no row, or an empty
// UNegocio, the unit is "   1". A NULL verproforma keeps the key's yes. UsaFacturaProforma "NO"
// gives false whatever the row holds.
TEST(CargarConfiguracion, UserRow) {
    struct Case {
        const char* nombre;
        QString proforma;
        QString fila;
        QString unidad;
        bool verProforma;
    };
    const Case cases[] = {
        {"no row", "SI", QString(), "   1", true},
        {"empty unit", "SI", "INSERT INTO ta_usuarios (Nombre, UNegocio, verproforma) VALUES ('demo', '', 1)", "   1",
         true},
        {"unit, proforma hidden", "SI",
         "INSERT INTO ta_usuarios (Nombre, UNegocio, verproforma) VALUES ('demo', '   2', 0)", "   2", false},
        {"proforma off ignores the user", "NO",
         "INSERT INTO ta_usuarios (Nombre, UNegocio, verproforma) VALUES ('demo', '   2', 1)", "   2", false},
        {"null verproforma", "SI",
         "INSERT INTO ta_usuarios (Nombre, UNegocio, verproforma) VALUES ('demo', '   3', NULL)", "   3", true},
        {"apostrophe in the name", "SI",
         "INSERT INTO ta_usuarios (Nombre, UNegocio, verproforma) VALUES ('O''Brien', '   4', 0)", "   4", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nombre);
        // The apostrophe case is picked out by its name and logs in as O'Brien. The insert doubles
        // the quote, so the load must find a stored name that contains a quote.
        const bool apostrofe = QString::fromLatin1(c.nombre).contains(QLatin1String("apostrophe"));
        auto f = Cargar({{"UsaFacturaProforma", c.proforma}},
                        apostrofe ? QStringLiteral("O'Brien") : QStringLiteral("demo"), c.fila);
        EXPECT_EQ(gUnidadNegocio, c.unidad);
        EXPECT_EQ(gUsaFacturaProforma, c.verProforma);
    }
}

// pv_puntodeventa and VT_FACTURACION count as sales programs and rp_quevandil does not. The test
// program is loaded as a non-sales one, so CantidadDecimales applies and CantidadDecimalesVentas
// is ignored.
TEST(CargarConfiguracion, SalesProgramsKeepTheirOwnDecimals) {
    EXPECT_TRUE(EsProgramaDeVentas(QStringLiteral("pv_puntodeventa")));
    EXPECT_TRUE(EsProgramaDeVentas(QStringLiteral("VT_FACTURACION")));
    EXPECT_FALSE(EsProgramaDeVentas(QStringLiteral("rp_quevandil")));
    // This program does not read the sales count.
    auto f = Cargar({{"CantidadDecimales", "2"}, {"CantidadDecimalesVentas", "3"}});
    EXPECT_EQ(gCantidadDecimales, QStringLiteral("2"));
}

}  // namespace
