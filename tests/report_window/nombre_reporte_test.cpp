#include "report_window/nombre_reporte.h"

#include "outside/db/conexion.h"
#include "outside/vb/seams.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>

// Texts print as texts in failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using kv::ArchivosCopias;
using kv::NombreReporte;
using kv::VerificarArchivoReporte;
namespace uit = kv::ui::testing;

namespace {

class Resolucion : public ::testing::Test {
protected:
    void SetUp() override { pf.connect(); }

    QString F() const { return pf.path(); }
    // A report file in the program folder (or in a subfolder of it).
    QString crear(const QString& relativo) {
        QString ruta = F() + relativo;
        QDir().mkpath(QFileInfo(ruta).path());
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("rpt");
        return ruta;
    }
    void sql(const QString& s) { kv::objConexion().Ejecutar(s); }
    void fila(const QString& nombre, const QString& a1, const QString& a2 = QString(), const QString& a3 = QString(),
              const QString& a4 = QString()) {
        auto lit = [](const QString& v) { return v.isNull() ? QStringLiteral("NULL") : "'" + v + "'"; };
        sql("INSERT INTO TA_REPORTES (NOMBRE, Archivo, Archivo2, Archivo3, Archivo4) VALUES ('" + nombre + "', " +
            lit(a1) + ", " + lit(a2) + ", " + lit(a3) + ", " + lit(a4) + ")");
    }
    void cfg(const QString& clave, const QString& valor) {
        sql("INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('" + clave + "', '" + valor + "')");
    }
    std::vector<kv::ui::ShownBox>& shown() { return uit::Shown(); }
    // The missing-file warning; it offers the type's default form only when that one is there.
    QString aviso(const QString& archivo, const QString& tipo, bool conDefecto = true) {
        return "No se encuentra el Archivo " + archivo + " (" + tipo + ")" +
               " por favor verifique la configuración de Reportes" +
               (conDefecto ? "\r\n Se tomara en su lugar el formulario " + F() + tipo + ".rpt" : QString());
    }

