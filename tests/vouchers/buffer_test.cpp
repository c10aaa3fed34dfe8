// The voucher print buffer on the demo vouchers: selection, header and
// footer rows, amount in words, header text on all rows, the user key, the
// error rule and the title block.
#include "entorno.h"

#include "startup/sentencias.h"
#include "vouchers/buffer.h"
#include "vouchers/seccion.h"

#include <QSqlDriver>
#include <sqlite3.h>

using namespace kv::vouchers;
using kvtest::BufferTest;
using kvtest::kUsuario;

namespace {

// Fills with the usual title lines; the list arguments and the task as given.
ResumenBuffer llenar(QString& tc, const QString& desde, const QString& hasta = QString(),
                     const QString& complemento = "0", bool noBorrar = false, const QString& ids = QString(),
                     const QString& codigos = QString(), const QString& tarea = QString()) {
    // Splits each 13-character code into point of sale, number and letter: "000100000101A" gives
    // "0001", "00000101" and "A". An empty `hasta` gives three empty parts, because `left` and
    // `mid` of an empty string are empty. The 3 is the usual count of title lines.
    return GeneraAuxiliarComprobantes(tc, desde.left(4), desde.mid(4, 8), desde.mid(12, 1), complemento, 3,
                                      hasta.left(4), hasta.mid(4, 8), hasta.mid(12, 1), QString(), ids, codigos, tarea,
                                      noBorrar);
}

// A function of the engine that fails as a disk does (the unspecified
// failure of the provider), for triggers that make one statement fail.
void fallaDeDisco(sqlite3_context* ctx, int, sqlite3_value**) {
    // The message is set first. The code call after it replaces the generic SQLITE_ERROR that
    // sqlite3_result_error sets, so the calling statement fails with SQLITE_IOERR.
    sqlite3_result_error(ctx, "disk I/O error", -1);
    sqlite3_result_error_code(ctx, SQLITE_IOERR);
}

// The same failure of a locked table: the statement fails, the transaction
// it ran in stays.
void tablaBloqueada(sqlite3_context* ctx, int, sqlite3_value**) {
    // Same order as above, so the trigger's statement ends with SQLITE_LOCKED and this message.
    sqlite3_result_error(ctx, "database table is locked", -1);
    sqlite3_result_error_code(ctx, SQLITE_LOCKED);
}

// Registers both failing functions on the test connection's own SQLite handle, so triggers fired
// by that connection can call them. They take no arguments, carry no user data and are plain
// scalar functions, with no step or final callbacks.
void registrarFalla(kv::ClsConexion& cn) {
    QVariant h = cn.Db().driver()->handle();
    // The driver's handle variant holds the `sqlite3*` itself; `data()` points at that pointer, so
    // one dereference yields the open connection.
    sqlite3* db = *static_cast<sqlite3* const*>(h.data());
    ASSERT_EQ(sqlite3_create_function(db, "falla_de_disco", 0, SQLITE_UTF8, nullptr, fallaDeDisco, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_create_function(db, "tabla_bloqueada", 0, SQLITE_UTF8, nullptr, tablaBloqueada, nullptr, nullptr),
              SQLITE_OK);
}

// True when any entry carries `numero`; an empty list gives false.
bool hayError(const std::vector<kv::VbError>& errores, long numero) {
    for (const auto& e : errores)
        if (e.number() == numero) return true;
    return false;
}

// Past the end it gives 0. An expectation on a missing second error then fails on the value
// instead of reading outside the vector.
long numeroDe(const std::vector<kv::VbError>& errores, size_t i) {
    return i < errores.size() ? errores[i].number() : 0;
}

}  // namespace

TEST_F(BufferTest, InvoiceGetsHeaderAndFooterRowsWordsAndHeaderOnAllRows) {
    kvtest::Coma coma;
    QString tc = QStringLiteral("FC");
    // All list arguments are empty and there is no task, so only the one voucher named by point of
    // sale, number and letter is filled.
    ResumenBuffer r =
        GeneraAuxiliarComprobantes(tc, "0001", "00000101", "A", "0", 3, "", "", "", "", "", "", "", false);
    // `tc` is taken by reference and padded in place to four characters: "FC" becomes "FC  ".
    EXPECT_EQ(tc, "FC  ");
    EXPECT_EQ(r.comprobantes, 1);
    EXPECT_TRUE(r.errores.empty());

    const QString encabezado = "Entrega en obra: Av. Libertador 4500, Tigre";
    const QString letras = " mil seiscientos treinta y tres Pesos con 50/100";
    // The header row first and the footer row last; the line items between.
    EXPECT_EQ(columna("Tipo"), "|3|M|3|IN|IN|ZZ|3|M|3|OC|OC|");
    // Keeps only the header and footer rows, whose kind is the empty text.
    const QString propias = " AND Tipo = ''";
    // Only the last row, the footer, carries the footer text; the header row's value is empty.
    EXPECT_EQ(columna("PieDePagina", propias), "|Pago a 30 días. Transferencia a la cuenta 0110-1234/5");
    EXPECT_EQ(columna("Encabezado", propias), encabezado + "|" + encabezado);
    EXPECT_EQ(columna("ImporteEnLetras", propias), letras + "|" + letras);
    EXPECT_EQ(columna("Usuario || '/' || TC || '/' || IdComprobante || '/' || IdComplemento", propias),
              kUsuario + "/FC  /000100000101A/0|" + kUsuario + "/FC  /000100000101A/0");
    // The 4-character type still compares equal to the plain code.
    EXPECT_EQ(escalar("SELECT COUNT(*) FROM Aux_MV_Cpte WHERE TC = 'fc' AND Tipo = ''").toInt(), 2);
    EXPECT_EQ(kv::gCampos.size(), 1);
}

TEST_F(BufferTest, VouchersWithoutHeaderCarryADotAndNoFooterRowUnlessObserved) {
    QString np = "NP";
    llenar(np, "000100000020X");
    const QString propias = " AND Tipo = ''";
    // A voucher without header text gets "." as its header text, and here only one empty-kind row
    // exists, with no footer.
    EXPECT_EQ(columna("Tipo || '/' || Encabezado || '/' || IFNULL(PieDePagina, '-')", propias), "/./-");
    // The dot reaches every row of the buffer, not only the header row.
    EXPECT_EQ(escalar("SELECT COUNT(*) FROM Aux_MV_Cpte WHERE Encabezado <> '.'").toInt(), 0);

    QString rm = "RM";
    llenar(rm, "000100000033R");
    EXPECT_EQ(columna("Encabezado", propias), ".|.");
    // This voucher has a footer observation, so it gets a second empty-kind row that carries it.
    EXPECT_EQ(columna("IFNULL(PieDePagina, '-')", propias), "-|Recibí conforme: ____________");
    EXPECT_EQ(comprobantes(), "RM:000100000033R");
}

TEST_F(BufferTest, ApostrophesAreKeptWhole) {
    kvtest::Coma coma;
    QString tc = "FC";
    ResumenBuffer r = llenar(tc, "000100000102B");
    EXPECT_TRUE(r.errores.empty());
    const QString encabezado = "Pedido de la obra O'Higgins 1220 (3er piso)";
    const QString propias = " AND Tipo = ''";
    // The apostrophe in "O'Higgins" reaches both rows unchanged.
    EXPECT_EQ(columna("Encabezado", propias), encabezado + "|" + encabezado);
    EXPECT_EQ(columna("IFNULL(PieDePagina, '-')", propias),
              "-|Recibimos su pago: ¡gracias por confiar en D'Agostino Hnos.!");
    // An empty currency is pesos.
    EXPECT_EQ(columna("ImporteEnLetras", propias + " AND PieDePagina IS NOT NULL"),
              " novecientos sesenta y ocho Pesos con 00/100");
}

TEST_F(BufferTest, ForeignCurrencyWordsUseTheCurrencyName) {
    kvtest::Coma coma;
    const QString dolares = " dos mil cuatrocientos noventa y nueve Dólares Estadounidenses con 86/100";
    QString tc = "FC";
    const QString cabecera = " AND Tipo = ''";
    llenar(tc, "000100000103A");
    EXPECT_EQ(columna("ImporteEnLetras", cabecera), dolares);
    // No exchange rate that day: the words don't depend on it.
    sql("UPDATE V_MV_CPTE SET FECHA = '2026-04-01' WHERE IDCOMPROBANTE = '000100000103A'");
    llenar(tc, "000100000103A");
    EXPECT_EQ(columna("ImporteEnLetras", cabecera), dolares);
    // Currency "1" or blank: pesos.
    sql("UPDATE V_MV_CPTE SET Moneda = '  1 ' WHERE IDCOMPROBANTE = '000100000103A'");
    llenar(tc, "000100000103A");
    EXPECT_EQ(columna("ImporteEnLetras", cabecera), " dos mil cuatrocientos noventa y nueve Pesos con 86/100");
}

TEST_F(BufferTest, SelectsOneVoucherARangeListsOrTheWholeType) {
    // A second complement of the first invoice, and debit notes of their own
    // (the demo's aside).
    sql("DELETE FROM V_MV_CPTE WHERE TC = 'ND'");
    // Three debit notes of their own; the third has complement 2. A complement 1 of the first
    // invoice lets the "its complement" case pick it alone.
    sql("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Importe) VALUES ('FC', '000100000101A', 1, 10), "
        "('ND', '000300000001A', 0, 5), ('ND', '000300000002B', 0, 6), ('ND', '000300000003B', 2, 7)");
    struct Caso {
        const char* nombre;
        QString tc, desde, hasta, complemento, ids, codigos;
        // `esperado` is the list of vouchers left in the buffer, `complementos` the complement of
        // each header and footer row, and `tcFinal` the type left in `tc` after the call.
        QString esperado, complementos, tcFinal;
    } casos[] = {
        {"one voucher", "FC", "000100000102B", "", "0", "", "", "FC:000100000102B", "0|0", "FC  "},
        {"one voucher, its complement", "FC", "000100000101A", "", "1", "", "", "FC:000100000101A", "1", "FC  "},
        {"range", "FC", "000100000101A", "000100000102B", "0", "", "", "FC:000100000101A FC:000100000102B", "0|0|0|0",
         "FC  "},
        {"whole type", "ND", "", "", "0", "", "", "ND:000300000001A ND:000300000002B ND:000300000003B", "0|0|2",
         "ND  "},
        {"ids of the type", "FC", "", "", "0", "3, 1", "", "FC:000100000101A", "0|0", "FC  "},
        {"quoted ids", "fc", "", "", "0", "", "'000100000103A','000100000102B'", "FC:000100000102B FC:000100000103A",
         "", "fc  "},
        {"any type by id", "Todo", "", "", "0", "7", "", "OT:000100000005X", "0", "OT  "},
        {"unknown voucher", "FC", "999999999999Z", "", "0", "", "", "", "", "FC  "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Rows of an earlier fill are replaced.
        QString anterior = "NC";
        // A fill of another voucher first, so each case also shows that a fill without `noBorrar`
        // replaces earlier rows.
        llenar(anterior, "000100000015A");
        QString tc = c.tc;
        llenar(tc, c.desde, c.hasta, c.complemento, false, c.ids, c.codigos);
        EXPECT_EQ(comprobantes(), c.esperado);
        // Of the header and footer rows.
        if (!c.complementos.isEmpty()) { EXPECT_EQ(columna("IdComplemento", " AND Tipo = ''"), c.complementos); }
        EXPECT_EQ(tc, c.tcFinal);
    }
}

TEST_F(BufferTest, EveryDemoVoucherFillsWithoutErrors) {
    for (int id = 1; id <= 8; ++id) {
        QString tc = "Todo";
        // From the second id on, `noBorrar` keeps earlier rows, so all eight vouchers stay in the
        // buffer, in id order.
        ResumenBuffer r = llenar(tc, "", "", "0", id > 1, QString::number(id));
        EXPECT_EQ(r.comprobantes, 1) << id;
        EXPECT_TRUE(r.errores.empty()) << id << " " << r.errores.front().description().toStdString();
    }
    EXPECT_EQ(comprobantes(),
              "FC:000100000101A FC:000100000102B NC:000100000015A FP:000100000007X NP:000100000020X "
              "RM:000100000033R OT:000100000005X FC:000100000103A");
    // Every row's words start with a blank and every row has header text, a dot at least.
    EXPECT_EQ(
        escalar("SELECT COUNT(*) FROM Aux_MV_Cpte WHERE ImporteEnLetras NOT LIKE ' %' OR Encabezado IS NULL").toInt(),
        0);
}

TEST_F(BufferTest, NoBorrarAddsRowsAndOtherUsersKeepTheirs) {
    // A row under another user's key, which no fill by this user may touch.
    sql("INSERT INTO Aux_MV_Cpte (Usuario, TC, IdComprobante, IdComplemento, Tipo) VALUES ('CAJA2|pedro', 'FC', "
        "'000100000101A', 0, '')");
    QString tc = "FC";
    llenar(tc, "000100000101A");
    // With `noBorrar`, the second voucher is added beside the first.
    llenar(tc, "000100000102B", "", "0", true);
    EXPECT_EQ(comprobantes(), "FC:000100000101A FC:000100000102B");
    // Without it, only this user's earlier rows are deleted; the other user's row stays.
    llenar(tc, "000100000102B");
    EXPECT_EQ(comprobantes(), "FC:000100000102B");
    EXPECT_EQ(escalar("SELECT COUNT(*) FROM Aux_MV_Cpte WHERE Usuario = 'CAJA2|pedro'").toInt(), 1);
}

TEST_F(BufferTest, UserKeyComparesWithoutCaseAndTrailingBlanks) {
    // Two rows under forms of the current key that differ only in case and trailing blanks.
    sql("INSERT INTO Aux_MV_Cpte (Usuario, TC, IdComprobante, IdComplemento, Tipo) VALUES "
        "('puesto1|ANA  ', 'fc', '000100000102B', 0, 'IN'), ('PUESTO1|ana', 'FC', '000100000102B', 0, 'IN')");
    QString tc = "FC";
    llenar(tc, "000100000102B", "", "0", true);
    // The words reach the rows written under either form of the key.
    EXPECT_EQ(escalar("SELECT COUNT(*) FROM Aux_MV_Cpte WHERE ImporteEnLetras LIKE ' novecientos%'").toInt(), 8);
    // A fill without `noBorrar` deletes the rows under either form of the key.
    llenar(tc, "000100000101A");
    EXPECT_EQ(escalar("SELECT COUNT(*) FROM Aux_MV_Cpte WHERE IdComprobante = '000100000102B'").toInt(), 0);
}

TEST_F(BufferTest, ListsWithAnythingButNumbersOrQuotedCodesAreRefused) {
    QString tc = "FC";
    llenar(tc, "000100000101A");
    const int filas = escalar("SELECT COUNT(*) FROM Aux_MV_Cpte").toInt();
    const int vouchers = escalar("SELECT COUNT(*) FROM V_MV_CPTE").toInt();
    // Each list holds something besides numbers and single commas: a parenthesis, a semicolon,
    // letters, an empty item or a blank-separated pair.
    const char* ids[] = {"1) OR (1=1", "1; DELETE FROM V_MV_CPTE", "abc", "1,,2", "1 2"};
    for (const char* l : ids) {
        SCOPED_TRACE(l);
        try {
            llenar(tc, "", "", "0", false, l);
            ADD_FAILURE() << "accepted";
        } catch (const kv::VbError& e) {
            EXPECT_EQ(e.number(), kv::kErrInvalidCall);
            // The refused list is quoted in the error's description.
            EXPECT_TRUE(e.description().contains(l));
        }
    }
    const char* codigos[] = {"'000100000101A' OR 'x'='x'", "'0001'; DROP TABLE V_MV_CPTE --", "'abc"};
    for (const char* l : codigos) {
        SCOPED_TRACE(l);
        // Codes with text outside the quotes, or an unclosed quote, are refused too.
        EXPECT_THROW(llenar(tc, "", "", "0", false, QString(), l), kv::VbError);
    }
    // No refused list changed either table.
    EXPECT_EQ(escalar("SELECT COUNT(*) FROM Aux_MV_Cpte").toInt(), filas);
    EXPECT_EQ(escalar("SELECT COUNT(*) FROM V_MV_CPTE").toInt(), vouchers);
    // A quoted code may hold a doubled apostrophe: it is only a value.
    EXPECT_NO_THROW(llenar(tc, "", "", "0", false, QString(), "'O''Brien', 12"));
    EXPECT_EQ(comprobantes(), "");
}

TEST_F(BufferTest, OneTaskWritesNoHeaderOrFooterButTheWords) {
    QString tc = "OT";
    llenar(tc, "000100000005X", "", "0", false, QString(), QString(), "T01");
    const QString letras = "/-/ cincuenta y dos mil seiscientos treinta y cinco Pesos con 00/100";
    // A task gives no empty-kind rows and a NULL header text (shown as "-"), but the amount in
    // words reaches all four rows.
    EXPECT_EQ(columna("Tipo || '/' || IFNULL(Encabezado, '-') || '/' || ImporteEnLetras"),
              "3" + letras + "|M" + letras + "|3" + letras + "|TA" + letras);
}

TEST_F(BufferTest, UnspecifiedFailureLeavesItsSectionAndTheNextSectionRuns) {
    // The trigger below calls `tabla_bloqueada`, so it must be registered on this connection
    // first.
    registrarFalla(cn());
    // The header row's insert fails as a locked table does.
    crudo(
        "CREATE TRIGGER falla_encabezado BEFORE INSERT ON Aux_MV_Cpte WHEN NEW.Encabezado LIKE 'Entrega%' "
        "BEGIN SELECT tabla_bloqueada(); END");
    QString tc = "FC";
    ResumenBuffer r = llenar(tc, "000100000101A");
    ASSERT_EQ(r.errores.size(), 1u);
    // The locked-table failure is reported as the unspecified SQL error.
    EXPECT_EQ(r.errores[0].number(), kv::kErrNoEspecificadoSql);
    // No header row; the footer, the words and the header text went on.
    EXPECT_EQ(columna("Encabezado || '/' || PieDePagina || '/' || ImporteEnLetras", " AND Tipo = ''"),
              "Entrega en obra: Av. Libertador 4500, Tigre/Pago a 30 días. Transferencia a la cuenta 0110-1234/5/ mil "
              "seiscientos treinta y tres Pesos con 50/100");
}

TEST_F(BufferTest, AFailureThatEndsTheTransactionFailsItsVoucherWhole) {
    registrarFalla(cn());
    const QString factura = "|3|M|3|IN|IN|ZZ|3|M|3|OC|OC|";  // the rows of 0001-00000101A
    struct Caso {
        const char* nombre;
        QString antes;   // the voucher filled before
        QString cuando;  // the statement that fails as a disk does
        QString desde, hasta;
        int comprobantes;
        QString quedan, tipos;  // the buffer afterwards
    } casos[] = {
        {"a reprint", "000100000101A", "BEFORE INSERT ON Aux_MV_Cpte WHEN NEW.Columna2 = 'Descarga con autoelevador'",
         "000100000101A", "", 0, "", ""},
        {"after another voucher, at the voucher's last statement", "000100000102B",
         "BEFORE UPDATE OF Encabezado ON Aux_MV_Cpte WHEN NEW.IdComprobante = '000100000101A'", "000100000101A", "", 0,
         "", ""},
        {"the second voucher of a range", "",
         "BEFORE INSERT ON Aux_MV_Cpte WHEN NEW.IdComprobante = '000100000102B' AND NEW.Tipo = 'IN'", "000100000101A",
         "000100000102B", 1, "FC:000100000101A", factura},
        {"the first voucher of a range", "",
         "BEFORE INSERT ON Aux_MV_Cpte WHEN NEW.IdComprobante = '000100000101A' AND NEW.Tipo = 'M'", "000100000101A",
         "000100000102B", 1, "FC:000100000102B", "|3|M|3|IN|"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case begins with no failing trigger and an empty buffer, so `antes` fills without
        // failing.
        crudo("DROP TRIGGER IF EXISTS falla");
        sql("DELETE FROM Aux_MV_Cpte");
        QString tc = "FC";
        if (!c.antes.isEmpty()) llenar(tc, c.antes);
        crudo("CREATE TRIGGER falla " + c.cuando + " BEGIN SELECT falla_de_disco(); END");
        // In the range cases, the voucher the trigger does not hit stays whole. When the second
        // invoice fails at its IN row, the first is kept with all its rows. When the first fails
        // at its M row, only the second's "|3|M|3|IN|" rows remain.
        ResumenBuffer r = llenar(tc, c.desde, c.hasta);
        EXPECT_EQ(r.comprobantes, c.comprobantes);
        EXPECT_TRUE(hayError(r.errores, kv::kErrNoEspecificadoSql));
        // After the failure, no transaction is left open on the connection.
        EXPECT_FALSE(cn().TransaccionAbierta());
        // Only whole vouchers: none of the rows of the failed one, none of
        // the rows that the fill deleted.
        EXPECT_EQ(comprobantes(), c.quedan);
        EXPECT_EQ(columna("Tipo"), c.tipos);
    }
}

TEST_F(BufferTest, AnotherProgramHoldingTheDatabaseFailsTheFillOnce) {
    QString tc = "FC";
    llenar(tc, "000100000102B");
    const QString antes = columna("Tipo || IdComprobante");
    // A short command timeout, so the wait for the other program's lock ends quickly.
    cn().SetCommandTimeout(1);
    struct Caso {
        const char* nombre;
        QStringList toma;  // what the other program runs and keeps
    } casos[] = {
        {"writing", {"BEGIN IMMEDIATE"}},
        {"reading when the fill commits", {"BEGIN", "SELECT COUNT(*) FROM Aux_MV_Cpte"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ResumenBuffer r;
        {
            // The other program holds its lock only within this block; it is let go when `otro`
            // goes out of scope.
            kvtest::OtroPrograma otro(pf.dbFile());
            for (const QString& t : c.toma) ASSERT_TRUE(otro.Ejecutar(t));
            r = llenar(tc, "000100000101A");
        }
        // One failure, told once; the buffer as it was.
        EXPECT_EQ(r.comprobantes, 0);
        ASSERT_EQ(r.errores.size(), 1u);
        EXPECT_EQ(r.errores[0].number(), kv::kErrNoEspecificadoSql);
        EXPECT_FALSE(cn().TransaccionAbierta());
        // The earlier fill's rows are exactly as they were before the failed fill.
        EXPECT_EQ(columna("Tipo || IdComprobante"), antes);
    }
    // Let go, the same fill is whole.
    EXPECT_EQ(llenar(tc, "000100000101A").comprobantes, 1);
    EXPECT_EQ(comprobantes(), "FC:000100000101A");
}

TEST_F(BufferTest, ARefusedStatementIsPassedOverAndTheVoucherGoesOn) {
    // Refuses only the footer rows: those carry a footer text and the empty kind.
    crudo(
        "CREATE TRIGGER rechaza_pie BEFORE INSERT ON Aux_MV_Cpte WHEN NEW.PieDePagina IS NOT NULL AND NEW.Tipo = '' "
        "BEGIN SELECT RAISE(ABORT, 'rechazado'); END");
    QString tc = "FC";
    ResumenBuffer r = llenar(tc, "000100000101A", "000100000102B");
    // One integrity error for each voucher of the range, in order.
    EXPECT_EQ(numeroDe(r.errores, 0), kv::kErrIntegridadSql);
    EXPECT_EQ(numeroDe(r.errores, 1), kv::kErrIntegridadSql);
    // Both went on without their footer row: neither is whole, so neither
    // is counted (a caller prints neither).
    EXPECT_EQ(r.comprobantes, 0);
    // The two empty-kind rows left are the headers; neither has a footer text.
    EXPECT_EQ(columna("Tipo || IFNULL(PieDePagina, '-')", " AND Tipo = ''"), "-|-");
    // Both vouchers keep their other rows, even though neither is counted.
    EXPECT_EQ(comprobantes(), "FC:000100000101A FC:000100000102B");
}

// ------------------------------------------------------------ title block

TEST_F(BufferTest, TitleBlockHasTheTitleInTheMiddle) {
    struct Caso {
        int lineas;
        QString tipos;
    } casos[] = {{-32768, "M"}, {-3, "M"},  {-2, "M"},    {-1, "M"},      {0, "M"},
                 {1, "M"},      {2, "3|M"}, {3, "3|M|3"}, {4, "3|3|M|3"}, {5, "3|3|M|3|3"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.lineas);
        sql("DELETE FROM Aux_MV_Cpte");
        // The buffer state is built by hand, so only the fields this call reads are set.
        EstadoBuffer e(cn());
        e.usuario = kUsuario;
        e.lineasTitulo = int16_t(c.lineas);
        e.cpte.clave = ClaveDe("OT", "000100000005X", "0");
        InsertaTituloSeccion(e, "Detalles de Tareas a Realizar");
        EXPECT_EQ(columna("Tipo"), c.tipos);
        EXPECT_EQ(columna("Seccion", " AND Tipo = 'M'"), "Detalles de Tareas a Realizar");
        // The title row takes the voucher's key from `cpte.clave`, with the type padded to four
        // characters.
        EXPECT_EQ(columna("TC || IdComprobante || IdComplemento", " AND Tipo = 'M'"), "OT  000100000005X0");
        EXPECT_TRUE(e.errores.empty());
    }
}

TEST_F(BufferTest, TitleBlockFailuresFollowTheRule) {
    registrarFalla(cn());
    struct Caso {
        const char* nombre;
        const char* cuerpo;  // of the trigger on the block's first row
        long numero;
        QString filas;
    } casos[] = {
        // A refused row is passed over: the block goes on.
        {"refused", "SELECT RAISE(ABORT, 'no')", kv::kErrIntegridadSql, "M|3|OC"},
        // The unspecified failure ends the block; the section goes on after it.
        {"unspecified", "SELECT falla_de_disco()", kv::kErrNoEspecificadoSql, "OC"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        sql("DELETE FROM Aux_MV_Cpte");
        crudo("DROP TRIGGER IF EXISTS primera_fila");
        // The trigger fires only on the block's first "3" row, while the buffer is still empty.
        crudo(QStringLiteral(
                  "CREATE TRIGGER primera_fila BEFORE INSERT ON Aux_MV_Cpte WHEN NEW.Tipo = '3' AND NOT EXISTS "
                  "(SELECT 1 FROM Aux_MV_Cpte) BEGIN %1; END")
                  .arg(QLatin1String(c.cuerpo)));
        EstadoBuffer e(cn());
        e.usuario = kUsuario;
        e.cpte.clave = ClaveDe("FC", "000100000101A", "0");
        // In both cases the section itself succeeds. A refused row lets the block go on as "M|3";
        // the unspecified failure drops the rest of the block, but the section's next step still
        // writes its OC row.
        EXPECT_TRUE(EjecutarSeccion(e, [&](Seccion& s) {
            InsertaTituloSeccion(e, "Otros Conceptos - Observaciones - Comentarios");
            s([&] { e.InsertarFila("OC", {{"Columna2", "Flete"}}); });
        }));
        EXPECT_EQ(columna("Tipo"), c.filas);
        EXPECT_EQ(numeroDe(e.errores, 0), c.numero);
    }
}

TEST_F(BufferTest, APrintRowKeepsItsColumnsInOrderAndItsValuesAsGiven) {
    sql("DELETE FROM Aux_MV_Cpte");
    FilaImpresion fila({{"Usuario", QString(kUsuario)}, {"TC", "RM  "}, {"Tipo", "1"}, {"Columna1", QString()}});
    fila.Columna("columna2", "D'Angelo");
    // The column name is matched without case: the column keeps its third place and its first
    // spelling, and takes the new value.
    fila.Columna("TIPO", "M");  // set again: keeps its place, takes the new value
    // Five columns: the four given to the constructor plus "columna2".
    ASSERT_EQ(fila.columnas().size(), 5);
    EXPECT_EQ(fila.columnas()[2].first, "Tipo");
    fila.Insertar(cn());
    EXPECT_EQ(columna("Tipo"), "M");
    EXPECT_EQ(columna("Columna2"), "D'Angelo");
    EXPECT_EQ(columna("Columna1 IS NULL"), "0");  // a null text is written as the empty text
    EXPECT_EQ(columna("Columna3 IS NULL"), "1");  // a column never set stays Null
}
