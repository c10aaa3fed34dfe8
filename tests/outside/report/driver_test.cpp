// The report driver over a small database: the supplier report to a saved
// report exported later without the database, to PDF, HTML, spreadsheet,
// rich text, a PDF printer and the preview; the grouping pushed into SQL;
// and the errors that reach the caller.
#include "fixtures.h"
#include "outside/db/conexion.h"
#include "outside/report/motor.h"
#include "outside/report/salidas.h"
#include "outside/report/vista_previa.h"
#include "outside/reporte.h"
#include "outside/vb/paginacodigos.h"
#include "outside/vb/seams.h"
#include "report_window/exportar.h"
#include "reportes_prueba.h"

#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <new>
#include <sys/resource.h>

using namespace kv;

namespace {

// Drives the report class end to end over a small seeded database and checks what reaches each
// destination: saved reports exported later, PDF, HTML, spreadsheet, rich text, a PDF printer and
// the preview. Most tests share one fixture, which copies the supplier report into a fresh program
// folder and holds the report object. The tests then set a destination and call imprimir, which
// sends the report window's formulas and selection. The rendered output is read back with outside
// tools (unzip, unrtf, the PDF text helpers) and compared with totals worked out by hand from
// these rows.
const char* kDatos = R"(
INSERT INTO VT_PROVEEDORES (CODIGO, DESCRIPCION) VALUES ('P001', 'Proveedor Uno'), ('P002', 'D''Agostino Hnos'), ('P003', 'Otro Proveedor');
INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, CUENTAPROVEEDOR, UNIDAD) VALUES
  ('A1', 'Tornillo', 'P001', 'UN'), ('A2', 'Tuerca', 'p001 ', 'UN'), ('B1', 'Arandela', 'P002', 'KG'), ('C1', 'Clavo', 'P003', 'UN');
INSERT INTO V_MV_STOCK (FECHA, TC, IDCOMPROBANTE, IDARTICULO, CANTIDAD, COSTO) VALUES
  ('2021-01-05', 'RM', '000100000001A', 'A1', 10, 2.5),
  ('2021-01-10', 'FC', '000100000002A', 'A1', -4, 2.5),
  ('2021-01-15', 'RM', '000100000003A', 'A2', 3, 1.25),
  ('2021-01-31', 'RM', '000100000004A', 'B1', 7, 10),
  ('2021-02-03', 'RM', '000100000005A', 'A1', 100, 1),
  ('2021-01-12', 'RM', '000100000006A', 'C1', 5, 3)
)";

// Keeps January 2021 and suppliers P001 to P002, so the February movement and the P003 article
// drop out; four movements remain (A1 twice, A2, B1).
const QString kSeleccion = QStringLiteral(
    "{V_MV_STOCK.FECHA} >= Date(2021,01,01) AND {V_MV_STOCK.FECHA} <= Date(2021,01,31) AND "
    "{V_MA_ARTICULOS.CUENTAPROVEEDOR} >= 'P001' AND {V_MA_ARTICULOS.CUENTAPROVEEDOR} <= 'P002'");
// Parameter formula passed as one "name = value" string, the way the report window sends it.
const QString kParametros =
    QStringLiteral("Parametros = 'Fechas: Desde 01/01/2021 al 31/01/2021, Proveedores: P001 al P002'");
// The apostrophe inside the quoted value stays unescaped, and the company name must still come out
// whole in every output.
const QString kEmpresa = QStringLiteral("empresa = 'D'Agostino S.A.'");

// Returns one member of a zip archive as UTF-8 text by running unzip -p; an empty string means the
// member is absent or unzip failed.
QString dentroDelZip(const QString& zip, const QString& miembro) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, miembro});
    // Waits up to 20 seconds; on a timeout whatever output has arrived so far is returned.
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Each test gets a fresh program folder with its own connected database, the fixture rows and a
// copy of the supplier report, so files and rows never carry over between tests.
class ReportDriver : public ::testing::Test {
protected:
    void SetUp() override {
        carpeta_ = std::make_unique<kvtest::ProgramFolder>();
        carpeta_->connect();
        // Seeds the rows only after connect, because the statements run on the connection opened
        // for this folder.
        objConexion().Ejecutar(QString::fromUtf8(kDatos));
        QFile::copy(QStringLiteral(KV_SOURCE_DIR "/reports/Out_Quevandil.rpt"),
                    carpeta_->path() + QStringLiteral("Out_Quevandil.rpt"));
        // Reports named without a path are resolved against this folder, which is where the copied
        // .rpt file sits.
        reporte_.RutaReportes = carpeta_->path();
    }
    // Concatenates without a separator, so tempDir() is expected to end with one.
    QString temp(const QString& nombre) const { return carpeta_->tempDir() + nombre; }
    // The report window's request: formulas, settings and the print call.
    void imprimir(int resumido) {
        // Every test that prints goes through this same call sequence; only the Resumido value
        // changes between the detailed run (0) and the summary run (1).
        reporte_.Formulas({QString(), QString()}, 5);
        reporte_.AjusteSiNoA(true);
        reporte_.AjusteSiNoB(true);
        reporte_.Imprimir(QStringLiteral("Out_Quevandil.rpt"), {QString()}, kSeleccion,
                          QStringLiteral("DSN=DEMO; UID=demo; PWD=demo"), kParametros,
                          QStringLiteral("Resumido = %1").arg(resumido), kEmpresa, QString(), QString(), QString(),
                          QString(), QString());
        reporte_.AjusteNumerico(30);
    }
    // Sends the next imprimir to a file; the type goes through the generic property setter as a
    // QVariant, so callers can pass an int, an int16_t or a string.
    void aArchivo(const QString& archivo, const QVariant& tipo) {
        reporte_.Destino = reporte_.DestinoArchivo;
        reporte_.AsignarPropiedad(QStringLiteral("PrintFileName"), archivo);
        reporte_.AsignarPropiedad(QStringLiteral("PrintFileType"), tipo);
    }
    std::unique_ptr<kvtest::ProgramFolder> carpeta_;
    ClsReporte reporte_;
};

