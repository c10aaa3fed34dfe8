// Statements with bound values and the provider's numbers of the errors
// that statements raise, on a database made from the project's schema.
#include "fixtures.h"
#include "outside/db/conexion.h"
#include "outside/vb/vb.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own ProgramFolder, built with true and connected in SetUp, and cn() returns
// the object from kv::objConexion. Every statement in a test therefore runs on that one
// connection.
class ValoresTest : public ::testing::Test {
protected:
    void SetUp() override { pf.connect(); }
    kv::ClsConexion& cn() { return kv::objConexion(); }
    void sql(const QString& s) { cn().Ejecutar(s); }

    kvtest::ProgramFolder pf{true};
};

}  // namespace

// Each statement runs twice: once through Ejecutar and once through EjecutarConValores with no
// values. Both paths must raise VbError with the same number. ADD_FAILURE is used rather than
// FAIL, so a statement that runs still lets the second path and the later cases be checked. The
// first case repeats IdVendedor '1', so the schema database must already hold that key.
TEST_F(ValoresTest, DatabaseErrorsCarryTheProviderNumbers) {
    struct Caso {
        const char* sentencia;
        long numero;
    } casos[] = {
        {"INSERT INTO V_TA_VENDEDORES (IdVendedor, NOMBRE) VALUES ('1', 'otra vez')", kv::kErrIntegridadSql},
        {"INSERT INTO V_TA_VENDEDORES (IdVendedor) VALUES (NULL)", kv::kErrIntegridadSql},
        {"SELEC nada", kv::kErrSentenciaSql},
        {"SELECT * FROM NO_EXISTE", kv::kErrSentenciaSql},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sentencia);
        try {
            sql(c.sentencia);
            ADD_FAILURE() << "ran";
        } catch (const kv::VbError& e) { EXPECT_EQ(e.number(), c.numero); }
        try {
            cn().EjecutarConValores(c.sentencia, {});
            ADD_FAILURE() << "ran";
        } catch (const kv::VbError& e) { EXPECT_EQ(e.number(), c.numero); }
    }
}

// The first five characters of each name are its key, so "O'Higgins" gives "O'Hig" and
// "D''Agostino'" gives "D''Ag". The lookup adds two trailing blanks to the key and still expects
// the row. An unknown key gives an empty recordset, with BOF true. The final UPDATE expects a
// count of 2, so rows '1' and '2' must exist.
TEST_F(ValoresTest, BoundValuesKeepApostrophesAndStatementsAreReused) {
    for (const QString& nombre : {QStringLiteral("O'Higgins"), QStringLiteral("D''Agostino'")}) {
        cn().EjecutarConValores("INSERT INTO V_TA_VENDEDORES (IdVendedor, NOMBRE) VALUES (?, ?)",
                                {nombre.left(5), nombre});
        kv::RecordsetPtr rs;
        cn().AbrirConValores("SELECT NOMBRE FROM V_TA_VENDEDORES WHERE IdVendedor = ?", {nombre.left(5) + "  "}, rs);
        ASSERT_FALSE(rs->BOF());
        EXPECT_EQ(rs->Text("NOMBRE"), nombre);
    }
    kv::RecordsetPtr vacio;
    cn().AbrirConValores("SELECT NOMBRE FROM V_TA_VENDEDORES WHERE IdVendedor = ?", {"nadie"}, vacio);
    EXPECT_TRUE(vacio->BOF());
    EXPECT_EQ(cn().EjecutarConValores("UPDATE V_TA_VENDEDORES SET NOMBRE = ? WHERE IdVendedor IN ('1', '2')", {"x"}),
              2);
}
