// Query definitions, the dispatcher's queries, naming rules, widths and the
// column-width file.
#include "entorno.h"
#include "lookup/anchos.h"
#include "lookup/lib_clscons3.h"
#include "lookup/mascaras.h"
#include "lookup/qconsulta.h"
#include "outside/db/conexion.h"
#include "outside/vb/seams.h"
#include "startup/config.h"

#include "fixtures.h"
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Fixture on a fresh definition file; Armar passes its table argument to ArmarConsulta as a local
// variable and returns it, so each check sees the query that ArmarConsulta wrote over the table
// name.
struct Dispatcher : ConDefiniciones {
    QString Armar(QString tabla, QString busqueda = {}, QString where = {}, QString opcional = {}) {
        objConsulta().ArmarConsulta(tabla, busqueda, where, opcional);
        return tabla;
    }
};
}  // namespace

TEST_F(Dispatcher, DefinitionFileIsWrittenWholeWithFixedRecords) {
    QByteArray d = kvtest::ReadFile(objConsulta().gRutaMascaraConsultas);
    // 13222 bytes is 11 records of 1202 bytes: 1200 bytes of fields, then CR LF, so record k's
    // terminator starts at k*1202+1200, and record 10's at 13220.
    ASSERT_EQ(d.size(), 13222);
    for (int k = 0; k < 11; ++k) EXPECT_EQ(d.mid(k * 1202 + 1200, 2), QByteArray("\r\n"));
    auto regs = mascaras::Leer(objConsulta().gRutaMascaraConsultas);
    ASSERT_TRUE(regs);
    auto m = mascaras::Buscar(*regs, "vt_proveedores");
    ASSERT_TRUE(m);
    EXPECT_EQ(Trim(m->Campos), "|RAZON_SOCIAL|CODIGO|");
    EXPECT_TRUE(mascaras::Buscar(*regs, "V_TA_Tareas"));
    // A table name padded with Chr(0) still matches.
    MascaraConsulta z{"X", QString("MI_TABLA") + QString(5, QChar(0)), "|A|B|", ""};
    // The five NUL characters after the name survive encoding and decoding, yet the lowercase name
    // in the next line still finds the record.
    auto r = mascaras::Decodificar(mascaras::Codificar(z));
    EXPECT_TRUE(mascaras::Buscar({r}, "mi_tabla"));
    // windows-1252 round trip
    EXPECT_EQ(mascaras::DeCp1252(mascaras::ACp1252(QString::fromUtf8("Ñandú €"))), QString::fromUtf8("Ñandú €"));
}