// Checks the hand-worked totals: P001 is A1 10×2.5 − 4×2.5 = 15 plus A2 3×1.25 = 3.75, giving
// 18.75; P002 is B1 7×10 = 70; the grand total is 88.75 and the quantity is 10 − 4 + 3 + 7 = 16.
void totalesDelFixture(const QString& t) {
    for (const char* s : {"D'Agostino S.A.", "Control de Quevandil por Proveedor",
                          "Fechas: Desde 01/01/2021 al 31/01/2021, Proveedores: P001 al P002", "Proveedor Uno",
                          "D'Agostino Hnos", "18.75", "70.00", "88.75", "16.00"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
    // P003 lies outside the supplier range of the selection, so its name must not appear anywhere.
    EXPECT_FALSE(t.contains(QStringLiteral("Otro Proveedor")));
}

// The texts of the group and report footers, "|" between the fields shown.
struct PiesDeGrupo : rep::SalidaBandas {
    // One entry per footer band, in the order the engine emits them.
    QStringList pies;
    void inicio(const rep::InfoReporte&) override {}
    void banda(const rep::Banda& b) override {
        // Detail and header bands are ignored, so a summary run and a detailed run can be compared
        // by their footers alone.
        if (b.tipo != rep::TipoSeccion::PieGrupo && b.tipo != rep::TipoSeccion::PieReporte) return;
        QStringList t;
        for (const auto& it : b.items)
            if (!it.texto.isEmpty()) t << it.texto;
        // Empty items are dropped before joining, so a field that printed nothing leaves no empty
        // slot between the bars.
        pies << t.join(QLatin1Char('|'));
    }
    void fin() override {}
};

}  // namespace

// Writes a saved report, then removes the database before exporting it, so the PDF can only come
// from the data stored in the saved file.
TEST_F(ReportDriver, SavedReportExportsToPdfLaterWithoutTheDatabase) {
    QString rpt = ObtenerArchivoTemporal(QString(), QStringLiteral("RPT"));
    aArchivo(rpt, int16_t(7));
    imprimir(0);
    ASSERT_TRUE(QFile::exists(rpt));
    // The connection is closed first so that the database file can be deleted.
    objConexion().Cerrar();
    QFile::remove(carpeta_->dbFile());
    QString pdf = temp(QStringLiteral("Quevandil.pdf"));
    // Turns the saved file into a PDF with no connection left to fall back on.
    ExportarReporte(rpt, pdf, 31);
    ASSERT_TRUE(QFile::exists(pdf));
    QString t = kvtest::PdfText(pdf);
    totalesDelFixture(t);
    EXPECT_TRUE(t.contains(QStringLiteral("000100000002A")));  // the detailed report shows the movements
    // No hidden working files whose names contain ".~" may be left behind in the temp folder after
    // the export.
    EXPECT_TRUE(QDir(carpeta_->tempDir()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".~")).isEmpty());
}

// Runs the engine directly with and without the summary flag and compares the footers of both
// runs.
TEST_F(ReportDriver, SummaryGroupsInSqlWithTheSameTotalsAsTheDetail) {
    // Every call builds its own output and request, so the two runs share nothing except the
    // definition file.
    auto correr = [&](int resumido, rep::Diagnostico* diag) {
        PiesDeGrupo salida;
        rep::Pedido p;
        p.formulas = {kParametros, QStringLiteral("Resumido = %1").arg(resumido), kEmpresa};
        p.seleccion = kSeleccion;
        rep::GenerarReporte(*rep::LeerDefinicion(reporte_.ResolverArchivo(QStringLiteral("out_quevandil"))), p, salida,
                            diag);
        return salida.pies;
    };
    rep::Diagnostico resumen, detalle;
    // The summary run fills resumen and the detailed run fills detalle; each diagnostic records
    // the SQL and the row count of its own run.
    QStringList a = correr(1, &resumen), b = correr(0, &detalle);
    EXPECT_TRUE(resumen.agrupadoEnSql);
    EXPECT_TRUE(resumen.sql.contains(QStringLiteral("GROUP BY")));
    // Quantity and amount summed at three levels: each sum is read once.
    EXPECT_EQ(resumen.sql.count(QStringLiteral("SUM(")), 2) << resumen.sql.toStdString();
    EXPECT_EQ(resumen.sql.count(QStringLiteral("COUNT(*)")), 1) << resumen.sql.toStdString();
    EXPECT_FALSE(detalle.agrupadoEnSql);
    // Four movements pass the selection: A1 twice, A2 and B1.
    EXPECT_EQ(detalle.filas, 4);
    // Grouping in SQL must not change a single footer text compared with summing the detail rows
    // one by one.
    EXPECT_EQ(a.join(QLatin1Char('\n')).toStdString(), b.join(QLatin1Char('\n')).toStdString());
    // The A1 footer sums 10 − 4 = 6 units and 25 − 10 = 15.00, so the summary keeps the same
    // arithmetic as the detail.
    ASSERT_EQ(a.size(), 6);  // three articles, two suppliers, the report
    EXPECT_EQ(a[0], QStringLiteral("A1|Tornillo|UN|6.00|15.00"));
    EXPECT_EQ(a[5], QStringLiteral("Total general|16.00|88.75"));
}

