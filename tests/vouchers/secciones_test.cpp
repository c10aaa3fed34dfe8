// The line-item sections of the voucher print buffer on the demo vouchers:
// tasks and work log, materials with their batches and dispatches, the
// pending materials of a delivery note's order and the other concepts.
// Money under a comma-decimal locale.
#include "entorno.h"

#include "outside/vb/seams.h"
#include "startup/cargar_config.h"
#include "vouchers/buffer.h"

using namespace kv::vouchers;
using kvtest::BufferTest;

namespace {

// Fixture for the line-item sections. The configuration is reset on both set-up and tear-down, so
// settings cached by one test never reach the next one.
class Secciones : public BufferTest {
protected:
    void SetUp() override {
        BufferTest::SetUp();
        kv::ReiniciarConfiguracion();
    }
    void TearDown() override { kv::ReiniciarConfiguracion(); }

    // Fills one voucher (its key "0001...") with 3 title lines.
    ResumenBuffer llenar(const QString& tc, const QString& id, const QString& tarea = QString(),
                         bool noBorrar = false) {
        // Same split as elsewhere: "000100000005X" gives "0001", "00000005" and "X". With noBorrar
        // true the rows of earlier fills are kept, which the dispatch test uses to fill twice.
        QString t = tc;
        return GeneraAuxiliarComprobantes(t, id.left(4), id.mid(4, 8), id.mid(12, 1), "0", 3, "", "", "", "", "", "",
                                          tarea, noBorrar);
    }
    // Deletes the key and writes it again unless the value is a null QString, which leaves the key
    // missing; the SQL text is built by joining the strings.
    void ajuste(const QString& clave, const QString& valor) {
        sql("DELETE FROM TA_CONFIGURACION WHERE CLAVE = '" + clave + "'");
        if (!valor.isNull())
            sql("INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('" + clave + "', '" + valor + "')");
    }
    // Each error as "number description", joined by "; "; the value is "" when there are none, so
    // a failing EXPECT shows the texts.
    static QString errores(const ResumenBuffer& r) {
        QStringList l;
        for (const auto& e : r.errores) l << QString::number(e.number()) + " " + e.description();
        return l.join("; ");
    }
    // Pads to 50 characters or cuts to 50: a 60-character batch text gives its first 50.
    static QString ancho50(const QString& t) { return t.leftJustified(50, ' ', true); }

