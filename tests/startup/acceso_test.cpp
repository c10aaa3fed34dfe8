/*
 * Tests the access record that a program start and RegistrarControlAcceso write into
 * Control_Acceso, on the demo SQLite database of a fresh program folder. Each test reads the
 * newest row back through UltimaFila, counts rows with kvtest::Count, and checks the boxes shown
 * through ui::testing::Shown and the error rows in AUX_ERR. The Inicio tests run the whole start
 * through IniciarConexion. The Acceso fixture only connects, sets the connection's user and calls
 * RegistrarControlAcceso directly.
 */
#include "startup/acceso.h"
#include "helpers.h"
#include "outside/vb/seams.h"
#include "startup/cargar_config.h"
#include "startup/config.h"
#include "startup/errores.h"
#include "startup/inicio.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// One Control_Acceso row as text, with its fields in the order UltimaFila fills them.
struct Fila {
    QString maquina, usuario, formulario, tarea, ingreso, nombreUsuario;
};
// Takes the row with the highest Id, the one written last. With no rows it returns a Fila of empty
// strings, so the checks on it fail instead of reading past the end.
Fila UltimaFila() {
    RecordsetPtr rs;
    objConexion().AbrirRecordset(QStringLiteral("SELECT * FROM Control_Acceso ORDER BY Id DESC"), rs);
    if (rs->Eof()) return {};
    return {rs->Text("Maquina"), rs->Text("Usuario"), rs->Text("Formulario"),
            rs->Text("Tarea"),   rs->Text("Ingreso"), rs->Text("NombreUsuario")};
}

// The parameter text IniciarConexion parses to open the demo database; both starts in the first
// test use it.
const QString kParametros = QStringLiteral("@Server=SQLITE; @DbName=DEMO; @Usuario=demo; @Password=demo;");
// The name of this test program, which the records take for the program's.
const QString kPrograma = QStringLiteral("STARTUP_TESTS");

TEST(Inicio, EveryStartLoadsConfigurationAndWritesOneRecord) {
    kvtest::ProgramFolder folder(true);
    QString cadena;
    // The clock is read before and after the start, so a record written across a minute boundary
    // still matches one of the two minute stamps compared below.
    const QDateTime antes = QDateTime::currentDateTime();
    IniciarConexion(false, kParametros, cadena, 3);
    const QDateTime despues = QDateTime::currentDateTime();
    // Stops the test here if the start did not connect, since every later check reads through this
    // connection.
    ASSERT_TRUE(objConexion().Conectado());
    EXPECT_EQ(kvtest::Count(QStringLiteral("Control_Acceso")), 1);
    // The configuration of the demo database.
    EXPECT_EQ(gTablaConfiguracion, QStringLiteral("ta_configuracion"));
    EXPECT_EQ(gTituloClientes, QStringLiteral("Clientes"));
    EXPECT_EQ(gCantidadDecimales, QStringLiteral("2"));
    EXPECT_EQ(gUnidadNegocio, QStringLiteral("   1"));
    EXPECT_EQ(gCondIvaEmpresa, 1);
    EXPECT_EQ(gColorFondo, 16776960);
    const Fila f = UltimaFila();
    EXPECT_EQ(f.maquina, QStringLiteral("PUESTO1"));
    EXPECT_EQ(f.usuario, QStringLiteral("DEMO"));
    EXPECT_EQ(f.formulario, kPrograma);
    // No task of this program: the user is the database's name.
    EXPECT_EQ(f.tarea, kPrograma);
    EXPECT_EQ(f.nombreUsuario, QStringLiteral("demo"));
    const QString minuto = QStringLiteral("dd/MM/yy HH:mm");
    EXPECT_TRUE(f.ingreso == antes.toString(minuto) || f.ingreso == despues.toString(minuto))
        << f.ingreso.toStdString();
    EXPECT_EQ(kvtest::Count(QStringLiteral("AUX_ERR")), 0);
    EXPECT_TRUE(ui::testing::Shown().empty());

    // A second start on the open connection writes its own record.
    IniciarConexion(false, kParametros, cadena, 3);
    EXPECT_EQ(kvtest::Count(QStringLiteral("Control_Acceso")), 2);
}

TEST(Inicio, ReadOnlyDatabaseSaysWhatCouldNotBeSaved) {
    kvtest::ProgramFolder folder(true);
    folder.connect();
    // The connection still reads, so the start connects and loads its configuration, but the
    // insert of its record fails.
    objConexion().Ejecutar(QStringLiteral("PRAGMA query_only = ON"));  // every write is refused
    QString cadena;
    IniciarConexion(false, kParametros, cadena, 3);
    ASSERT_FALSE(ui::testing::Shown().empty());
    const QString aviso = ui::testing::Shown().back().prompt;
    EXPECT_TRUE(
        aviso.startsWith(QStringLiteral("No se pudo grabar el registro de acceso al programa (Control_Acceso).\r\n")))
        << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QStringLiteral("readonly"))) << aviso.toStdString();  // and the database's own words
    objConexion().Ejecutar(QStringLiteral("PRAGMA query_only = OFF"));
    EXPECT_EQ(kvtest::Count(QStringLiteral("Control_Acceso")), 0);
    // Every line of the error log names its routine.
    const QString log = kvtest::ReadText(folder.tempDir() + QStringLiteral("KVERR.LOG"));
    // The log's lines end in CR LF; the empty piece after the last one is skipped.
    for (const QString& linea : log.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        EXPECT_FALSE(linea.contains(QStringLiteral("Rutina:  Mensaje"))) << linea.toStdString();
}