// Prints the summary once per format; the HTML case passes its type as a string and the others
// pass plain numbers.
TEST_F(ReportDriver, HtmlSpreadsheetAndRichTextHoldTheTotals) {
    struct Caso {
        const char* nombre;
        QVariant tipo;
    } casos[] = {{"r.htm", QStringLiteral("22")}, {"r.xlsx", 25}, {"r.rtf", 15}, {"r.pdf", 31}};
    for (const Caso& c : casos) {
        QString f = temp(QString::fromLatin1(c.nombre));
        aArchivo(f, c.tipo);
        imprimir(1);
        ASSERT_TRUE(QFile::exists(f)) << c.nombre;
    }
    // The HTML output escapes the apostrophe as an entity, so it is turned back into a plain quote
    // before the names are searched.
    totalesDelFixture(
        kvtest::ReadText(temp(QStringLiteral("r.htm"))).replace(QStringLiteral("&#x27;"), QStringLiteral("'")));
    totalesDelFixture(kvtest::ReadText(temp(QStringLiteral("r.rtf"))));
    totalesDelFixture(kvtest::PdfText(temp(QStringLiteral("r.pdf"))));
    // Numbers are searched as raw cell values; the sheet stores 70 and 16 without decimals,
    // because the decimals belong to the display format.
    QString hoja = dentroDelZip(temp(QStringLiteral("r.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml"));
    for (const char* n : {"<v>18.75</v>", "<v>70</v>", "<v>88.75</v>", "<v>16</v>"})
        EXPECT_TRUE(hoja.contains(QString::fromLatin1(n))) << n;
    // Texts live in the shared-strings part, not in the sheet itself, so the supplier name is
    // looked up there.
    EXPECT_TRUE(dentroDelZip(temp(QStringLiteral("r.xlsx")), QStringLiteral("xl/sharedStrings.xml"))
                    .contains(QStringLiteral("Proveedor Uno")));
}

namespace {

// Output of a reader program; a reader that is missing fails the test.
QByteArray Leer(const QString& programa, const QStringList& argumentos) {
    // Runs an outside reader; a program that cannot start is recorded as a test failure and yields
    // empty output, so the checks that follow fail instead of hanging.
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << programa.toStdString() << " is missing (installed by scripts/deps.sh)";
        return QByteArray();
    }
    p.waitForFinished(20000);
    return p.readAllStandardOutput();
}

// A cell of a spreadsheet as its own format tells it: the type ("" a
// number, "s" a shared text), the value (texts resolved), the format code
// of its style and the width of its column (in characters).
struct Celda {
    // tipo is the cell's t attribute, valor holds the text already resolved from shared strings,
    // and formato is the format code reached through the cell's style.
    QString tipo, valor, formato;
    // Stays 0 when the sheet declares no col entry that covers the column.
    double ancho = 0;
};

// Reads the first sheet of an .xlsx through its XML parts: the shared
// texts, the number formats of the styles, and the cells row by row.
std::vector<std::vector<Celda>> LeerPlanilla(const QString& xlsx) {
    // Each XML part is pulled out of the archive with unzip -p and read from memory.
    auto parte = [&](const char* miembro) {
        return Leer(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QLatin1String(miembro)});
    };
    QStringList textos;
    // Shared strings are collected in file order, so a cell of type "s" holds an index into this
    // list.
    for (QXmlStreamReader x(parte("xl/sharedStrings.xml")); !x.atEnd();)
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"t") textos << x.readElementText();
    // Built-in format codes that libxlsxwriter writes by number.
    QMap<QString, QString> codigos{
        {QStringLiteral("0"), QStringLiteral("General")},  {QStringLiteral("1"), QStringLiteral("0")},
        {QStringLiteral("2"), QStringLiteral("0.00")},     {QStringLiteral("3"), QStringLiteral("#,##0")},
        {QStringLiteral("4"), QStringLiteral("#,##0.00")}, {QStringLiteral("14"), QStringLiteral("(fecha corta)")}};
    QStringList estilos;
    bool enCeldas = false;
    // Only xf elements inside cellXfs count as cell styles; the flag keeps the other xf lists in
    // the file out of the index.
    for (QXmlStreamReader x(parte("xl/styles.xml")); !x.atEnd();) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::StartElement && x.name() == u"numFmt")
            codigos[x.attributes().value(QLatin1String("numFmtId")).toString()] =
                x.attributes().value(QLatin1String("formatCode")).toString();
        else if (t == QXmlStreamReader::StartElement && x.name() == u"cellXfs") enCeldas = true;
        else if (t == QXmlStreamReader::EndElement && x.name() == u"cellXfs") enCeldas = false;
        else if (t == QXmlStreamReader::StartElement && enCeldas && x.name() == u"xf")
            estilos << x.attributes().value(QLatin1String("numFmtId")).toString();
    }
    std::vector<std::vector<Celda>> filas;
    QMap<int, double> anchos;  // by column, from 1
    Celda c;
    // The cell being built is carried from its c element to the v element that follows, which is
    // what finally stores it.
    for (QXmlStreamReader x(parte("xl/worksheets/sheet1.xml")); !x.atEnd();) {
        if (x.readNext() != QXmlStreamReader::StartElement) continue;
        const QXmlStreamAttributes a = x.attributes();
        if (x.name() == u"col") {
            // A col element covers the columns min through max, and every one of them gets the
            // same width.
            for (int i = a.value(QLatin1String("min")).toInt(); i <= a.value(QLatin1String("max")).toInt(); ++i)
                anchos[i] = a.value(QLatin1String("width")).toDouble();
        } else if (x.name() == u"row") {
            filas.emplace_back();
        } else if (x.name() == u"c") {
            // Turns the reference letters into a 1-based column: "N7" gives 14, and "AB3" gives
            // 1×26 + 2 = 28.
            int columna = 0;  // "N7": 14
            for (QChar l : a.value(QLatin1String("r")))
                if (l.isLetter()) columna = columna * 26 + (l.unicode() - 'A' + 1);
            // A cell without an s attribute reads as style 0; if that style is missing too, format
            // "0" is used, which maps to General.
            c = Celda{a.value(QLatin1String("t")).toString(), QString(),
                      codigos.value(estilos.value(a.value(QLatin1String("s")).toInt(), QStringLiteral("0"))),
                      anchos.value(columna)};
        } else if (x.name() == u"v" && !filas.empty()) {
            // Only cells that have a value reach the row, so empty cells are skipped and positions
            // in a row are not column numbers.
            c.valor = x.readElementText();
            // Shared-text cells hold an index into the shared strings, which is replaced here by
            // the text itself.
            if (c.tipo == u"s") c.valor = textos.value(c.valor.toInt());
            filas.back().push_back(c);
        }
    }
    return filas;
}

// The row of a spreadsheet that holds a text, or none.
std::vector<Celda> FilaCon(const std::vector<std::vector<Celda>>& filas, const QString& texto) {
    // Rows are searched in order and the first row holding a cell with exactly that text is
    // returned.
    for (const auto& f : filas)
        for (const Celda& c : f)
            if (c.valor == texto) return f;
    return {};
}

}  // namespace

// A reader without Unicode RTF (unrtf's text output) shows the accents of
// the declared code page; characters beyond it are there for the readers
// that take Unicode.
TEST_F(ReportDriver, RichTextIsReadBackWithItsAccents) {
    // The new description mixes braces, accents from the code page and characters beyond it (€,
    // Ω), so the reader and the escaping paths both get exercised.
    objConexion().Ejecutar(
        QStringLiteral("UPDATE VT_PROVEEDORES SET DESCRIPCION = 'Ñandú {Página} € Ω' WHERE CODIGO = 'P001'"));
    const QString f = temp(QStringLiteral("r.rtf"));
    aArchivo(f, 15);
    imprimir(0);
    // The plain-text reader is decoded through the program's own code page, so only the code-page
    // accents are expected back here.
    const QString texto = kv::DeCodigos(Leer(QStringLiteral("unrtf"), {QStringLiteral("--text"), f}));
    for (const char* s : {"Página", "Artículo", "Descripción / Movimiento", "Ñandú {Página}", "D'Agostino Hnos"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(s))) << s << "\n" << texto.toStdString();
    // The HTML output of unrtf also shows the Unicode escapes, which is why € and Ω are checked
    // only here.
    const QString html = QString::fromUtf8(Leer(QStringLiteral("unrtf"), {QStringLiteral("--html"), f}));
    EXPECT_TRUE(html.contains(QStringLiteral("&Ntilde;and&uacute; {P&aacute;gina} &euro; &Omega;")))
        << html.toStdString();
    const QString rtf = kvtest::ReadText(f);
    // Accented letters are written as code-page hex escapes, and Ω, which is outside the code
    // page, as a Unicode escape with a "?" fallback.
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\'d1and\\'fa")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\u937?")));
}