    kvtest::Coma coma;
};

// ------------------------------------------------------------ tasks

TEST_F(Secciones, TaskRowsByVoucherTaskAndWorkLog) {
    // A budget and an invoice of tasks, each with one task, so that the titles and amount switches
    // can be checked on types other than the work order.
    sql("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, FECHA, condicionIVA) VALUES ('PR', '000100000002X', '2026-03-12', "
        "'1'), ('FC', '000100000104B', '2026-03-12', '4')");
    // Horas seems to be kept in minutes: 600 prints as "10:00" and 45.5 as "00:46", and the work
    // order's T01 prints as 01:30. A blank remark ('   ') prints as " ".
    sql("INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDTAREA, Descripcion, descripcionadicional, Horas, ValorHora, "
        "Total, valorHora_S_Iva) VALUES ('PR', '000100000002X', 'P1', 'Presupuesto de obra', '   ', 600, 100, 1000, "
        "82.64), "
        "('FC', '000100000104B', 'F1', 'Instalación', NULL, 45.5, 10, 7.5, 8.26)");
    // Task descriptions that carry a work-log remark start with this RTF header, followed by the
    // description, then "\r\n " and the remark.
    const QString rtf = "{\\rtf1\\ansi\\deff0 ";
    struct Caso {
        const char* nombre;
        QString tc, id, tarea, noMostrar;
        QString tipos;   // of the voucher's rows
        QString titulo;  // of its "M" row
        QString filas;   // Columna1/2/3/4/5/6/7 of the "TA" rows
    } casos[] = {
        {"work order", "OT", "000100000005X", "", "", "|3|M|3|TA|TA|TA|3|M|3|IN|ZZ|3|M|3|OC|OC",
         "Detalles de Tareas a Realizar",
         "T01/Relevamiento del tablero/ /01:30/12100,00/18150,00/10000,00|"
         "T02/" +
             rtf +
             "Cambio de térmicas\r\n Incluye la prueba de disyuntores del 2° piso/ /01:15/12100,00/15125,00/10000,00|"
             "T04/" +
             rtf +
             "Revisión del tablero de D'Angelo\r\n Acordar el horario con el Sr. D'Angelo/ "
             "/00:30/12100,00/6050,00/10000,00"},
        {"one task of the voucher", "OT", "000100000005X", "T02", "", "3|M|3|TA", "Detalles de Tareas a Realizar",
         "T02/" + rtf +
             "Cambio de térmicas\r\n Incluye la prueba de disyuntores del 2° piso/ /01:15/12100,00/15125,00/10000,00"},
        {"work log of a task not on the voucher", "OT", "000100000005X", "t03", "", "3|M|3|TA",
         "Detalles de Tareas a Realizar", "T03/" + rtf + "Limpieza del tablero\r\n Tablero del subsuelo/ /00:20/0/0/0"},
        {"no task and no work log", "OT", "000100000005X", "T09", "", "3|M|3", "Detalles de Tareas a Realizar", ""},
        {"no amounts on work orders", "OT", "000100000005X", "T02", "si", "3|M|3|TA", "Detalles de Tareas a Realizar",
         "T02/" + rtf + "Cambio de térmicas\r\n Incluye la prueba de disyuntores del 2° piso/ /      ///"},
        {"no amounts on work orders, its work log", "OT", "000100000005X", "T03", "SI", "3|M|3|TA",
         "Detalles de Tareas a Realizar", "T03/" + rtf + "Limpieza del tablero\r\n Tablero del subsuelo/ /      ///"},
        {"budget, blank remark", "PR", "000100000002X", "", "SI", "|3|M|3|TA", "Detalles de Tareas a Realizar",
         "P1/Presupuesto de obra/ /10:00/100,00/1000,00/82,64"},
        {"invoice of tasks, amounts whatever the switch", "FC", "000100000104B", "", "SI", "|3|M|3|TA",
         "Detalles de Tareas Realizadas", "F1/Instalación/ /00:46/10,00/7,50/8,26"},
        {"invoice without tasks", "FC", "000100000101A", "", "", "|3|M|3|IN|IN|ZZ|3|M|3|OC|OC|", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // An empty switch becomes a null value, so the key is removed rather than stored empty.
        // With "si" or "SI" a work order's row shows six blanks for the hours and empty amounts.
        // The budget and the invoice keep their amounts, and a task asked for in small letters
        // ("t03") still finds its work log.
        ajuste("NoMostrarImportesEnOT", c.noMostrar.isEmpty() ? QString() : c.noMostrar);
        ResumenBuffer r = llenar(c.tc, c.id, c.tarea);
        EXPECT_EQ(errores(r), "");
        EXPECT_EQ(columna("Tipo"), c.tipos);
        // Orders and budgets use "a Realizar", the invoice uses "Realizadas", and an invoice
        // without tasks has no such title.
        EXPECT_EQ(columna("Seccion", " AND Tipo = 'M' AND Seccion LIKE 'Detalles%'"), c.titulo);
        // Nulls in Columna5 to Columna7 would show as "-"; no case expects one, so the amounts are
        // always at least "".
        EXPECT_EQ(columna("Columna1 || '/' || Columna2 || '/' || Columna3 || '/' || Columna4 || '/' || "
                          "IFNULL(Columna5, '-') || '/' || IFNULL(Columna6, '-') || '/' || IFNULL(Columna7, '-')",
                          " AND Tipo = 'TA'"),
                  c.filas);
    }
}

// With "." as the separator the hours come out as decimal hours: 01:30 becomes 1.50.
TEST_F(Secciones, HoursFollowTheConfiguredSeparator) {
    ajuste("SeparadorHora", ".");
    llenar("OT", "000100000005X", "T01");
    EXPECT_EQ(columna("Columna4", " AND Tipo = 'TA'"), "1.50");
}

// ------------------------------------------------------------ materials

TEST_F(Secciones, MaterialRowsWithBatchesDispatchesAndTheBatchList) {
    struct Caso {
        const char* nombre;
        QString tc, id;
        QString tipos;    // of the voucher's rows
        QString lotes;    // Columna8 of the "IN" rows (trimmed)
        QString seccion;  // of the "XX" and "ZZ" rows
    } casos[] = {
        // A dispatch with a controller and an origin completes the batch text.
        {"invoice", "FC", "000100000101A", "|3|M|3|IN|IN|ZZ|3|M|3|OC|OC|",
         "L-2026-001 L-2026-002|D-IMP-7781 /Aduana Buenos Aires/Orig.Brasil", "L-2026-001 L-2026-002 D-IMP-7781"},
        // Two lines of one dispatch: one "XX" row after the first; then the
        // order's pending materials, and the footer.
        {"delivery note", "RM", "000100000033R", "|3|M|3|IN|XX|IN|IN|ZZ|3|M|3|IN|IN|", "L-2026-010||L-2026-010",
         "L-2026-010 -  Orig.|L-2026-010  L-2026-010"},
        // A credit note lists the batches it names, whatever their quantity.
        {"credit note", "NC", "000100000015A", "|3|M|3|IN|ZZ", "L-2026-001", "L-2026-001 L-2026-002"},
        {"work order", "OT", "000100000005X", "|3|M|3|TA|TA|TA|3|M|3|IN|ZZ|3|M|3|OC|OC", "SER-0001 SER-0002",
         "SER-0001 SER-0002"},
        {"no batches", "FC", "000100000102B", "|3|M|3|IN|", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ResumenBuffer r = llenar(c.tc, c.id);
        EXPECT_EQ(errores(r), "");
        EXPECT_EQ(columna("Tipo"), c.tipos);
        // Rows with a quantity of '0' are left out; these are the order's pending materials in the
        // delivery note case, so its two batch texts hold one empty entry between them.
        EXPECT_EQ(columna("RTRIM(Columna8)", " AND Tipo = 'IN' AND Columna4 <> '0'"), c.lotes);
        EXPECT_EQ(columna("Seccion", " AND Tipo IN ('XX', 'ZZ')"), c.seccion);
    }
    // The sections' rows carry the header text and the words too.
    llenar("OT", "000100000005X");
    // Every row of the work-order fill, not only the title rows, must carry the voucher's header
    // text and its amount in words; the count of rows missing either is 0.
    EXPECT_EQ(columna("COUNT(*)",
                      " AND (Encabezado <> 'Reparación del tablero eléctrico del edificio' OR "
                      "ImporteEnLetras NOT LIKE ' cincuenta y dos mil%')"),
              "0");
}

TEST_F(Secciones, MaterialRowColumns) {
    ResumenBuffer r = llenar("FC", "000100000101A");
    EXPECT_EQ(errores(r), "");
    EXPECT_EQ(columna("Seccion", " AND Tipo = 'M' AND Seccion LIKE 'Insumos%'"),
              "Insumos - Materiales Utilizados - Productos");
    QStringList columnas{"Columna1",  "Columna2",  "Columna3",  "Columna4",    "Columna5",       "Columna6",
                         "Columna7",  "Columna9",  "Columna10", "Columna11",   "Columna12",      "Columna13",
                         "Columna14", "Columna15", "Columna17", "PieDePagina", "CANTIDAD_ORIGEN"};
    // ART0006: quantity 10 at 121,00 gives 1210,00, and the price without VAT is 100,00. ART0002's
    // quantity prints as 2,5 in Columna4, Columna12 and CANTIDAD_ORIGEN, but as 2.5 in Columna9.
    EXPECT_EQ(columna(columnas.join(" || '/' || "), " AND Tipo = 'IN'"),
              "ART0006/Caño galvanizado N° 6/UN/10/121,00/1210,00/100,00/64/0/0/0/10/UN/1/21/PRV-0006/10|"
              "ART0002/Bolsa de cemento N° 2/KG/2,5/121,00/302,50/100,00/2.5/0/0/0/2,5/KG/1/21/PRV-0002/2,5");
    // The description and the batch text are printed 50 wide.
    EXPECT_EQ(columna("Columna16 || '|' || Columna8", " AND Columna1 = 'ART0006'"),
              ancho50("Caño galvanizado N° 6") + "|" + ancho50("L-2026-001 L-2026-002"));
    // The same section is titled "a Utilizar" on a work order and "Utilizados" on an invoice.
    llenar("OT", "000100000005X");
    EXPECT_EQ(columna("Seccion", " AND Tipo = 'M' AND Seccion LIKE 'Insumos%'"),
              "Insumos - Materiales a Utilizar - Productos");
}

TEST_F(Secciones, TimberTradeAndUnknownArticles) {
    // Timber-trade unit and unit price on the invoice's line, used only when gMaderera is on.
    sql("UPDATE V_MV_CPTEINSUMOS SET Ud_Pr = 'P2', Importe_Ud = 12.5 WHERE IDCOMPROBANTE = '000100000102B'");
    struct Caso {
        const char* nombre;
        bool maderera;
        QString articulo;
        QString esperado;  // Columna16/Columna17/PieDePagina
    } casos[] = {
        {"timber trade", true, "ART0010", "P2/12,5/-"},
        {"other trades", false, "ART0010", ancho50("Llave de paso N° 10") + "/21/PRV-0010"},
        {"an article missing from the articles", false, "ZZZ-99", ancho50("Llave de paso N° 10") + "/21/"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // gMaderera is a global flag, set on each case here. With it on, Columna16 and Columna17
        // show the unit and unit price ("P2", 12,5) and the footer is null. With it off they show
        // the description 50 wide and the rate 21, plus the supplier code, which is empty when the
        // article is not found.
        kv::gMaderera = c.maderera;
        sql("UPDATE V_MV_CPTEINSUMOS SET IDARTICULO = '" + c.articulo + "' WHERE IDCOMPROBANTE = '000100000102B'");
        ResumenBuffer r = llenar("FC", "000100000102B");
        EXPECT_EQ(errores(r), "");
        EXPECT_EQ(columna("Columna16 || '/' || Columna17 || '/' || IFNULL(PieDePagina, '-')", " AND Tipo = 'IN'"),
                  c.esperado);
    }
}

TEST_F(Secciones, ProFormaPricesCarryTheVat) {
    // The pro-forma's line: 5 at 100 without VAT, rate 21, customer of condition "1".
    struct Caso {
        const char* nombre;
        QString roba;       // "RobaIvaProforma"; null: no such key
        QString cambio;     // of the line or the voucher, before the fill
        QString decimales;  // configured decimals
        QString esperado;   // Columna5/Columna6/Columna7
    } casos[] = {
        {"on", "SI", "", "", "121,00/605,00/100,00"},
        {"on, small letters", "si", "", "", "121,00/605,00/100,00"},
        {"a leading blank is not on", " SI", "", "", "100,00/500,00/100,00"},
        {"off", QString(), "", "", "100,00/500,00/100,00"},
        {"price already with VAT", "SI", "UPDATE V_MV_CPTEINSUMOS SET IMPORTE = 121 WHERE TC = 'FP'", "",
         "121,00/500,00/100,00"},
        {"rate 0", "SI", "UPDATE V_MV_CPTEINSUMOS SET AlicIVA = 0 WHERE TC = 'FP'", "", "100,00/500,00/100,00"},
        {"another customer condition", "SI", "UPDATE V_MV_CPTE SET condicionIVA = ' 4' WHERE TC = 'FP'", "",
         "100,00/500,00/100,00"},
        // 0,0015 x 1,1 = 0,00165: to even at the fourth decimal.
        {"half to even", "SI",
         "UPDATE V_MV_CPTEINSUMOS SET IMPORTE = 0.0015, IMPORTE_S_IVA = 0.0015, Total = 0.0025, AlicIVA = 10 WHERE TC "
         "= 'FP'",
         "4", "0,0016/0,0028/0,0015"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The line and the customer are reset before each case, because the cases change them: 5
        // at 100 with rate 21 gives 121,00 each and 605,00 in all when the VAT is added.
        sql("UPDATE V_MV_CPTEINSUMOS SET IMPORTE = 100, IMPORTE_S_IVA = 100, Total = 500, AlicIVA = 21 WHERE TC = "
            "'FP'");
        sql("UPDATE V_MV_CPTE SET condicionIVA = '1' WHERE TC = 'FP'");
        // With the price already at 121 the unit price stays 121,00 and the total stays 500,00. A
        // rate of 0, a customer condition of " 4" or a switch written with a leading blank leaves
        // the prices unchanged.
        if (!c.cambio.isEmpty()) sql(c.cambio);
        ajuste("RobaIvaProforma", c.roba);
        // Empty in every case but the last, where the amounts then print with 2 decimals; "4"
        // gives 4 decimals, and the total 0,0025 x 1,1 = 0,00275 rounds to 0,0028.
        kv::gCantidadDecimales = c.decimales;
        ResumenBuffer r = llenar("FP", "000100000007X");
        EXPECT_EQ(errores(r), "");
        EXPECT_EQ(columna("Columna5 || '/' || Columna6 || '/' || Columna7", " AND Tipo = 'IN'"), c.esperado);
    }
}

TEST_F(Secciones, DispatchRowsOncePerVoucherAndText) {
    // Two fills that keep the rows: still one "XX" row, but two "ZZ" rows.
    llenar("RM", "000100000033R");
    // The second fill keeps the first fill's rows, so the "XX" row is kept once per voucher and
    // text while the "ZZ" footer row is written again.
    llenar("RM", "000100000033R", QString(), true);
    EXPECT_EQ(columna("Tipo || ':' || Seccion", " AND Tipo IN ('XX', 'ZZ')"),
              "XX:L-2026-010 -  Orig.|ZZ:L-2026-010  L-2026-010|ZZ:L-2026-010  L-2026-010");
    // The same dispatch in another voucher gets its own row.
    sql("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, FECHA) VALUES ('RM', '000100000034R', '2026-03-12')");
    // The same batch in small letters on another delivery note still gets its own "XX" row, so the
    // once-only rule holds per voucher.
    sql("INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDARTICULO, Nro_Lote, Nro_Serie) VALUES "
        "('RM', '000100000034R', 'ART0001', 'l-2026-010', '1')");
    llenar("RM", "000100000034R", QString(), true);
    EXPECT_EQ(columna("IdComprobante", " AND Tipo = 'XX'"), "000100000033R|000100000034R");
}

TEST_F(Secciones, BatchAndSeriesTextsThatAreBadInput) {
    sql("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, FECHA) VALUES ('FC', '000100000105A', '2026-03-12')");
    // Dispatches stored with a leading blank, with trailing blanks and with an apostrophe; the
    // cases below look them up by other spellings.
    sql("INSERT INTO stk_despachos (NroLote, ControladoPor, Descripcion) VALUES (' lt-9', '', ''), "
        "('LT-10   ', 'Aduana', NULL), ('O''Brien-1', '', '')");
    const QString largo = QString(60, 'L');
    // Character 255 together with the bar separates the two batches: "L-1ÿ|L-2" gives "L-1 L-2".
    const QString ff = QString(QChar(0xFF));
    struct Caso {
        const char* nombre;
        QString lote, serie;
        QString columna8;  // trimmed
        QString seccion;   // of the "XX" and "ZZ" rows
    } casos[] = {
        {"a bar alone", "|", "|", "|", ""},
        {"a bar alone, no quantities", "|", "", "|", ""},
        {"character 255", "L-1" + ff + "|L-2", "1|1", "L-1 L-2", "L-1 L-2"},
        {"longer than 50", largo, "1", largo.left(50), largo.left(50)},
        {"dispatch stored with a leading blank, other case", "LT-9", "3", "LT-9", "LT-9 -  Orig.|LT-9"},
        {"dispatch stored with trailing blanks", "lt-10", "1", "lt-10 /Aduana", "lt-10"},
        {"an apostrophe", "O'Brien-1", "1", "O'Brien-1", "O'Brien-1 -  Orig.|O'Brien-1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        sql("DELETE FROM V_MV_CPTEINSUMOS WHERE IDCOMPROBANTE = '000100000105A'");
        // The batch and series go in as bound values, so the apostrophe case is stored as data.
        cn().EjecutarConValores(
            "INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDARTICULO, Nro_Lote, Nro_Serie) "
            "VALUES ('FC', '000100000105A', 'ART0001', ?, ?)",
            {c.lote, c.serie});
        ResumenBuffer r = llenar("FC", "000100000105A");
        EXPECT_EQ(errores(r), "");
        EXPECT_EQ(columna("RTRIM(Columna8)", " AND Tipo = 'IN'"), c.columna8);
        EXPECT_EQ(columna("Seccion", " AND Tipo IN ('XX', 'ZZ')"), c.seccion);
    }
}

// A dispatch whose controller is NULL still prints its batch in both rows, and the fill reports a
// single error, 94.
TEST_F(Secciones, ADispatchWithoutControllerIsNamedByItsBatch) {
    // Found by its batch alone: its text can't take a Null controller.
    sql("INSERT INTO stk_despachos (NroLote, ControladoPor, Descripcion) VALUES ('L-NULO', NULL, NULL)");
    sql("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, FECHA) VALUES ('FC', '000100000105A', '2026-03-12')");
    sql("INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDARTICULO, Nro_Lote, Nro_Serie) VALUES "
        "('FC', '000100000105A', 'ART0001', 'L-NULO', '1')");
    ResumenBuffer r = llenar("FC", "000100000105A");
    ASSERT_EQ(r.errores.size(), 1u);
    EXPECT_EQ(r.errores[0].number(), 94);
    EXPECT_EQ(columna("Tipo || ':' || Seccion", " AND Tipo IN ('XX', 'ZZ')"), "XX:L-NULO|ZZ:L-NULO");
}

TEST_F(Secciones, ARefusedMaterialRowIsToldToTheOperatorUnlessUnattended) {
    // The trigger refuses only ART0002's row, so the fill has to go on past a failed insert.
    crudo(
        "CREATE TRIGGER rechaza_cemento BEFORE INSERT ON Aux_MV_Cpte WHEN NEW.Columna1 = 'ART0002' "
        "BEGIN SELECT RAISE(ABORT, 'artículo bloqueado'); END");
    // Watched: one box with the database's text, once the fill has let the
    // database go (another program can write while the operator reads it);
    // the fill goes on.
    kvtest::OtroPrograma otro(pf.dbFile());
    bool otroEscribe = false;
    kv::ui::testing::SetBoxObserver([&](const kv::ui::ShownBox&) {
        // Succeeds only if no lock on the database is held while the box is shown; the result is
        // read after the fill.
        otroEscribe = otro.Ejecutar("INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('OTRO', 'SI')");
    });
    ResumenBuffer r = llenar("FC", "000100000101A");
    EXPECT_TRUE(otroEscribe);
    ASSERT_EQ(kv::ui::testing::Shown().size(), 1u);
    EXPECT_TRUE(kv::ui::testing::Shown()[0].prompt.contains("artículo bloqueado"));
    EXPECT_EQ(kv::ui::testing::Shown()[0].style, kv::ui::vbOKOnly);
    ASSERT_EQ(r.errores.size(), 1u);
    EXPECT_EQ(r.errores[0].number(), kv::kErrIntegridadSql);
    // Only ART0006's row is left among the materials, and the footer and the other concepts are
    // still written.
    EXPECT_EQ(columna("Tipo", " AND Tipo IN ('IN', 'ZZ', 'OC')"), "IN|ZZ|OC|OC");
    // Unattended (the automatic mailing): no box, the error is returned.
    kv::ui::testing::Reset();
    QString tc = "FC";
    // The single-voucher fill shows no box and returns the same error, with the same rows.
    r = GeneraAuxiliarComprobante(tc, "000100000101A");
    EXPECT_TRUE(kv::ui::testing::Shown().empty());
    ASSERT_EQ(r.errores.size(), 1u);
    EXPECT_EQ(columna("Tipo", " AND Tipo IN ('IN', 'ZZ', 'OC')"), "IN|ZZ|OC|OC");
}

TEST_F(Secciones, NothingTheFillReadsShowsADialog) {
    // An amount that is no number loses its column, not its row.
    sql("UPDATE V_MV_CPTEINSUMOS SET IMPORTE = 'doce' WHERE IDARTICULO = 'ART0002' AND TC = 'FC'");
    ResumenBuffer r = llenar("FC", "000100000101A");
    // ART0002 keeps its row, but its price column is null (shown as "-"); the fill reports a
    // type-mismatch error.
    EXPECT_EQ(columna("Columna1 || '/' || IFNULL(Columna5, '-')", " AND Tipo = 'IN'"), "ART0006/121,00|ART0002/-");
    ASSERT_EQ(r.errores.size(), 1u);
    EXPECT_EQ(r.errores[0].number(), kv::kErrTypeMismatch);
    // Settings that can't be read are off, without a word to the operator.
    crudo("ALTER TABLE TA_CONFIGURACION RENAME TO TA_CONFIGURACION_X");
    r = llenar("OT", "000100000005X");
    EXPECT_FALSE(r.errores.empty());
    EXPECT_EQ(columna("COUNT(*)", " AND Tipo IN ('TA', 'IN', 'OC')"), "6");
    EXPECT_TRUE(kv::ui::testing::Shown().empty());
}

// ------------------------------------------------------------ order materials

TEST_F(Secciones, PendingMaterialsOfTheOrderOfARetailDeliveryNote) {
    const QString bloque = "3|M|3|IN|IN";
    // Totals come from the order's full quantity: 10 x 121,00 gives 1210,00 and 4 x 60,50 gives
    // 242,00. Columna4 stays 0, and CANTIDAD_ORIGEN repeats 10 and 4.
    const QString filas =
        "ART0001/Bulón zincado N° 1/KG/0/121,00/1210,00/100,00///0/0/0/10/KG/1/10|"
        "ART0005/Sellador D'Angelo - Preparación especial/UN/0/60,50/242,00/50,00/S-11S-12/22/5/0/0/4/UN/1/4";
    struct Caso {
        const char* nombre;
        QString cambio;  // before the fill
        QString retail;
        QString tarea;
        QString tipos;  // of the block after the "Sin Preparación" title's first row
        QString filas;
    } casos[] = {
        {"retail", "", "SI", "", bloque, filas},
        {"an order in small letters", "UPDATE V_MV_CPTE SET TcOrigen = 'np' WHERE TC = 'RM'", "si", "", bloque, filas},
        {"one task asked for", "", "SI", "T01", bloque, filas},
        {"nothing pending: the title alone", "DELETE FROM VT_V_MV_Insumos_NPPendiente", "SI", "", "3|M|3", ""},
        {"not retail", "", "NO", "", "", ""},
        {"from an invoice", "UPDATE V_MV_CPTE SET TcOrigen = 'FC' WHERE TC = 'RM'", "SI", "", "", ""},
        {"from nothing", "UPDATE V_MV_CPTE SET ComprobanteOrigen = NULL WHERE TC = 'RM'", "SI", "", "", ""},
    };
    const QString columnas =
        "Columna1 || '/' || Columna2 || '/' || Columna3 || '/' || Columna4 || '/' || Columna5 || "
        "'/' || Columna6 || '/' || Columna7 || '/' || Columna8 || '/' || Columna9 || '/' || "
        "Columna10 || '/' || Columna11 || '/' || Columna12 || '/' || Columna13 || '/' || "
        "Columna14 || '/' || Columna15 || '/' || CANTIDAD_ORIGEN";
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The delivery note's source order and its pending rows are reset on every iteration,
        // because the cases change or delete them.
        sql("UPDATE V_MV_CPTE SET TcOrigen = 'NP', ComprobanteOrigen = '000100000020X' WHERE TC = 'RM'");
        sql("DELETE FROM VT_V_MV_Insumos_NPPendiente");
        sql("INSERT INTO VT_V_MV_Insumos_NPPendiente (TC, IDCOMPROBANTE, IDARTICULO, Cantidad, Pendiente) VALUES "
            "('NP', '000100000020X', 'ART0001', 10, 5), ('NP', '000100000020X', 'ART0005', 4, 4)");
        if (!c.cambio.isEmpty()) sql(c.cambio);
        ajuste("RETAIL", c.retail);
        ResumenBuffer r = llenar("RM", "000100000033R", c.tarea);
        EXPECT_EQ(errores(r), "");
        // Picks the row before the first "(Sin Preparación)" title and everything after it.
        // Without that title MIN is NULL, no row matches, and the block reads "".
        const QString despues =
            " AND ID >= (SELECT MIN(ID) - 1 FROM Aux_MV_Cpte WHERE Seccion LIKE '%(Sin Preparación)') "
            "AND Tipo IN ('3', 'M', 'IN')";
        EXPECT_EQ(columna("Tipo", despues), c.tipos);
        EXPECT_EQ(columna(columnas, despues + " AND Tipo = 'IN'"), c.filas);
        // The rows are the delivery note's.
        EXPECT_EQ(columna("COUNT(*)", " AND (TC <> 'RM' OR IdComprobante <> '000100000033R')"), "0");
    }
}

// ------------------------------------------------------------ other concepts

TEST_F(Secciones, OtherConceptsRows) {
    // An invoice-B remark padded with blanks and stamped with a time, plus a zero-amount one with
    // only a trip number; the padding is trimmed in the printed text.
    sql("INSERT INTO V_MV_CPTE_Observ (TC, IdComprobante, Tipo_Obs, Observacion, Importe, Importe_S_IVA, fechavj, "
        "NroViaje) VALUES ('FC', '000100000102B', 'OC', '  Flete de D''Angelo  ', 121, 100, '2026-03-10 08:30:00', "
        "NULL), ('FC', '000100000102B', 'OC', 'Seguro', 0, 0, NULL, 'V-7')");
    struct Caso {
        const char* nombre;
        QString tc, id, ignorar, tarea;
        QString filas;  // Columna1/2/6/7/12/13 of the "OC" rows; the title block before them
    } casos[] = {
        {"letter A: without VAT", "FC", "000100000101A", "", "",
         "/Flete a obra/100,00/100,00/10/03/2026/V-0042|/Descarga con autoelevador/0,00/0,00/10/03/2026/V-0042"},
        {"letter B: with VAT", "FC", "000100000102B", "", "",
         "/Flete de D'Angelo/121,00/100,00/10/03/2026 08:30:00/|/Seguro/0,00/0,00//V-7"},
        {"zero amounts ignored", "FC", "000100000102B", "si", "",
         "/Flete de D'Angelo/121,00/100,00/10/03/2026 08:30:00/|/Seguro////V-7"},
        {"zero amounts shown for another value", "FC", "000100000101A", " SI", "",
         "/Flete a obra/100,00/100,00/10/03/2026/V-0042|/Descarga con autoelevador/0,00/0,00/10/03/2026/V-0042"},
        {"one task asked for", "OT", "000100000005X", "", "T01", ""},
        {"none", "NC", "000100000015A", "", "", ""},
    };
    // A letter-A invoice prints the price without VAT in both amount columns, while letter B
    // prints 121,00 and 100,00. Dates print as dd/mm/yyyy, with the time when one is stored. "si"
    // blanks zero amounts, but " SI" with a leading blank does not. A work order asked for one
    // task gets no other concepts.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ajuste("IgnoraImportesCeroEnOC", c.ignorar.isEmpty() ? QString() : c.ignorar);
        ResumenBuffer r = llenar(c.tc, c.id, c.tarea);
        EXPECT_EQ(errores(r), "");
        EXPECT_EQ(columna("Columna1 || '/' || Columna2 || '/' || Columna6 || '/' || Columna7 || '/' || Columna12 || "
                          "'/' || Columna13",
                          " AND Tipo = 'OC'"),
                  c.filas);
        // The section title is written only when there are other-concept rows.
        EXPECT_EQ(columna("Seccion", " AND Seccion LIKE 'Otros%'"),
                  c.filas.isEmpty() ? "" : "Otros Conceptos - Observaciones - Comentarios");
        // Columna3, 4, 5 and 8 are never filled on these rows; a row where one of them is null is
        // not counted either.
        EXPECT_EQ(columna("COUNT(*)",
                          " AND Tipo = 'OC' AND (Columna3 <> '' OR Columna4 <> '' OR Columna5 <> '' OR "
                          "Columna8 <> '')"),
                  "0");
    }
}

}  // namespace