// A fresh folder with the demo database, connected before each test, without running the start
// itself.
struct Acceso : ::testing::Test {
    kvtest::ProgramFolder folder{true};
    void SetUp() override { folder.connect(); }
};

TEST_F(Acceso, ProgramNameTable) {
    struct Case {
        QString programa;
        QString usuario;
        int filas;
        QString formulario;
        QString tarea;
    };
    // filas 0 means that program writes no row; an empty tarea means the row's Tarea column is
    // left empty for that program and user.
    const Case cases[] = {
        {"pv_tactil", "demo", 1, "PV_PUNTODEVENTA", kPrograma},
        {"KV_RIZADU", "demo", 1, "KV_RIZADU", ""},
        {"kv_actualizador", "demo", 0, "", ""},
        {"rp_quevandil", "demo", 1, "RP_QUEVANDIL", "CONTROL DE QUEVANDIL POR PROVEEDOR"},
        // The user is compared trimmed.
        {"rp_quevandil", "demo  ", 1, "RP_QUEVANDIL", "CONTROL DE QUEVANDIL POR PROVEEDOR"},
        {"OTRO", "ana", 1, "OTRO", ""},
        {"D'Agostino", "ana", 1, "D'AGOSTINO", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.programa.toStdString());
        // Emptied for each case, so the count and UltimaFila see only the row this case wrote.
        objConexion().Ejecutar(QStringLiteral("DELETE FROM Control_Acceso"));
        objConexion().Usuario = c.usuario;
        RegistrarControlAcceso(c.programa);
        ASSERT_EQ(kvtest::Count(QStringLiteral("Control_Acceso")), c.filas);
        if (!c.filas) continue;
        const Fila f = UltimaFila();
        EXPECT_EQ(f.formulario, c.formulario);
        EXPECT_EQ(f.tarea, c.tarea);
        // Usuario holds the trimmed user in upper case ("demo  " gives "DEMO"), while
        // NombreUsuario and gUsuarioLogeado keep it as given.
        EXPECT_EQ(f.usuario, Trim(c.usuario).toUpper());
        EXPECT_EQ(f.nombreUsuario, c.usuario);
        EXPECT_EQ(gUsuarioLogeado, c.usuario);
    }
    EXPECT_EQ(kvtest::Count(QStringLiteral("AUX_ERR")), 0);
}

TEST_F(Acceso, ApostropheUserIsKeptWhole) {
    objConexion().Usuario = QStringLiteral("O'Brien");
    RegistrarControlAcceso(QStringLiteral("OTRO"));
    const Fila f = UltimaFila();
    EXPECT_EQ(f.usuario, QStringLiteral("O'BRIEN"));
    EXPECT_EQ(f.nombreUsuario, QStringLiteral("O'Brien"));
    EXPECT_EQ(gUsuarioLogeado, QStringLiteral("O'Brien"));
}

// Tarea gets the program's name only when the user matches the supervisor setting. Once the
// setting says "jefe", the first user gets an empty Tarea and "JEFE" gets the name, so the
// comparison ignores case.
TEST_F(Acceso, SupervisorIsASetting) {
    objConexion().Usuario = QStringLiteral("VKCLWSSVLJ RKHSIQYG CN");
    RegistrarControlAcceso(QStringLiteral("OTRO"));
    EXPECT_EQ(UltimaFila().tarea, kPrograma);
    ASSERT_TRUE(EscribirAjuste(QStringLiteral("UsuarioSupervisor"), QStringLiteral("jefe")));
    RegistrarControlAcceso(QStringLiteral("OTRO"));
    EXPECT_EQ(UltimaFila().tarea, QString());
    objConexion().Usuario = QStringLiteral("JEFE");
    RegistrarControlAcceso(QStringLiteral("OTRO"));
    EXPECT_EQ(UltimaFila().tarea, kPrograma);
}

TEST_F(Acceso, RefusedInsertIsToldAndRecorded) {
    // The unique index on Maquina lets the first insert pass without a box and makes the second
    // one from the same computer fail. That failure must be shown once and written to AUX_ERR
    // once.
    objConexion().Ejecutar(QStringLiteral("CREATE UNIQUE INDEX UX_ACCESO ON Control_Acceso (Maquina)"));
    RegistrarControlAcceso(QStringLiteral("OTRO"));
    EXPECT_TRUE(ui::testing::Shown().empty());
    RegistrarControlAcceso(QStringLiteral("OTRO"));  // a second row of the same computer is refused
    EXPECT_EQ(kvtest::Count(QStringLiteral("Control_Acceso")), 1);
    EXPECT_EQ(kvtest::Count(QStringLiteral("AUX_ERR")), 1);
    ASSERT_EQ(ui::testing::Shown().size(), 1u);
    EXPECT_EQ(ui::testing::Shown()[0].title, QStringLiteral("Aviso al Operador!"));
    // What could not be saved, then the database's words.
    EXPECT_TRUE(ui::testing::Shown()[0].prompt.startsWith(
        QStringLiteral("No se pudo grabar el registro de acceso al programa (Control_Acceso).\r\n2627 : ")))
        << ui::testing::Shown()[0].prompt.toStdString();
}

}  // namespace