// A spreadsheet shows every number with the mask of its field and holds
// dates as dates, in columns wide enough to show them (a number or a date
// that doesn't fit shows "###"), exported from the database and from a
// saved report.
TEST_F(ReportDriver, SpreadsheetCellsTakeTheFormatsOfTheirFields) {
    // The same spreadsheet checks run on a direct export and on an export of a saved report.
    const QString directo = temp(QStringLiteral("directo.xlsx"));
    aArchivo(directo, 25);
    imprimir(0);
    const QString rpt = temp(QStringLiteral("guardado.rpt"));
    aArchivo(rpt, int16_t(7));
    imprimir(0);
    const QString guardado = temp(QStringLiteral("guardado.xlsx"));
    // This export reads only the saved file, so masks and dates must survive inside it.
    ExportarReporte(rpt, guardado, 25);
    for (const QString& xlsx : {directo, guardado}) {
        SCOPED_TRACE(xlsx.toStdString());
        const auto filas = LeerPlanilla(xlsx);
        // 2021-01-05, 10 x 2.50 = 25.00
        const std::vector<Celda> mov = FilaCon(filas, QStringLiteral("000100000001A"));
        // The first fixture movement: 10 units at 2.5, amount 25.
        ASSERT_FALSE(mov.empty());
        auto celda = [&](const std::vector<Celda>& fila, const char* valor) {
            for (const Celda& c : fila)
                if (c.valor == QLatin1String(valor)) return c;
            ADD_FAILURE() << "no cell " << valor;
            return Celda{};
        };
        // The field has no mask: the reader's short date, as the page's.
        const Celda fecha = celda(mov, "44201");  // days since 30/12/1899
        // An empty t attribute marks a numeric cell, so the date is stored as a serial number
        // rather than as text.
        EXPECT_EQ(fecha.tipo.toStdString(), "");
        EXPECT_EQ(fecha.formato.toStdString(), "(fecha corta)");
        EXPECT_GE(fecha.ancho, 11);  // "05/01/2021" and one to spare
        // The raw values carry no trailing zeros; the two decimals come from the #,##0.00 format.
        for (const char* numero : {"10", "2.5", "25"}) {
            const Celda c = celda(mov, numero);
            EXPECT_EQ(c.tipo.toStdString(), "") << numero;
            EXPECT_EQ(c.formato.toStdString(), "#,##0.00") << numero;
            EXPECT_GE(c.ancho, 6) << numero;  // "10.00"
        }
        const std::vector<Celda> total = FilaCon(filas, QStringLiteral("Total general"));
        EXPECT_EQ(celda(total, "16").formato.toStdString(), "#,##0.00");
        EXPECT_EQ(celda(total, "88.75").formato.toStdString(), "#,##0.00");
        // The print date in the page header is a date too.
        const std::vector<Celda> encabezado = FilaCon(filas, QStringLiteral("D'Agostino S.A."));
        ASSERT_EQ(encabezado.size(), 2u);
        // A tolerance of one day lets the check pass when the run crosses midnight.
        EXPECT_NEAR(encabezado[1].valor.toInt(), QDate(1899, 12, 30).daysTo(QDate::currentDate()), 1);
        EXPECT_EQ(encabezado[1].formato.toStdString(), "(fecha corta)");
        // The page header's label arrives in the sheet with its accent intact.
        EXPECT_FALSE(FilaCon(filas, QStringLiteral("Página")).empty());
    }
}

// Checks that report masks become spreadsheet format codes: a run of leading #s collapses to one,
// a currency prefix is dropped, "nn" minutes become "mm", hyphens are escaped and upper-case date
// codes are lowered.
TEST(FormatosPlanilla, MasksOfThePageInTheSpreadsheet) {
    const std::pair<const char*, const char*> numeros[] = {
        {"#,##0.00", "#,##0.00"}, {"###,##0.00", "#,##0.00"}, {"0", "0"},     {"0.00##", "0.00##"},
        {"#,##0", "#,##0"},       {"$ #,##0.00", "#,##0.00"}, {"000", "000"}, {"#.##", "#.##"},
        {"0,000.0", "0,000.0"},   {"#,##0.", "#,##0."}};
    for (const auto& [mascara, planilla] : numeros)
        EXPECT_EQ(rep::FormatoNumeroPlanilla(QLatin1String(mascara)), QLatin1String(planilla)) << mascara;
    const std::pair<const char*, const char*> fechas[] = {{"dd/mm/yyyy", "dd/mm/yyyy"},
                                                          {"d/m/yy", "d/m/yy"},
                                                          {"yyyy-mm-dd", "yyyy\\-mm\\-dd"},
                                                          {"dd/mm/yyyy hh:nn", "dd/mm/yyyy hh:mm"},
                                                          {"DD/MM/YYYY", "dd/mm/yyyy"}};
    for (const auto& [mascara, planilla] : fechas)
        EXPECT_EQ(rep::FormatoFechaPlanilla(QLatin1String(mascara)), QLatin1String(planilla)) << mascara;
}

// A printer name that starts with "PDF:" sends the printed pages to the file named after the
// prefix.
TEST_F(ReportDriver, PrinterDestinationPrintsOnANamedPdfPrinter) {
    QString pdf = temp(QStringLiteral("impreso.pdf"));
    reporte_.Destino = reporte_.DestinoImpresora;
    reporte_.NombreImpresora = QStringLiteral("PDF:") + pdf;
    imprimir(1);
    totalesDelFixture(kvtest::PdfText(pdf));
}

namespace {
// For its scope the files of the process can't grow beyond a size: writes
// fail as on a full disk.
class DiscoLleno {
public:
    // Lowers only the soft file-size limit and keeps the hard limit, so the destructor can raise
    // it back.
    explicit DiscoLleno(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &antes_);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // test process.
        senal_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit r{bytes, antes_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &r);
    }
    // Restores the limit first and then the earlier signal handler, so later writes in the same
    // test succeed.
    ~DiscoLleno() {
        setrlimit(RLIMIT_FSIZE, &antes_);
        std::signal(SIGXFSZ, senal_);
    }

private:
    rlimit antes_{};
    void (*senal_)(int) = nullptr;
};
}  // namespace

// A write that fails is reported and never taken for a printed report; the
// file in place is replaced only by a complete one.
TEST_F(ReportDriver, FailedWriteIsAFailureAndKeepsTheOldFile) {
    // The same failure is checked for both ways of producing a PDF: the PDF printer and the file
    // export.
    for (bool impresora : {true, false}) {
        SCOPED_TRACE(impresora ? "printer to PDF" : "export to PDF");
        const QString pdf = temp(QStringLiteral("salida.pdf"));
        if (impresora) {
            reporte_.Destino = reporte_.DestinoImpresora;
            reporte_.NombreImpresora = QStringLiteral("PDF:") + pdf;
        } else {
            aArchivo(pdf, 31);
        }
        // Yesterday's report, a PDF of the program's (the only kind it replaces).
        imprimir(0);
        const QByteArray ayer = kvtest::ReadFile(pdf);
        ASSERT_TRUE(ayer.startsWith("%PDF-"));
        // The listing includes hidden files, so a leftover temporary file would change it.
        const QStringList antes = QDir(carpeta_->tempDir()).entryList(QDir::Files | QDir::Hidden);
        {
            // 2048 bytes is below the size of the whole PDF, so the write fails partway.
            DiscoLleno lleno(2048);
            try {
                imprimir(1);
                // Reached only if the print returned normally, which the test treats as the
                // failure reported as success.
                ADD_FAILURE() << "a failed write was reported as printed";
            } catch (const VbError& e) {
                EXPECT_TRUE(e.description().contains(QStringLiteral("No se pudo escribir el archivo")))
                    << e.description().toStdString();
            }
        }
        // The earlier PDF must survive byte for byte, so the output is replaced only after a
        // complete write.
        EXPECT_EQ(kvtest::ReadFile(pdf), ayer);
        EXPECT_EQ(QDir(carpeta_->tempDir()).entryList(QDir::Files | QDir::Hidden), antes);  // nothing half-written left
        // With room on the disk the same request prints whole.
        imprimir(1);
        totalesDelFixture(kvtest::PdfText(pdf));
    }
    // A folder that can't be written: the printer fails, nothing is left.
    reporte_.Destino = reporte_.DestinoImpresora;
    // A folder that does not exist under the temp directory, so the file cannot be created at all.
    reporte_.NombreImpresora = QStringLiteral("PDF:") + temp(QStringLiteral("no/existe/x.pdf"));
    EXPECT_THROW(imprimir(1), VbError);
}