    kvtest::ProgramFolder pf{true};
};

// ------------------------------------------------------------ file check

TEST_F(Resolucion, EmptyNameTakesDefaultOrShorterOrPurchaseForm) {
    crear("FC.RPT");
    crear("NCP.RPT");
    crear("CpteCompras.RPT");
    crear("ND-B.RPT");
    sql("INSERT INTO V_TA_CPTE (Codigo, SISTEMA) VALUES ('ABCD', 'Compras'), ('IMPX', 'compras')");
    struct Caso {
        QString tipo, esperado;
    } casos[] = {
        {"FC-A", "FC.RPT"},             // two letters, "-", letter
        {"NCP-C", "NCP.RPT"},           // three letters
        {"ABCD-X", "CpteCompras.RPT"},  // four characters, purchase type
        {"ND-B", "ND-B.RPT"},           // the default form itself, found without regard to case
        {"IMPX", "CpteCompras.RPT"},    // no "-": purchase lookup
    };
    for (const Caso& c : casos) {
        QString archivo;
        EXPECT_EQ(VerificarArchivoReporte(archivo, c.tipo), F() + c.esperado) << c.tipo.toStdString();
        EXPECT_EQ(archivo, F() + c.esperado);
    }
    EXPECT_TRUE(shown().empty());
}

TEST_F(Resolucion, MissingFileIsReportedAndReplacedByDefault) {
    crear("STK.RPT");
    crear("Out_Quevandil.rpt");
    struct Caso {
        QString archivo, tipo, nombrado;
        bool defecto;  // the type's default form is there
    } casos[] = {
        {"", "ZZ-Q", F() + ".rpt", false},                                  // no alternative: empty name completed
        {"", "STK5", F() + ".rpt", false},                                  // no shorter code for "STK5"
        {"Falta", "Out_Quevandil", F() + "Falta.rpt", true},                // bare name placed in the program folder
        {"C:\\Formularios\\X.rpt", "FC-A", "C:/Formularios/X.rpt", false},  // stored "\" read as "/"
        {"", "", F() + ".rpt", false},                                      // empty type
        {"", "ABCDEFG-X-Y", F() + ".rpt", false},                           // odd length
        {"Otro.rpt", "STK", "Otro.rpt", true},                              // the default found without regard to case
    };
    for (const Caso& c : casos) {
        shown().clear();
        QString archivo = c.archivo;
        // Without a default form the missing file stays: no fallback that isn't there.
        const QString esperado = !c.defecto ? c.nombrado : c.tipo == "STK" ? F() + "STK.RPT" : F() + c.tipo + ".rpt";
        EXPECT_EQ(VerificarArchivoReporte(archivo, c.tipo), esperado);
        ASSERT_EQ(shown().size(), 1u) << c.tipo.toStdString();
        EXPECT_EQ(shown()[0].prompt, aviso(c.nombrado, c.tipo, c.defecto));
        EXPECT_EQ(shown()[0].title, "Aviso al Operador");
        EXPECT_EQ(shown()[0].style, kv::ui::vbCritical);
    }
}

TEST_F(Resolucion, ExistingNamesAreUsedAsTheyStand) {
    QString completo = crear("forms/Especial.RPT");
    crear("Bare.rpt");
    QString archivo = completo;
    EXPECT_EQ(VerificarArchivoReporte(archivo, "X"), completo);
    QString conBarras = completo;
    conBarras.replace('/', '\\');
    EXPECT_EQ(VerificarArchivoReporte(conBarras, "X"), completo);
    for (QString bare : {"bare", "BARE.RPT"}) {  // bare names: the program folder
        archivo = bare;
        EXPECT_EQ(VerificarArchivoReporte(archivo, "X"), F() + "Bare.rpt");
    }
    archivo = F() + "FORMS/especial.rpt";  // another case
    EXPECT_EQ(VerificarArchivoReporte(archivo, "X"), completo);
    EXPECT_TRUE(shown().empty());
}

TEST_F(Resolucion, DatabaseErrorInTypeLookupIsSkipped) {
    crear("CpteCompras.RPT");
    sql("DROP TABLE V_TA_CPTE");
    QString archivo;
    EXPECT_EQ(VerificarArchivoReporte(archivo, "ABCD-X"), F() + ".rpt");
    ASSERT_EQ(shown().size(), 1u);  // the missing-file message only, no error dialog
    EXPECT_EQ(shown()[0].prompt, aviso(F() + ".rpt", "ABCD-X", false));
}

// ------------------------------------------------------------ table look-up

TEST_F(Resolucion, ReportNameResolvesThroughTheTable) {
    QString rpt = crear("out_quevandil.RPT");  // the table names "Out_Quevandil.rpt"
    EXPECT_EQ(NombreReporte("Out_Quevandil", ""), rpt);
    EXPECT_TRUE(shown().empty());
}

TEST_F(Resolucion, WorkstationEntryWinsUnlessDatoIsGiven) {
    QString plain = crear("Out_Quevandil.rpt");
    QString propio = crear("Puesto1.rpt");
    crear("Caja2.rpt");
    fila("PUESTO1|ana|Out_Quevandil", "Puesto1.rpt");
    EXPECT_EQ(NombreReporte("Out_Quevandil", "  "), propio);
    EXPECT_EQ(NombreReporte("Out_Quevandil", "PUESTO1|ANA"), plain);
    qputenv("KV_EQUIPO", "CAJA2");
    qputenv("KV_USUARIO", "pedro");
    // The demo's row for CAJA2|pedro names a file that isn't there.
    EXPECT_EQ(NombreReporte("Out_Quevandil", ""), F() + "Out_Quevandil.rpt");
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].prompt, aviso("Out_Quevandil_Caja2.rpt", "Out_Quevandil"));
}

TEST_F(Resolucion, CopiesOfWorkstationAndPlainEntries) {
    QString def = crear("RP_X.rpt");
    QString a = crear("A.rpt"), c = crear("C.rpt");
    fila("PUESTO1|ana|RP_X", "A.rpt");
    fila("RP_X", "A.rpt", "", "C.rpt", "");
    crear("RP_Z.rpt");
    fila("RP_Z", "A.rpt", "", "C.rpt", "");
    fila("RP_Y", "A.rpt");
    crear("RP_Y.rpt");

    ArchivosCopias l;
    EXPECT_EQ(NombreReporte("RP_X", "", &l), a);
    EXPECT_EQ(l, (ArchivosCopias{a, def, def, def}));  // row of the key: empty copies get the default

    l = {};
    EXPECT_EQ(NombreReporte("RP_X", "otro", &l), a);  // with Dato the plain row is the key's row
    EXPECT_EQ(l, (ArchivosCopias{a, def, c, def}));

    l = {};
    EXPECT_EQ(NombreReporte("RP_Z", "", &l), a);
    EXPECT_EQ(l, (ArchivosCopias{a, a, c, c}));  // plain row: an empty copy repeats the one before

    l = {};
    EXPECT_EQ(NombreReporte("RP_Y", "", &l), a);
    EXPECT_EQ(l, (ArchivosCopias{a, a, a, a}));
    EXPECT_TRUE(shown().empty());
}

