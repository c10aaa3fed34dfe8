/*
 * Tests the shared queries: the server date and its configured fallback, account lookup by code or
 * optional code, and the business unit's name and CUIT with the company's values as fallback. The
 * fixture connects a program folder before each test. It clears gUsaFechaOperHasta afterwards,
 * because the fallback test sets it.
 */
#include "helpers.h"
#include "startup/cargar_config.h"
#include "startup/consultas_comunes.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

struct Consultas : ::testing::Test {
    kvtest::ProgramFolder folder{true};
    void SetUp() override { folder.connect(); }
    void TearDown() override { gUsaFechaOperHasta = false; }
};

TEST_F(Consultas, ServerDateInWholeSeconds) {
    const QDateTime f = FechaServidor();
    ASSERT_TRUE(f.isValid());
    // The server time is whole seconds and must lie within five seconds of the local clock.
    EXPECT_EQ(f.time().msec(), 0);
    EXPECT_LE(std::abs(f.secsTo(QDateTime::currentDateTime())), 5);
}

// With the flag on, a valid FECHAOPERHASTA as day/month/year, with or without a time, is the
// fallback date. An impossible date such as 31/02/2024, or the flag off, makes the fallback the
// current time, checked to within five seconds.
TEST_F(Consultas, ConfiguredOperatingDateAsFallback) {
    struct Case {
        bool flag;
        QString valor;
        QDateTime esperado;
    };
    const Case cases[] = {
        {true, "15/03/2024", QDateTime(QDate(2024, 3, 15), QTime(0, 0))},
        {true, "15/03/2024 10:30", QDateTime(QDate(2024, 3, 15), QTime(10, 30))},
        {true, "31/02/2024", QDateTime()},
        {false, "15/03/2024", QDateTime()},
    };
    for (const Case& c : cases) {
        kvtest::SetKey(QStringLiteral("FECHAOPERHASTA"), c.valor);
        gUsaFechaOperHasta = c.flag;
        const QDateTime f = FechaServidorRespaldo();
        if (c.esperado.isValid()) EXPECT_EQ(f, c.esperado) << c.valor.toStdString();
        else EXPECT_LE(std::abs(f.secsTo(QDateTime::currentDateTime())), 5) << c.valor.toStdString();
    }
    // A server that cannot answer gives the fallback.
    gUsaFechaOperHasta = false;
    // With the connection closed FechaServidor cannot ask the server and returns the fallback.
    // Since the flag is off, that fallback is the clock.
    objConexion().Cerrar();
    EXPECT_LE(std::abs(FechaServidor().secsTo(QDateTime::currentDateTime())), 5);
}

// BuscarCuenta changes code and opcional through its references. Found by an optional code such as
// CAJA or banco (either case), code becomes the account's code and opcional becomes true. When
// nothing is found both stay as given. The quoted code must not break the query.
TEST_F(Consultas, AccountByCodeOrOptionalCode) {
    struct Case {
        QString codigo;
        bool opcional;
        bool encontrada;
        QString codigoDespues;
        bool opcionalDespues;
    };
    const Case cases[] = {
        {"1.1.01.001", false, true, "1.1.01.001", false},
        {"CAJA", false, true, "1.1.01.001", true},
        {"banco", true, true, "1.1.02.001", true},
        {"1.1.01.001", true, true, "1.1.01.001", true},
        {"NADA", false, false, "NADA", false},
        {"D'Agostino", true, false, "D'Agostino", true},
    };
    for (const Case& c : cases) {
        QString codigo = c.codigo;
        bool opcional = c.opcional;
        RecordsetPtr rs;
        EXPECT_EQ(BuscarCuenta(codigo, rs, true, opcional), c.encontrada) << c.codigo.toStdString();
        EXPECT_EQ(codigo, c.codigoDespues);
        EXPECT_EQ(opcional, c.opcionalDespues);
        // The recordset is opened even when nothing is found, and then it is at Eof.
        ASSERT_TRUE(rs && rs->IsOpen());
        EXPECT_EQ(rs->Eof(), !c.encontrada);
    }
}

// Unit "   3" is added with an empty Cuit. Only "   2" expects its own unit's values. "1", "3", an
// empty code and a code with a quote all expect the company's NOMBRE and cuit.
TEST_F(Consultas, BusinessUnitWithCompanyFallback) {
    objConexion().Ejecutar(
        QStringLiteral("INSERT INTO v_ta_unidadNegocio (codigo, razon_social, Cuit) VALUES ('   3', 'Sin CUIT', '')"));
    struct Case {
        QString unidad;
        QString nombre;
        QString cuit;
    };
    const Case cases[] = {
        {"1", "Distribuidora Kestrova S.A.", "30712345678"},   {"   2", "Kestrova Sur S.R.L.", "30798765432"},
        {"3", "Distribuidora Kestrova S.A.", "30712345678"},   {"", "Distribuidora Kestrova S.A.", "30712345678"},
        {"9'9", "Distribuidora Kestrova S.A.", "30712345678"},
    };
    for (const Case& c : cases) {
        // Both outputs start as "previo", so every case proves they are overwritten.
        QString nombre = QStringLiteral("previo"), cuit = QStringLiteral("previo");
        ObtenerUnidadNegocio(c.unidad, nombre, cuit);
        EXPECT_EQ(nombre, c.nombre) << c.unidad.toStdString();
        EXPECT_EQ(cuit, c.cuit) << c.unidad.toStdString();
    }
    // With the company's keys deleted as well, each output becomes a single space, not an empty
    // string.
    objConexion().Ejecutar(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE Clave IN ('NOMBRE', 'cuit')"));
    QString nombre, cuit;
    ObtenerUnidadNegocio(QString(), nombre, cuit);
    EXPECT_EQ(nombre, QStringLiteral(" "));
    EXPECT_EQ(cuit, QStringLiteral(" "));
}

}  // namespace