// The window handler captures the preview instead of showing it, so the test can drive the widget
// itself.
TEST_F(ReportDriver, PreviewOpensWithPagesZoomAndNavigation) {
    QWidget* mostrada = nullptr;
    ui::testing::SetWindowHandler([&](QWidget& w) { mostrada = &w; });
    reporte_.Destino = reporte_.DestinoPantalla;
    reporte_.Formulas({}, 0);
    reporte_.Imprimir(QStringLiteral("Out_Quevandil"), {}, kSeleccion, QString(), kParametros,
                      QStringLiteral("Resumido = 0"), kEmpresa);
    auto* vista = dynamic_cast<rep::VistaPrevia*>(mostrada);
    ASSERT_NE(vista, nullptr);
    vista->show();
    // The fixture's data fills a single page.
    EXPECT_EQ(vista->paginas(), 1);
    QTest::keyClick(vista, Qt::Key_Plus);
    EXPECT_GT(vista->zoom(), 1.0);
    QTest::keyClick(vista, Qt::Key_PageDown);
    // actual() counts from 1, and PageDown on the last page stays there.
    EXPECT_EQ(vista->actual(), 1);  // one page only
    vista->close();

    // A modal preview runs as a dialog.
    int dialogos = 0;
    // Counts only the dialogs that are previews, and returns 1 as the dialog's result so the call
    // goes on.
    ui::testing::SetDialogHandler([&](QDialog& d) {
        dialogos += dynamic_cast<rep::VistaPrevia*>(&d) != nullptr;
        return 1;
    });
    // With this setting the next print opens the preview as a modal dialog instead of a window.
    reporte_.AjustePrevio(true);
    reporte_.Imprimir(QStringLiteral("Out_Quevandil"), {}, kSeleccion);
    EXPECT_EQ(dialogos, 1);
}

// Builds a three-page preview straight from the band interface, without a report, and drives it
// through whichever widget holds the focus.
TEST(VistaPrevia, OpensWithThePageInFocusAndPageKeysTurnPages) {
    rep::VistaPrevia vista;
    vista.inicio(rep::InfoReporte{});
    for (int n = 1; n <= 3; ++n) {
        rep::Pagina p;
        p.numero = n;
        vista.pagina(p);
    }
    vista.fin();
    vista.show();
    // The window must be active before focusWidget() returns the widget that receives the keys.
    QApplication::setActiveWindow(&vista);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&vista));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    const double zoom = vista.zoom();
    // Keys as the operator presses them, on the widget that has the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    EXPECT_EQ(vista.actual(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    // The second press stops at page 3, the last one, so the position stays there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    EXPECT_EQ(vista.actual(), 3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
    EXPECT_EQ(vista.actual(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(vista.actual(), 1);
    EXPECT_EQ(vista.zoom(), zoom);  // the page keys never touched the zoom
}

// Zoom moves in 25% steps from 100%, both up and down, and the combo box follows every key.
TEST(VistaPrevia, TheZoomBoxShowsTheZoomThatPlusAndMinusChoose) {
    rep::VistaPrevia vista;
    vista.inicio(rep::InfoReporte{});
    vista.pagina(rep::Pagina{});
    vista.fin();
    vista.show();
    QApplication::setActiveWindow(&vista);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&vista));
    auto* caja = vista.findChild<QComboBox*>();
    ASSERT_NE(caja, nullptr);
    EXPECT_EQ(caja->currentText(), QStringLiteral("100%"));
    const struct {
        Qt::Key tecla;
        const char* caja;
    } pasos[] = {{Qt::Key_Plus, "125%"},  {Qt::Key_Plus, "150%"}, {Qt::Key_Minus, "125%"},
                 {Qt::Key_Minus, "100%"}, {Qt::Key_Minus, "75%"}, {Qt::Key_Plus, "100%"}};
    for (const auto& p : pasos) {
        QTest::keyClick(QApplication::focusWidget(), p.tecla);
        EXPECT_EQ(caja->currentText().toStdString(), p.caja);
        // Each combo item stores its zoom as data, and that data must equal the zoom the view is
        // using.
        EXPECT_DOUBLE_EQ(vista.zoom(), caja->currentData().toDouble());
    }
}

// Every failure below must reach the caller as a VbError whose description names the cause, and
// none may leave a file behind.
TEST_F(ReportDriver, ErrorsReachTheCaller) {
    reporte_.Destino = reporte_.DestinoArchivo;
    reporte_.AsignarPropiedad(QStringLiteral("PrintFileName"), temp(QStringLiteral("x.pdf")));
    reporte_.AsignarPropiedad(QStringLiteral("PrintFileType"), 31);
    auto falla = [&](const QString& rpt, const QString& sel, const char* texto) {
        try {
            reporte_.Imprimir(rpt, {}, sel);
            ADD_FAILURE() << "sin error";
        } catch (const VbError& e) {
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(texto))) << e.description().toStdString();
        }
    };
    // A report name that resolves to no file.
    falla(QStringLiteral("NoExiste"), QString(), "No se encontró el reporte: NoExiste");
    // A field from a table that the report's data does not use.
    falla(QStringLiteral("Out_Quevandil"), QStringLiteral("{V_MV_CPTE.TC} = 'FC'"),
          "{V_MV_CPTE.TC} no pertenece a los datos");
    // A selection cut off after the operator is reported as an error in the selection formula.
    falla(QStringLiteral("Out_Quevandil"), QStringLiteral("{V_MV_STOCK.TC} = "), "la fórmula de selección");
    // Failures raised before any output is written leave no PDF behind.
    EXPECT_FALSE(QFile::exists(temp(QStringLiteral("x.pdf"))));
    // A folder that does not exist; here the export, not the printer, must report the write error.
    reporte_.AsignarPropiedad(QStringLiteral("PrintFileName"), temp(QStringLiteral("no/existe/x.pdf")));
    falla(QStringLiteral("Out_Quevandil"), QString(), "No se pudo escribir el archivo");
    // Unknown formula names are ignored.
    reporte_.AsignarPropiedad(QStringLiteral("PrintFileName"), temp(QStringLiteral("y.pdf")));
    // A formula name the report does not define is skipped, and the print still goes ahead.
    reporte_.Imprimir(QStringLiteral("Out_Quevandil"), {}, QString(), QString(), QStringLiteral("NoExiste = 'x'"));
    EXPECT_TRUE(QFile::exists(temp(QStringLiteral("y.pdf"))));
    // A missing report file to export: the notice, and nothing written.
    ExportarReporte(temp(QStringLiteral("falta.RPT")), temp(QStringLiteral("falta.pdf")), 31);
    // A missing saved report is shown to the operator as a message box instead of being thrown,
    // and it is the only message shown in this test.
    ASSERT_EQ(ui::testing::Shown().size(), 1u);
    EXPECT_EQ(ui::testing::Shown()[0].prompt,
              QStringLiteral("No se encontró el Reporte: \r\n") + temp(QStringLiteral("falta.RPT")));
    EXPECT_EQ(ui::testing::Shown()[0].title, QStringLiteral("Aviso al Operador!!!"));
    EXPECT_FALSE(QFile::exists(temp(QStringLiteral("falta.pdf"))));
}