TEST_F(Resolucion, FallbacksWhenNoRow) {
    sql("DELETE FROM TA_REPORTES WHERE NOMBRE = 'LiqOPG'");  // no row of its own
    QString pago = crear("OrdenDePago.rpt");                 // the demo's "PG-X" row
    QString def = crear("LiqOPG.rpt");
    ArchivosCopias l;
    EXPECT_EQ(NombreReporte("LiqOPG", "", &l), pago);
    EXPECT_EQ(l, (ArchivosCopias{pago, def, def, def}));
    EXPECT_EQ(NombreReporte("LiqOPG", ""), pago);

    QString sinFila = crear("STK5.rpt");
    l = {};
    EXPECT_EQ(NombreReporte("STK5", "", &l), sinFila);
    EXPECT_EQ(l, (ArchivosCopias{sinFila, sinFila, sinFila, sinFila}));
    EXPECT_TRUE(shown().empty());

    // Nothing at all: the missing form is told once, with no fallback.
    l = {};
    EXPECT_EQ(NombreReporte("NADA", "", &l), F() + ".rpt");
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].prompt, aviso(F() + ".rpt", "NADA", false));

    // A table row whose four copies name one missing file: one warning.
    shown().clear();
    fila("RP_FALTA", "Falta.rpt", "Falta.rpt", "Falta.rpt", "Falta.rpt");
    l = {};
    EXPECT_EQ(NombreReporte("RP_FALTA", "", &l), "Falta.rpt");
    EXPECT_EQ(l, (ArchivosCopias{"Falta.rpt", "Falta.rpt", "Falta.rpt", "Falta.rpt"}));
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].prompt, aviso("Falta.rpt", "RP_FALTA", false));
}

TEST_F(Resolucion, DatabaseErrorGoesToTheErrorDialog) {
    sql("DROP TABLE TA_REPORTES");
    EXPECT_EQ(NombreReporte("Out_Quevandil", ""), QString());  // first button: Abort
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_TRUE(shown()[0].title.contains("NombreReporte$")) << shown()[0].title.toStdString();

    // Ignore goes on: each failing statement is skipped, the default form remains.
    shown().clear();
    QString def = crear("Out_Quevandil.rpt");
    for (int i = 0; i < 10; ++i) uit::QueueAnswer(kv::ui::vbIgnore);
    EXPECT_EQ(NombreReporte("Out_Quevandil", ""), def);
}

// ------------------------------------------------------------ voucher forms

TEST_F(Resolucion, ElectronicVoucherFormWithAndWithoutQR) {
    sql("UPDATE TA_REPORTES SET Archivo = 'FC-A.rpt', Archivo2 = 'FC-A_Duplicado.rpt' WHERE NOMBRE = 'FC-A'");
    QString carpeta = F() + "efc/";
    QString conQR = crear("efc/eFC-A.RPT"), sinQR = crear("efc/eFC-A_SINQR.RPT");
    crear("FC-A.rpt");
    crear("FC-A_Duplicado.rpt");
    sql("UPDATE V_TA_UNIDADNEGOCIO SET ruta_reporte = '" + carpeta + "' WHERE CODIGO = '   1'");
    sql("INSERT INTO V_MV_CPTE_ELECTRONICOS (TC, IDCOMPROBANTE, fecha_CPTE) VALUES "
        "('FC', '000100000010A', '2021-03-01'), ('FC', '000100000011A', '28/02/2021')");
    struct Caso {
        QString id, esperado;
    } casos[] = {{"000100000010A", conQR}, {"000100000011A", sinQR}};
    for (const Caso& c : casos) {
        ArchivosCopias l;
        EXPECT_EQ(NombreReporte("FC-A", "", &l, c.id), c.esperado);
        EXPECT_EQ(l, (ArchivosCopias{c.esperado, c.esperado, c.esperado, c.esperado}));
    }
    // A configured first day moves the limit.
    cfg("FechaInicioeFacQR", "02/03/2021");
    EXPECT_EQ(NombreReporte("FC-A", "", nullptr, "000100000010A"), sinQR);
    EXPECT_TRUE(shown().empty());
}