// The operator's own definitions survive damage elsewhere in the file: every
// whole record is read, the tables it lost get their defaults, and the file
// is left as it is.
TEST_F(Dispatcher, DamagedDefinitionFileKeepsEveryRecordItCanRead) {
    const QString ruta = objConsulta().gRutaMascaraConsultas;
    const QByteArray proveedores =
        mascaras::Codificar({"PROVEEDORES", "VT_PROVEEDORES", "|CODIGO|RAZON_SOCIAL|CUIT|", "CUIT <> ''"});
    const QByteArray mia = mascaras::Codificar({"MIA", "MI_VISTA", "|B|A|", ""});
    const QByteArray clientes = mascaras::Codificar({"CLIENTES", "VT_CLIENTES", "|CODIGO|RAZON_SOCIAL|", ""});
    QByteArray conByte = mia;
    // Offset 300 lies inside the 1200-byte record, so MI_VISTA becomes 1201 bytes long; the first
    // case expects MI_VISTA unread while VT_CLIENTES after it is still found.
    conByte.insert(300, 'x');
    struct Caso {
        const char* nombre;
        QByteArray datos;
        bool miaLeida;
    } casos[] = {
        {"stray byte in a record", proveedores + conByte + clientes, false},
        {"short last record", proveedores + mia + clientes + mia.left(500), true},
        {"odd length", proveedores + mia + clientes + "\n", true},
        {"record cut short by an editor", proveedores + mia.left(700) + "\r\n" + mia + clientes, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        kvtest::WriteFile(ruta, c.datos);
        EXPECT_EQ(Armar("VT_PROVEEDORES"),
                  "SELECT TOP 1000 CODIGO,RAZON_SOCIAL,CUIT FROM VT_PROVEEDORES WHERE CUIT <> '' ORDER BY CODIGO");
        EXPECT_TRUE(Armar("vt_clientes").startsWith("SELECT TOP 1000 CODIGO,RAZON_SOCIAL FROM VT_CLIENTES"));
        if (c.miaLeida) { EXPECT_EQ(Armar("MI_VISTA"), "SELECT TOP 1000 B,A FROM MI_VISTA ORDER BY B"); }
        // No written record names V_TA_VENDEDORES in any case, so this query comes from the
        // defaults filled in for lost tables.
        EXPECT_TRUE(Armar("V_TA_VENDEDORES").startsWith("SELECT TOP 1000 NOMBRE,IDVENDEDOR FROM V_TA_VENDEDORES"));
        // Reading a damaged file never rewrites it, whichever damage the case holds.
        EXPECT_EQ(kvtest::ReadFile(ruta), c.datos);
    }
    // An empty file serves the defaults and stays empty.
    kvtest::WriteFile(ruta, QByteArray());
    EXPECT_EQ(Armar("VT_PROVEEDORES"),
              "SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES WHERE Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL");
    EXPECT_EQ(QFileInfo(ruta).size(), 0);
    // No file at all: written with its defaults, as at start-up.
    QFile::remove(ruta);
    EXPECT_TRUE(Armar("VT_CLIENTES").startsWith("SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES"));
    // A missing file is recreated whole, with 11 default records of 1202 bytes.
    EXPECT_EQ(kvtest::ReadFile(ruta).size(), 13222);
}

TEST_F(Dispatcher, QueriesFromDefinitionsAndColumns) {
    EXPECT_EQ(Armar("VT_PROVEEDORES"),
              "SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES WHERE Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL");
    // The third argument replaces the definition's Dada_De_Baja filter, while the column list and
    // order stay as defined.
    EXPECT_EQ(Armar("VT_PROVEEDORES", "", "CUIT <> ''"),
              "SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES WHERE CUIT <> '' ORDER BY RAZON_SOCIAL");
    // The second argument names the ORDER BY column; the select list keeps the definition's order.
    EXPECT_EQ(Armar("V_MA_ARTICULOS", "IDARTICULO"),
              "SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM V_MA_ARTICULOS WHERE SUSPENDIDO = 0 ORDER BY IDARTICULO");
    // Text that is already a query comes back unchanged.
    EXPECT_EQ(Armar("select * from x"), "select * from x");
    // No definition: the table's columns in reverse order, by its description.
    EXPECT_EQ(Armar("TA_UNEGOCIOS"), "SELECT TOP 1000 Descripcion,Codigo FROM TA_UNEGOCIOS ORDER BY Descripcion");
    // A nonempty fourth argument becomes the query as given, even for a table with no definition.
    EXPECT_EQ(Armar("TA_UNEGOCIOS", "", "", "select 1"), "select 1");
    // Saving TopConsArt as 50 lowers the TOP limit of later queries from 1000.
    GrabaDfg("TopConsArt", "50", "", false, "", true);
    EXPECT_TRUE(Armar("VT_PROVEEDORES").startsWith("SELECT TOP 50 "));
    // The built query runs on the embedded engine.
    RecordsetPtr rs;
    // The built text must be valid SQL for the demo engine; the demo provider view holds ten rows.
    objConexion().AbrirRecordset(Armar("VT_PROVEEDORES"), rs);
    EXPECT_EQ(rs->RecordCount(), 10);
}

TEST_F(Dispatcher, SingleColumnDefinitionTellsTheOperator) {
    // A definition with one column makes ArmarConsulta return false and show a single message
    // instead of building a query.
    mascaras::Grabar(objConsulta().gRutaMascaraConsultas, {{"U", "UNA", "|SOLA|", ""}});
    QString t = "UNA", b, w, o;
    EXPECT_FALSE(objConsulta().ArmarConsulta(t, b, w, o));
    ASSERT_EQ(ui::testing::Shown().size(), 1u);
    EXPECT_EQ(ui::testing::Shown()[0].prompt, "Debe configurar la consulta para esta tabla");
    EXPECT_EQ(ui::testing::Shown()[0].style, 64);
}

TEST(NamingRules, ColumnsByTableName) {
    struct Caso {
        QString tabla, nuevaTabla, desc, cod, tercera;
    } casos[] = {
        {"ta_comprobantes", "VT_TA_Cpte", "Descripcion", "Codigo", ""},
        {"V_TA_Bancos", "V_TA_Bancos", "DESCRIPCION", "IDBanco", ""},
        {"v_ta_bancos", "v_ta_bancos", "DESCRIPCION", "IDbanco", ""},
        {"V_TA_Cajas", "V_TA_Cajas", "DESCRIPCION", "IDCajas", ""},
        {"V_TA_Tecnicos", "V_TA_Tecnicos", "NOMBRE", "IDTecnico", ""},
        {"V_TA_CPRA_VTA", "V_TA_CPRA_VTA", "DESCRIPCION", "IDCOND_CPRA_VTA", ""},
        {"P_TA_Areas", "P_TA_Areas", "Descripcion", "IDAreas", ""},
        {"P_TA_Grupos", "P_TA_Grupos", "Descripcion", "IDGrupo", ""},
        {"P_MA_Empresas", "P_MA_Empresas", "NombreEmpresa", "IDEmpresa", ""},
        {"P_TA_Funciones", "P_TA_Funciones", "DESCRIPCION", "IDFunciones", ""},
        {"TA_TipoArticulo", "TA_TipoArticulo", "DESCRIPCION", "IDTIPO", ""},
        {"TA_Rubros", "TA_Rubros", "DESCRIPCION", "IDRubro", ""},
        {"V_MA_ARTICULOS", "V_MA_ARTICULOS", "DESCRIPCION", "IDARTICULO", "DESCRIPCION"},
        {"MA_CLIENTES", "MA_CLIENTES", "Razon_Social", "Codigo", "Codigo_sucursal"},
        {"MA_PROVEEDORES", "MA_PROVEEDORES", "Razon_Social", "Codigo", "Razon_Social"},
        {"MA_CUENTAS", "MA_CUENTAS", "Descripcion", "Codigo", "Descripcion"},
        {"TA_X", "TA_X", "DESCRIPCION", "CODIGO", "DESCRIPCION"},
        {"MV_PROYECTOS", "MV_PROYECTOS", "ASUNTO", "ID", "ASUNTO"},
        {"MV_OTRO", "MV_OTRO", "a", "b", "c"},
        {"VT_CLIENTES", "VT_CLIENTES", "a", "b", "c"},
    };
    for (const Caso& c : casos) {
        // The outputs start as "a", "b" and "c", so cases that expect those values show names left
        // untouched (MV_OTRO, VT_CLIENTES), and an empty tercera shows the third column cleared.
        QString t = c.tabla, d = "a", k = "b", x = "c";
        ColumnasPorNombre(t, d, k, x);
        EXPECT_EQ(t, c.nuevaTabla) << c.tabla.toStdString();
        EXPECT_EQ(d, c.desc) << c.tabla.toStdString();
        EXPECT_EQ(k, c.cod) << c.tabla.toStdString();
        EXPECT_EQ(x, c.tercera) << c.tabla.toStdString();
    }
}

TEST(Widths, ArithmeticInTwips) {
    // Columns of 4000 and 6000 twips on a 20000-twip screen: the bar is their sum, 10000, and the
    // second search box starts at 4000, where the first column ends.
    auto m = anchos::CalcularAncho({4000, 6000}, 20000);
    EXPECT_EQ(m.anchoLista, 10360);
    EXPECT_EQ(m.anchoPanel, 10360);
    EXPECT_EQ(m.anchoBarra, 10000);
    EXPECT_EQ(m.maximoBarra, 6504);
    EXPECT_EQ(m.anchoVentana, 10640);
    EXPECT_EQ(m.izquierdaCaja[1], 4000);
    EXPECT_EQ(m.anchoCaja[1], 5950);
    // A 10700-twip screen narrows the window from 10640 to 10220 twips.
    EXPECT_EQ(anchos::CalcularAncho({4000, 6000}, 10700).anchoVentana, 10220);
    // One 40000-twip column on a 99999-twip screen still stops maximoBarra at 32700.
    EXPECT_EQ(anchos::CalcularAncho({40000}, 99999).maximoBarra, 32700);
    struct {
        int tam;
        bool num, amp;
        int w;
    } casos[] = {{255, false, false, 60},
                 {255, false, true, 70},
                 {15, false, false, 15},
                 {4, true, false, 12},
                 {4, true, true, 22}};
    // Size 255 is capped at 60 characters and size 15 stays 15, while numeric size 4 gives 12; in
    // both rows that set amp, the width grows by 10.
    for (auto c : casos) EXPECT_EQ(anchos::AnchoCaracteres(c.tam, c.num, c.amp), c.w);
    // The Cancel button is centred: its left edge is (9000 - 1695) / 2.
    auto d = anchos::Disponer(9000, 6000, 600, 255, 1695, 1095);
    EXPECT_EQ(d.altoPanel, 4920);
    EXPECT_EQ(d.izqCancelar, (9000 - 1695) / 2.0);
    EXPECT_EQ(d.izqNueva, 9000 - 1845);
}

TEST(Widths, FileLinesAndRewrite) {
    kvtest::ProgramFolder pf;
    anchos::Linea l;
    // A line holds a quoted table name, a comma and a quoted list of widths, each width followed
    // by '|'.
    ASSERT_TRUE(anchos::LeerLinea("\"V_MA_ARTICULOS\",\"1440|3000|960|\"", l));
    EXPECT_EQ(l.anchos, (QVector<double>{1440, 3000, 960}));
    // Rejected in order: no quotes, a non-numeric width, a negative width, no closing '|', no
    // widths field, and an unquoted line with a very large number.
    for (const char* malo :
         {"garbage", "\"A\",\"12|x|\"", "\"A\",\"-5|\"", "\"A\",\"12\"", "\"A\"", "a,922337203685477.8|"})
        EXPECT_FALSE(anchos::LeerLinea(malo, l)) << malo;
    EXPECT_EQ(anchos::EscribirLinea("T", {1440, 0}), "\"T\",\"1440|0|\"");

    // The writer replaces only its table's line; every other line stays byte
    // for byte: damaged ones, another program's number format, a name in the
    // file's code page, a bare line feed.
    const QString ruta = anchos::RutaArchivo();
    const QByteArray otras = QByteArray("\"A\",\"1|\"\r\n") + "basura sin comillas\r\n" + "\"C\",\"1440,5|\"\n" +
                             "\"Ma\xF1"
                             "ana\",\"3|\"\r\n";
    kvtest::WriteFile(ruta, QByteArray("\"b\",\"2|\"\r\n") + otras);
    bool danada = false;
    anchos::LeerArchivo(ruta, &danada);
    EXPECT_TRUE(danada);
    // Writing "B" drops the "b" line, so table names match without regard to case; the new line
    // goes at the end and every other line keeps its bytes.
    anchos::GrabarArchivo(ruta, "B", {100, 200});
    EXPECT_EQ(kvtest::ReadFile(ruta), otras + "\"B\",\"100|200|\"\r\n");
    // Rewriting leaves no CONSULTASLEN.AUX file behind in the program folder.
    EXPECT_FALSE(QFile::exists(pf.path() + "CONSULTASLEN.AUX"));
    // A last line without its end gets one before the new line.
    kvtest::WriteFile(ruta, "\"A\",\"1|\"");
    anchos::GrabarArchivo(ruta, QString::fromUtf8("Mañana"), {5});
    EXPECT_EQ(kvtest::ReadFile(ruta),
              "\"A\",\"1|\"\r\n\"Ma\xF1"
              "ana\",\"5|\"\r\n");
    EXPECT_EQ(anchos::LeerArchivo(ruta).value(1).tabla, QString::fromUtf8("Mañana"));
}

// A line ends with CR LF, LF or a CR alone; the new line ends as the file's
// lines do, and every table keeps its widths.
TEST(Widths, EveryLineEndIsALineEnd) {
    kvtest::ProgramFolder pf;
    const QString ruta = anchos::RutaArchivo();
    struct Caso {
        QByteArray antes, despues;
    } casos[] = {
        {"\"A\",\"1|\"\r\n\"B\",\"2|\"\r", "\"A\",\"1|\"\r\n\"B\",\"2|\"\r\"C\",\"3|\"\r\n"},
        {"\"A\",\"1|\"\r\"B\",\"2|\"\r", "\"A\",\"1|\"\r\"B\",\"2|\"\r\"C\",\"3|\"\r"},
        {"\"A\",\"1|\"\n\"B\",\"2|\"", "\"A\",\"1|\"\n\"B\",\"2|\"\n\"C\",\"3|\"\n"},
        {"\"A\",\"1|\"\r\"C\",\"9|\"\r\n\"B\",\"2|\"\r\r\n", "\"A\",\"1|\"\r\"B\",\"2|\"\r\r\n\"C\",\"3|\"\r"},
    };
    for (const Caso& c : casos) {
        kvtest::WriteFile(ruta, c.antes);
        // The new line ends as the file's first line does: CR LF, CR, LF, and CR in the last case,
        // where the old C line is also removed from its place.
        anchos::GrabarArchivo(ruta, "C", {3});
        EXPECT_EQ(kvtest::ReadFile(ruta), c.despues) << c.antes.toStdString();
        // danada starts true, so the false check shows that LeerArchivo cleared it.
        bool danada = true;
        const QVector<anchos::Linea> lineas = anchos::LeerArchivo(ruta, &danada);
        EXPECT_FALSE(danada) << c.antes.toStdString();
        QStringList tablas;
        for (const anchos::Linea& l : lineas) tablas << l.tabla + "=" + QString::number(l.anchos.value(0));
        // Reading back A, B and C with their own widths shows that no CR-only line was merged with
        // its neighbour.
        EXPECT_EQ(tablas, (QStringList{"A=1", "B=2", "C=3"})) << c.antes.toStdString();
    }
}