namespace {
// A small A5 page (180 mm under the page header) that a few tall bands fill:
// P001 runs onto page 2, P003 onto page 3, and the report footer does not fit
// there, so P003's footer goes with it to page 4.
const char* kPaginas = R"rpt([Reporte]
Titulo = Páginas
Papel = A5
Margenes = 10 10 10 10
[Datos]
Origen = V_MV_STOCK
Unir = V_MA_ARTICULOS ON {V_MA_ARTICULOS.IDARTICULO} = {V_MV_STOCK.IDARTICULO}
Orden = {V_MV_STOCK.FECHA}
[Grupo 1]
Campo = {V_MA_ARTICULOS.CUENTAPROVEEDOR}
[EncabezadoPagina]
Alto = 10
Texto 0 0 100 5 | Cabecera
[EncabezadoGrupo 1]
Alto = 12
RepetirEnCadaPagina = Si
Campo 0 0 120 5 | 'Grupo ' & UpperCase(Trim({V_MA_ARTICULOS.CUENTAPROVEEDOR})) & If InRepeatedGroupHeader Then ' (sigue)' Else ''
Texto 0 6 120 5 | Solo al comenzar | suprimir="InRepeatedGroupHeader()"
[Detalle]
Alto = 45
Campo 0 0 60 5 | {V_MV_STOCK.IDCOMPROBANTE}
[PieGrupo 1]
Alto = 10
Texto 0 0 60 5 | Fin del grupo
[PieReporte]
Alto = 120
MantenerConAnterior = Si
Texto 0 0 60 5 | Total general
)rpt";

// Splits text into lines, collapses the whitespace inside each one and drops the blank ones, so
// PDF text extraction can be compared line by line.
QStringList Lineas(const QString& texto) {
    QStringList l;
    for (const QString& x : texto.split(u'\n'))
        if (!x.simplified().isEmpty()) l << x.simplified();
    return l;
}
}  // namespace

// Checks the page breaks worked out in the definition's comment: page 1 holds 12 + 3×45 = 147 of
// 180 mm, and a fourth detail would reach 192. On page 3, the repeated header, detail and footer
// use 67 mm and the 120 mm report footer would reach 187, so the P003 footer moves to page 4 with
// it.
TEST_F(ReportDriver, ContinuationPagesRepeatGroupHeadersAndTheTotalKeepsCompany) {
    kvtest::WriteFile(carpeta_->path() + QStringLiteral("Paginas.rpt"), kPaginas);
    // The A2 row belongs to group P001 even though its code is stored as "p001 ", and the header
    // shows it trimmed and upper-cased.
    const QStringList esperadas[] = {
        {"Cabecera", "Grupo P001", "Solo al comenzar", "000100000001A", "000100000002A", "000100000003A"},
        {"Cabecera", "Grupo P001 (sigue)", "000100000005A", "Fin del grupo", "Grupo P002", "Solo al comenzar",
         "000100000004A", "Fin del grupo", "Grupo P003", "Solo al comenzar"},
        {"Cabecera", "Grupo P003 (sigue)", "000100000006A"},
        {"Cabecera", "Grupo P003 (sigue)", "Fin del grupo", "Total general"},
    };
    // Each path must produce exactly four pages with the same lines in the same order.
    auto revisar = [&](const QString& pdf, const char* como) {
        ASSERT_EQ(kvtest::PdfPages(pdf), 4) << como;
        for (int n = 1; n <= 4; ++n) {
            EXPECT_EQ(Lineas(kvtest::PdfPageText(pdf, n)).join(u'|').toStdString(),
                      esperadas[n - 1].join(u'|').toStdString())
                << como << ", page " << n;
        }
    };
    // Straight to PDF.
    aArchivo(temp(QStringLiteral("directo.pdf")), 31);
    reporte_.Imprimir(QStringLiteral("Paginas"), {}, QString());
    revisar(temp(QStringLiteral("directo.pdf")), "PDF");
    // Through a saved report exported later.
    aArchivo(temp(QStringLiteral("guardado.rpt")), 7);
    reporte_.Imprimir(QStringLiteral("Paginas"), {}, QString());
    // The same layout must come back from a saved report with no database involved.
    ExportarReporte(temp(QStringLiteral("guardado.rpt")), temp(QStringLiteral("guardado.pdf")), 31);
    revisar(temp(QStringLiteral("guardado.pdf")), "saved report");
    // From the preview, to PDF; to HTML without the repeated headers.
    QWidget* mostrada = nullptr;
    // The preview is captured rather than shown, so its pages can be exported from here.
    ui::testing::SetWindowHandler([&](QWidget& w) { mostrada = &w; });
    reporte_.Destino = reporte_.DestinoPantalla;
    reporte_.Imprimir(QStringLiteral("Paginas"), {}, QString());
    auto* vista = dynamic_cast<rep::VistaPrevia*>(mostrada);
    ASSERT_NE(vista, nullptr);
    EXPECT_EQ(vista->paginas(), 4);
    // Exports from the bands the preview already holds, without running the report again.
    rep::ExportarBandas(vista->fuente(), temp(QStringLiteral("vista.pdf")), rep::kFormatoPdf);
    revisar(temp(QStringLiteral("vista.pdf")), "preview");
    rep::ExportarBandas(vista->fuente(), temp(QStringLiteral("vista.htm")), rep::kFormatoHtml);
    const QString html = kvtest::ReadText(temp(QStringLiteral("vista.htm")));
    EXPECT_TRUE(html.contains(QStringLiteral("Grupo P003")));
    // The HTML output is not split into pages, so the continuation headers never appear there.
    EXPECT_FALSE(html.contains(QStringLiteral("(sigue)")));
    // The captured preview is deleted here, since nothing else in the test owns it.
    delete vista;
}