TEST_F(Resolucion, ElectronicVoucherFallsBackToConfiguredFolder) {
    sql("UPDATE TA_REPORTES SET Archivo = 'FC-A.rpt' WHERE NOMBRE = 'FC-A'");
    sql("DELETE FROM TA_REPORTES WHERE NOMBRE = 'NC-B'");  // no row: the default form
    QString tabla = crear("FC-A.rpt");
    QString conf = crear("conf/eFC-A.RPT");
    sql("INSERT INTO V_MV_CPTE_ELECTRONICOS (TC, IDCOMPROBANTE, fecha_CPTE) VALUES ('FC', '000100000010A', "
        "'2024-05-01')");
    // Point of sale with electronic forms but no folder, no configured folder: the table's file stays.
    EXPECT_EQ(NombreReporte("FC-A", "", nullptr, "000100000010A"), tabla);
    cfg("RUTA_FORMULARIOS_EFACTURA", F() + "conf");
    EXPECT_EQ(NombreReporte("FC-A", "", nullptr, "000100000010A"), conf);
    // A form the folder lacks is reported and replaced by the default.
    sql("INSERT INTO V_MV_CPTE_ELECTRONICOS (TC, IDCOMPROBANTE, fecha_CPTE) VALUES ('NC', '000200000001B', "
        "'2024-05-01')");
    crear("NC-B.rpt");
    EXPECT_EQ(NombreReporte("NC-B", "", nullptr, "000200000001B"), F() + "NC-B.rpt");
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].prompt, aviso(F() + "conf/eNC-B.RPT", "NC-B"));
}

TEST_F(Resolucion, DeliveryNoteForm) {
    sql("UPDATE TA_REPORTES SET Archivo = 'RM-R.rpt' WHERE NOMBRE = 'RM-R'");
    QString tabla = crear("RM-R.rpt");
    QString unidad = F() + "unidad/";
    QDir().mkpath(unidad);
    QString conf = crear("conf/RM-R.rpt");
    cfg("RUTA_FORMULARIOS_EFACTURA", F() + "conf");
    sql("UPDATE V_TA_UNIDADNEGOCIO SET ruta_reporte = '" + unidad + "' WHERE CODIGO = '   1'");
    sql("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, UNEGOCIO) VALUES ('RM', '000100000001R', '1'), "
        "('RM', '000100000002R', '9'), ('RM', '000100000003X', '9')");

    // The unit's folder lacks the form: the table's files stay.
    ArchivosCopias l;
    EXPECT_EQ(NombreReporte("RM-R", "", &l, "000100000001R"), tabla);
    EXPECT_EQ(l, (ArchivosCopias{tabla, tabla, tabla, tabla}));
    // The unit holds it: the copies take it, the result stays.
    QString propio = crear("unidad/RM-R.rpt");
    EXPECT_EQ(NombreReporte("RM-R", "", &l, "000100000001R"), tabla);
    EXPECT_EQ(l, (ArchivosCopias{propio, propio, propio, propio}));
    // No unit row: the configured folder gives result and copies.
    EXPECT_EQ(NombreReporte("RM-R", "", &l, "000100000002R"), conf);
    EXPECT_EQ(l, (ArchivosCopias{conf, conf, conf, conf}));
    // Another letter, or no id: no rule.
    crear("RM-X.rpt");
    EXPECT_EQ(NombreReporte("RM-X", "", nullptr, "000100000003X"), F() + "RM-X.rpt");
    EXPECT_EQ(NombreReporte("RM-R", "", nullptr, ""), tabla);
    EXPECT_TRUE(shown().empty());
}

TEST(FechaDeTexto, ShortAndIsoDatesElseTypeError) {
    EXPECT_EQ(kv::FechaDeTexto("01/03/2021"), QDate(2021, 3, 1));
    EXPECT_EQ(kv::FechaDeTexto("2021-03-01 10:00:00"), QDate(2021, 3, 1));
    try {
        kv::FechaDeTexto("marzo");
        FAIL();
    } catch (const kv::VbError& e) { EXPECT_EQ(e.number(), kv::kErrTypeMismatch); }
}

}  // namespace