// Saved reports of earlier versions: 1 (bands only) and 2 (with the masks of
// numbers and dates, without groups or bands kept together).
TEST_F(ReportDriver, SavedReportsOfEarlierVersionsStillRead) {
    // Hand-writes a saved file in each earlier layout: a text line with the version, followed by a
    // binary stream.
    for (int version : {1, 2}) {
        const QString rpt = temp(QStringLiteral("v%1.rpt").arg(version));
        {
            QFile f(rpt);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The first line carries the version number, which decides how the rest of the file is
            // read.
            f.write("KVREPORTE-GUARDADO " + QByteArray::number(version) + "\n");
            QDataStream s(&f);
            s.setVersion(QDataStream::Qt_6_0);
            // Writes one band with at most one text item; version 2 adds one string to each item.
            auto banda = [&](qint32 tipo, double alto, const QString& texto) {
                s << tipo << qint32(0) << alto << false << quint32(texto.isEmpty() ? 0 : 1);
                if (texto.isEmpty()) return;
                // The version is checked only after the common fields, because version 2 appends
                // its extra string at the end of the item.
                s << quint8(rep::Item::Texto) << quint8(0) << qint32(1) << QRectF(0, 0, 80, 5) << texto
                  << QStringLiteral("DejaVu Sans") << 8.0f << 0.2f << QRgb(0xff000000) << QRgb(0) << 0.0
                  << QByteArray();
                if (version >= 2) s << QString();
            };
            // Report title, page size, a flag and margins, in the order the readers of these
            // versions expect.
            s << QStringLiteral("Antiguo") << qint32(QPageSize::A4) << false << QMarginsF(10, 10, 10, 10);
            banda(qint32(rep::TipoSeccion::EncabezadoPagina), 0, QString());
            banda(qint32(rep::TipoSeccion::PiePagina), 0, QString());
            // The page header and footer are written empty before this list and date.
            s << QList<double>{0.0} << QDateTime::currentDateTime();
            // A 1 byte comes before each detail band, and the 0 byte written last ends the list.
            s << quint8(1);
            banda(qint32(rep::TipoSeccion::Detalle), 5, QStringLiteral("Un renglón guardado"));
            s << quint8(1);
            banda(qint32(rep::TipoSeccion::Detalle), 5, QStringLiteral("Y otro"));
            s << quint8(0);
        }
        // Only the known versions count as saved reports; version 9 is rejected below.
        ASSERT_TRUE(rep::EsReporteGuardado(rpt)) << version;
        const QString pdf = temp(QStringLiteral("v%1.pdf").arg(version));
        try {
            rep::ExportarBandas([&](rep::SalidaBandas& s) { rep::LeerReporteGuardado(rpt, s); }, pdf, rep::kFormatoPdf);
        } catch (const VbError& e) { FAIL() << version << ": " << e.description().toStdString(); }
        const QString texto = kvtest::PdfText(pdf);
        EXPECT_TRUE(texto.contains(QStringLiteral("Un renglón guardado"))) << version;
        EXPECT_TRUE(texto.contains(QStringLiteral("Y otro"))) << version;
    }
    // A version still unknown is no saved report.
    const QString futuro = temp(QStringLiteral("v9.rpt"));
    // A correct first line is not enough when its version is unknown.
    kvtest::WriteFile(futuro, "KVREPORTE-GUARDADO 9\n");
    EXPECT_FALSE(rep::EsReporteGuardado(futuro));
}

// Memory that runs out midway in a run (the engine's, a saved report read
// back, an export) is the family's error, "Memoria insuficiente", that the
// callers which take only the family's errors (the preview's export) tell;
// the export's earlier file stays as it was, with nothing beside it.
TEST_F(ReportDriver, MemoryThatRunsOutInARunIsTheUsualError) {
    // Throws on the first band it receives, so any run that emits a band runs out of memory there.
    struct SinMemoria : rep::SalidaBandas {
        void inicio(const rep::InfoReporte&) override {}
        void banda(const rep::Banda&) override { throw std::bad_alloc(); }
        void fin() override {}
    } sinMemoria;
    // Emits one band and then throws, which simulates running out of memory in the middle of
    // writing the export.
    const auto cortada = [](rep::SalidaBandas& s) {
        s.inicio(rep::InfoReporte());
        rep::Banda b;
        b.alto = 6;
        s.banda(b);
        throw std::bad_alloc();
    };
    const QString rpt = temp(QStringLiteral("guardado.rpt")), pdf = temp(QStringLiteral("informe.pdf"));
    // A saved report to read back in the second case.
    rep::ExportarBandas(kvtest::ReporteDePrueba(QStringLiteral("Guardado")), rpt, rep::kFormatoReporte);
    // The earlier PDF that the failing export must leave unchanged.
    rep::ExportarBandas(kvtest::ReporteDePrueba(QStringLiteral("Primero")), pdf, rep::kFormatoPdf);
    const QByteArray antes = kvtest::ReadFile(pdf);
    // The listing includes hidden files, so any leftover temporary file would show up.
    const QStringList enLaCarpeta = QDir(temp(QString())).entryList(QDir::Files | QDir::Hidden);
    const std::pair<const char*, std::function<void()>> casos[] = {
        {"engine",
         [&] {
             rep::GenerarReporte(
                 *rep::AnalizarDefinicion(QStringLiteral("[Datos]\nConsulta = SELECT 1 AS N\n"
                                                         "[Detalle]\nAlto = 5\nCampo 0 0 30 5 | {Q.N}\n"),
                                          QStringLiteral("prueba.rpt")),
                 rep::Pedido(), sinMemoria);
         }},
        {"saved report", [&] { rep::LeerReporteGuardado(rpt, sinMemoria); }},
        {"export", [&] { rep::ExportarBandas(cortada, pdf, rep::kFormatoPdf); }},
    };
    for (const auto& [nombre, correr] : casos) {
        SCOPED_TRACE(nombre);
        try {
            correr();
            ADD_FAILURE() << "sin error";
        } catch (const VbError& e) {
            // Each of the three cases must become the same VbError with number 7, whichever stage
            // ran out.
            EXPECT_EQ(e.number(), 7);
            EXPECT_EQ(e.description(), QStringLiteral("Memoria insuficiente"));
        }
    }
    // The export replaces the file only when it finishes, so the first PDF is still in place.
    EXPECT_EQ(kvtest::ReadFile(pdf), antes);
    EXPECT_EQ(QDir(temp(QString())).entryList(QDir::Files | QDir::Hidden), enLaCarpeta);
}

// A field that can grow is as tall as its wrapped text, and its band with it;
// a short value keeps the height written, as does a field that can't grow.
TEST_F(ReportDriver, FieldsThatGrowHoldTheirWholeText) {
    // Keeps only the detail bands, with their final heights and item rectangles.
    struct Bandas : rep::SalidaBandas {
        std::vector<rep::Banda> detalle;
        void inicio(const rep::InfoReporte&) override {}
        void banda(const rep::Banda& b) override {
            if (b.tipo == rep::TipoSeccion::Detalle) detalle.push_back(b);
        }
        void fin() override {}
    } salida;
    // Row 1 has a long text and row 2 the short "Caja"; each row shows the same text twice, in a
    // field that grows and in one that does not.
    rep::GenerarReporte(
        *rep::AnalizarDefinicion(
            QStringLiteral("[Datos]\nConsulta = SELECT 1 AS N, 'Cheques propios del Banco de la Nación Argentina, "
                           "sucursal Plaza de Mayo, vencimiento 30/04/2026' AS T UNION ALL SELECT 2, 'Caja'\n"
                           "Orden = {Q.N}\n[Detalle]\nAlto = 5\nCampo 0 0 30 5 | {Q.T} | multilinea crece tam=7\n"
                           "Campo 30 0 30 5 | {Q.T} | multilinea tam=7\n"),
            QStringLiteral("prueba.rpt")),
        rep::Pedido(), salida);
    ASSERT_EQ(salida.detalle.size(), 2u);
    const rep::Banda& larga = salida.detalle[0];
    // A 30 mm wide field cannot hold the long text in one 5 mm line, so the band grows past the
    // height written for it.
    EXPECT_GT(larga.alto, 10);
    // The growing field stretches to the bottom of its band.
    EXPECT_DOUBLE_EQ(larga.items[0].r.bottom(), larga.alto);
    // The field without "crece" keeps its 5 mm even though it also wraps.
    EXPECT_DOUBLE_EQ(larga.items[1].r.height(), 5);
    // Short text fits in one line, so the band keeps the 5 mm written in the definition.
    EXPECT_DOUBLE_EQ(salida.detalle[1].alto, 5);
    EXPECT_DOUBLE_EQ(salida.detalle[1].items[0].r.height(), 5);
}

// Descriptions of a table joined by its unique key on a group field are read
// once per group; a table whose key repeats stays joined row by row (each
// movement counted once per matching row, in the summary as in the detail).
TEST_F(ReportDriver, SummaryReadsDescriptionsAfterGroupingOnlyOverUniqueKeys) {
    // The collation matches 'A1' and 'a1' as the same key, so every A1 movement joins two note
    // rows.
    objConexion().Ejecutar(
        QStringLiteral("CREATE TABLE T_NOTAS (IDARTICULO VARCHAR(25) COLLATE KV, NOTA VARCHAR(20) COLLATE KV);"
                       "INSERT INTO T_NOTAS VALUES ('A1', 'z'), ('a1', 'y'), ('B1', 'x')"));
    // Builds the definition in place; the footer's second field shows the joined table's column,
    // either the article description or the note.
    auto correr = [&](const QString& unir, int resumido, rep::Diagnostico* diag) {
        PiesDeGrupo salida;
        rep::Pedido p;
        p.formulas = {QStringLiteral("Resumido = %1").arg(resumido)};
        // The definition's Resumido defaults to 0, and the request overrides it; at 1 the detail
        // band is suppressed.
        const QString def = QStringLiteral(
            "[Datos]\nOrigen = V_MV_STOCK\n%1\n[Formulas]\nResumido = 0\n[Grupo 1]\nCampo = {V_MV_STOCK.IDARTICULO}\n"
            "[Detalle]\nAlto = 4\nSuprimir = {@Resumido} = 1\nCampo 0 0 20 4 | {V_MV_STOCK.TC}\n"
            "[PieGrupo 1]\nAlto = 5\nCampo 0 0 20 5 | {V_MV_STOCK.IDARTICULO}\nCampo 20 0 40 5 | {%2}\n"
            "Suma 60 0 20 5 | {V_MV_STOCK.CANTIDAD} | formato=0.00\nCuenta 80 0 20 5 | {V_MV_STOCK.TC}\n");
        const bool notas = unir.contains(QStringLiteral("T_NOTAS"));
        rep::GenerarReporte(
            *rep::AnalizarDefinicion(
                def.arg(unir, notas ? QStringLiteral("T_NOTAS.NOTA") : QStringLiteral("V_MA_ARTICULOS.DESCRIPCION")),
                QStringLiteral("prueba.rpt")),
            p, salida, diag);
        return salida.pies;
    };
    rep::Diagnostico unica, repetida, detalle;
    const QString articulos =
        QStringLiteral("UnirIzquierda = V_MA_ARTICULOS ON {V_MA_ARTICULOS.IDARTICULO} = {V_MV_STOCK.IDARTICULO}");
    const QString notas = QStringLiteral("UnirIzquierda = T_NOTAS ON {T_NOTAS.IDARTICULO} = {V_MV_STOCK.IDARTICULO}");
    // Articles are joined on their own key, so the description is read once per group after
    // grouping instead of through MIN().
    QStringList a = correr(articulos, 1, &unica);
    EXPECT_TRUE(unica.agrupadoEnSql);
    // MIN() on the description would mean it was still joined row by row inside the grouped query.
    EXPECT_FALSE(unica.sql.contains(QStringLiteral("MIN([V_MA_ARTICULOS].[DESCRIPCION])"))) << unica.sql.toStdString();
    // With no selection, every article gets a footer: A1, A2, B1 and C1.
    EXPECT_EQ(a, correr(articulos, 0, &detalle));
    ASSERT_EQ(a.size(), 4);
    // A1 over every date: 10 − 4 + 100 = 106 units in 3 movements.
    EXPECT_EQ(a[0], QStringLiteral("A1|Tornillo|106.00|3"));
    QStringList b = correr(notas, 1, &repetida);
    EXPECT_TRUE(repetida.agrupadoEnSql);
    // The repeating key keeps the table joined, so the note is collapsed inside the grouped query
    // with MIN().
    EXPECT_TRUE(repetida.sql.contains(QStringLiteral("MIN([T_NOTAS].[NOTA])"))) << repetida.sql.toStdString();
    const QStringList d = correr(notas, 0, &detalle);
    ASSERT_EQ(d.size(), b.size());
    // Only the last two fields, the sum and the count, are compared between the summary and the
    // detail.
    for (qsizetype i = 0; i < b.size(); ++i)
        EXPECT_EQ(b[i].section(QLatin1Char('|'), -2), d[i].section(QLatin1Char('|'), -2));
    ASSERT_EQ(b.size(), 4);
    // Each A1 movement is counted twice: 106×2 = 212 units and 3×2 = 6 rows; MIN picks 'y' over
    // 'z'.
    EXPECT_EQ(b[0], QStringLiteral("A1|y|212.00|6"));
}
