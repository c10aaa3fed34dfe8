// The pieces of the automatic mailing: the recipients of an account, the
// sending folders and file names, the export with its retry dialog, the
// special mail with its style sheet, and a long unattended mailing.
#include "entorno_envio.h"

#include "limite_archivos.h"
#include "outside/vb/paginacodigos.h"
#include "report_window/exportar.h"
#include "startup/errores.h"

#include <QLineEdit>
#include <QTextBrowser>

using namespace kv;
using namespace kvtest;

namespace {

// ---------------------------------------------------------------- recipients

struct CasoDirecciones {
    // One row of the recipients table: the voucher type and account passed to
    // ObtieneMailsContactos, and the exact ';'-joined string it must return, so order, separators
    // and blanks all count.
    const char* tc;
    const char* cuenta;
    const char* esperado;
};

class Direcciones : public EnvioTest, public ::testing::WithParamInterface<CasoDirecciones> {
protected:
    void SetUp() override {
        EnvioTest::SetUp();
        // T1 covers each flag mix: 'Vacio' and 'Nulo' have every flag set but no address, so they
        // must be skipped; 'Sin marcas' has NULL MAILOT and MAILOC, so it counts for FC, CB and
        // OPG but not for OT or OC. T2's only contact lacks mailPGCB, so T2 has no qualifying
        // contact.
        Sql("INSERT INTO ma_contactos (cuentarel, nombre_y_apellido, email, mailPGCB, MAILOT, MAILOC) VALUES "
            "('T1', 'Uno', 'uno@t1.example', 1, 1, 0), ('T1', 'Dos', 'dos@t1.example', 1, 0, 1), "
            "('T1', 'Tres', 'tres@t1.example', 0, 1, 1), ('T1', 'Vacio', '', 1, 1, 1), "
            "('T1', 'Nulo', NULL, 1, 1, 1), ('T1', 'Sin marcas', 'cuatro@t1.example', 1, NULL, NULL), "
            "('T2', 'Sin envios', 'nada@t2.example', 0, 1, 1), "
            "('D''Ángel', 'Apóstrofo', 'dangel@x.example', 1, 0, 0)");
        Sql("INSERT INTO ma_cuentasadic (Codigo, mail) VALUES ('T1', 'cuenta@t1.example'), "
            "('T2', ' pagos@t2.example;caja@t2.example; '), ('T3', 'solo@t3.example'), ('T4', '  ')");
    }
};

}  // namespace

TEST_P(Direcciones, FollowTheContactsFlagsThenTheAccount) {
    const CasoDirecciones& c = GetParam();
    // The whole returned string is compared, so a change in contact order or in the trimming of
    // the account mail fails here.
    EXPECT_EQ(ObtieneMailsContactos(QString::fromUtf8(c.tc), QString::fromUtf8(c.cuenta)),
              QString::fromUtf8(c.esperado));
}

INSTANTIATE_TEST_SUITE_P(Reglas, Direcciones,
                         ::testing::Values(
                             // Any other type: every contact with mailPGCB and an address, in order.
                             CasoDirecciones{"FC", "T1", "uno@t1.example;dos@t1.example;cuatro@t1.example"},
                             // Receipts and payment orders (any case): mailPGCB.
                             CasoDirecciones{"cb", "T1", "uno@t1.example;dos@t1.example;cuatro@t1.example"},
                             CasoDirecciones{"OPG", "T1", "uno@t1.example;dos@t1.example;cuatro@t1.example"},
                             // Work and purchase orders: their own flag besides mailPGCB.
                             CasoDirecciones{"OT", "T1", "uno@t1.example"},
                             CasoDirecciones{"oc", "T1", "dos@t1.example"},
                             // No qualifying contact: the account's mail, trimmed of its last ";".
                             CasoDirecciones{"OT", "T2", "pagos@t2.example;caja@t2.example"},
                             CasoDirecciones{"FC", "T2", "pagos@t2.example;caja@t2.example"},
                             CasoDirecciones{"FC", "T3", "solo@t3.example"}, CasoDirecciones{"FC", "T4", "  "},
                             CasoDirecciones{"FC", "NADIE", ""},
                             // An apostrophe in the account is a value, not SQL.
                             CasoDirecciones{"FC", "D'Ángel", "dangel@x.example"}));

// ---------------------------------------------------------------- folders and names

TEST_F(EnvioTest, EachMailingHasAFolderOfItsOwn) {
    // A fixed moment makes the folder path predictable: 13 Dec 2026 01:02:03 gives the day folder
    // "13-12-2026" and the time folder "01.02.03".
    const QDateTime momento(QDate(2026, 12, 13), QTime(1, 2, 3));
    const QString a = CrearCarpetaEnvio(momento);
    // A second call with the same moment must not reuse the first folder; it gets the "-2" suffix.
    const QString b = CrearCarpetaEnvio(momento);
    const QString base = pf.tempDir() + QStringLiteral("E-MAILS/ENVIOS/13-12-2026/");
    EXPECT_EQ(a, base + QStringLiteral("01.02.03/"));
    EXPECT_EQ(b, base + QStringLiteral("01.02.03-2/"));
    // Folders the next files can be written into.
    for (const QString& c : {a, b}) {
        // Opening a file inside each path shows that the folder was created on disk, not just
        // named.
        QFile f(c + QStringLiteral("x.txt"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << c.toStdString();
    }
}

TEST(NombreArchivoEnvio, KeepsTheAccountInsideItsFolder) {
    // Outer blanks are trimmed. Every path separator and reserved character becomes "_", and ".",
    // ".." and the empty name each become "_". Dots inside a name and non-ASCII letters stay as
    // given.
    const std::pair<const char*, const char*> casos[] = {{"C001", "C001"},
                                                         {" C001 ", "C001"},
                                                         {"../../etc/x", ".._.._etc_x"},
                                                         {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"},
                                                         {"..", "_"},
                                                         {".", "_"},
                                                         {"", "_"},
                                                         {"Ñandú S.A.", "Ñandú S.A."}};
    for (const auto& [dado, esperado] : casos)
        EXPECT_EQ(NombreArchivoEnvio(QString::fromUtf8(dado)), QString::fromUtf8(esperado)) << dado;
}

TEST(FormatoDeAdjunto, FollowsTheFormatTable) {
    struct Caso {
        const char* dado;
        const char* impreso;
        int tipo;
        bool pdf, conocido;
    };
    // An empty name and " pdf " (trimmed, any case) both mean a PDF printed from RPT. "RPT" itself
    // is known but is not a PDF. "XLS" prints as "xlsx". The unknown "DOC" keeps its own spelling,
    // with type 0 and conocido false.
    const Caso casos[] = {{"", "RPT", 7, true, true},       {" pdf ", "RPT", 7, true, true},
                          {"RPT", "RPT", 7, false, true},   {"html", "html", 22, false, true},
                          {"HTM", "HTM", 22, false, true},  {"Rtf", "Rtf", 15, false, true},
                          {"XLS", "xlsx", 25, false, true}, {"DOC", "DOC", 0, false, false}};
    for (const Caso& c : casos) {
        const FormatoAdjunto f = FormatoDeAdjunto(QString::fromUtf8(c.dado));
        EXPECT_EQ(f.extensionImpreso, QString::fromUtf8(c.impreso)) << c.dado;
        EXPECT_EQ(f.tipoImpreso, c.tipo) << c.dado;
        EXPECT_EQ(f.pdf, c.pdf) << c.dado;
        EXPECT_EQ(f.conocido, c.conocido) << c.dado;
    }
}

// ---------------------------------------------------------------- the export

namespace {
struct CasoExportar {
    const char* nombre;
    bool existe;         // the report file exists
    bool roto;           // ... and can't be exported at first
    int respuesta;       // the answer to the error box (Retry mends the file first)
    bool conDialogo;     // ExportarArchivo (else the silent twin)
    int cajas;           // boxes shown
    const char* titulo;  // title of the first box
    bool hecho;          // the PDF was written
};
class Exportar : public EnvioTest, public ::testing::WithParamInterface<CasoExportar> {};
}  // namespace

TEST_P(Exportar, AsksOnEachErrorOrPassesOver) {
    const CasoExportar& c = GetParam();
    // The report lives in the program folder and the PDF in the temp folder. A "roto" case copies
    // the contents of Roto.rpt into Prueba.rpt.
    const QString reporte = pf.path() + QStringLiteral("Prueba.rpt");
    const QString pdf = pf.tempDir() + QStringLiteral("salida.pdf");
    if (c.existe)
        Forma(QStringLiteral("Prueba.rpt"),
              c.roto ? ReadFile(pf.path() + QStringLiteral("Roto.rpt")).constData() : kFormaRecibo);
    // On Retry the handler rewrites Prueba.rpt with a good form before it answers, so the second
    // attempt finds a file it can export. In RotoReintentado one box is shown and then the PDF is
    // written.
    ui::testing::SetBoxHandler([&](const ui::ShownBox&) {
        if (c.respuesta == ui::vbRetry) Forma(QStringLiteral("Prueba.rpt"), kFormaRecibo);
        return c.respuesta;
    });
    // Both calls get the same arguments, so any difference in boxes or output comes only from the
    // path chosen.
    if (c.conDialogo) ExportarArchivo(reporte, pdf, 31);
    else ExportarReporte(reporte, pdf, 31);
    const auto& cajas = ui::testing::Shown();
    // GemeloSilencioso shows no box even though its handler would answer Retry. It also writes no
    // PDF, so the silent path neither asks nor mends the file.
    ASSERT_EQ(int(cajas.size()), c.cajas);
    if (c.cajas) {
        EXPECT_EQ(cajas[0].title, QString::fromUtf8(c.titulo));
        // The start of the prompt depends on the case: a missing report names its full path after
        // a CRLF, while an existing one that fails gets the export error text.
        const QString inicio = c.existe
                                   ? QStringLiteral("Ha ocurrido el siguiente error al intentar exportar el Archivo ")
                                   : QStringLiteral("No se encontró el Reporte: \r\n") + reporte;
        EXPECT_TRUE(cajas[0].prompt.startsWith(inicio)) << cajas[0].prompt.toStdString();
    }
    EXPECT_EQ(QFileInfo(pdf).isFile(), c.hecho);
    if (c.hecho) { EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("Recibo"))); }
}

// The name generator gives each case its readable name instead of an index.
INSTANTIATE_TEST_SUITE_P(
    Casos, Exportar,
    ::testing::Values(CasoExportar{"Exporta", true, false, 0, true, 0, "", true},
                      CasoExportar{"SinReporte", false, false, 0, true, 1, "Aviso al Operador!!!", false},
                      CasoExportar{"RotoAbandonado", true, true, ui::vbAbort, true, 1, "ExportarArchivo", false},
                      CasoExportar{"RotoIgnorado", true, true, ui::vbIgnore, true, 1, "ExportarArchivo", false},
                      CasoExportar{"RotoReintentado", true, true, ui::vbRetry, true, 1, "ExportarArchivo", true},
                      CasoExportar{"GemeloSilencioso", true, true, ui::vbRetry, false, 0, "", false}),
    [](const ::testing::TestParamInfo<CasoExportar>& i) { return std::string(i.param.nombre); });

// Without an operator the export asks and tells nothing: a report that is
// missing or can't be exported leaves its error with the run, and no PDF.
TEST_F(EnvioTest, WithoutAnOperatorTheExportAsksNothing) {
    NadieDebePreguntar();
    // Prueba.rpt is broken and Falta.rpt is never written, so the loop meets one file of each kind
    // of failure.
    Forma(QStringLiteral("Prueba.rpt"), ReadFile(pf.path() + QStringLiteral("Roto.rpt")).constData());
    const QString pdf = pf.tempDir() + QStringLiteral("salida.pdf");
    for (const char* nombre : {"Prueba.rpt", "Falta.rpt"}) {
        // A new SinOperador for each file, so each call must leave exactly one error of its own.
        SinOperador sinOperador;
        ExportarArchivo(pf.path() + QString::fromUtf8(nombre), pdf, 31);
        EXPECT_EQ(sinOperador.errores().size(), 1u) << nombre;
        EXPECT_FALSE(QFileInfo::exists(pdf)) << nombre;
    }
    EXPECT_TRUE(ui::testing::Shown().empty());
}

// ---------------------------------------------------------------- the special mail

TEST_F(EnvioTest, SpecialMailFillsTheWindowAndWritesTheStyleSheet) {
    Sql("UPDATE ta_usuarios SET email_usuario = 'yo@kestrova.example' WHERE Nombre = 'demo'");
    // The padded code ' D ' and colour ' 16711680 ' must be trimmed before use. The ClasificacionD
    // rule expected below comes from this row.
    Sql("INSERT INTO ta_clasificaciones (Codigo, Descripcion, Color) VALUES (' D ', 'Con blancos', ' 16711680 ')");
    const QString cuerpo = pf.tempDir() + QStringLiteral("cuerpo.htm");
    // The body has CRLF line breaks. The expected Mensaje has them removed, while the attachment
    // and the browser still use the file itself.
    WriteFile(cuerpo, "<HTML><BODY>\r\n<P class=\"TableRowClasificacionA\">Saldo</P>\r\n</BODY></HTML>\r\n");
    FrmEnviar& f = frmEnviar();
    EnviarMail_Especial(QStringLiteral("C001"), cuerpo);

    EXPECT_EQ(ventanas, 1);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.EnEspera());
    EXPECT_EQ(f.Texto(QStringLiteral("De")), QStringLiteral("yo@kestrova.example"));
    // Para is filled from C001's data, not from the body or the user.
    EXPECT_EQ(f.Texto(QStringLiteral("Para")), QStringLiteral("compras@delta.example"));
    EXPECT_EQ(f.Texto(QStringLiteral("Mensaje")),
              QStringLiteral("<HTML><BODY><P class=\"TableRowClasificacionA\">Saldo</P></BODY></HTML>"));
    // The attachment field holds the body path followed by a ";".
    EXPECT_EQ(f.txtAttach->text(), cuerpo + QLatin1Char(';'));
    EXPECT_TRUE(f.WebBrowser1->isVisible());
    EXPECT_EQ(f.WebBrowser1->source(), QUrl::fromLocalFile(cuerpo));
    EXPECT_TRUE(f.WebBrowser1->toPlainText().contains(QStringLiteral("Saldo")));

    // The sheet is written into the temp folder, and gRutaEstiloCss must point at that same path.
    const QString css = pf.tempDir() + QStringLiteral("Style_CtrlDIFF.css");
    EXPECT_EQ(gRutaEstiloCss, css);
    const QByteArray bytes = ReadFile(css);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    const QStringList lineas = DeCodigos(bytes).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lineas.size(), 33 + 3 + 1);
    EXPECT_EQ(lineas[2], QStringLiteral("/* Background de página */"));
    // "á" must be stored as the single byte 0xE1 and not as UTF-8, which is why the lines are read
    // through DeCodigos.
    EXPECT_TRUE(bytes.contains("p\xE1gina"));
    EXPECT_EQ(
        lineas[21],
        QStringLiteral(".TableNormal{ background: #E6E6E6; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}"));
    const QString resto = QStringLiteral("; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}");
    // Red, green, no rule for a classification without colour, blue.
    EXPECT_EQ(lineas[22], QStringLiteral(".TableRowClasificacionA{ background: #FF0000") + resto);
    EXPECT_EQ(lineas[23], QStringLiteral(".TableRowClasificacionB{ background: #00FF00") + resto);
    EXPECT_EQ(lineas[24], QStringLiteral(".TableRowClasificacionD{ background: #0000FF") + resto);
    // A row with no background keeps the two blanks where the background would have gone.
    EXPECT_EQ(lineas[25],
              QStringLiteral(".TableRowAbierto{  font-size: 10; FONT-FAMILY: Verdana; font-color: black;}"));
    EXPECT_EQ(lineas[35], QStringLiteral(".BotonDisabled {background-color:#CCCCFF; color:#000000;}"));
}

TEST_F(EnvioTest, SpecialMailWithoutBodyShowsNothing) {
    Sql("UPDATE ta_usuarios SET email_usuario = 'yo@kestrova.example' WHERE Nombre = 'demo'");
    FrmEnviar& f = frmEnviar();
    // An account with no mail and an empty body path: no window and no sheet. Yet De is still
    // filled and MostrarAntes stays true.
    EnviarMail_Especial(QStringLiteral("NADIE"), QString());
    EXPECT_EQ(ventanas, 0);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(f.MostrarAntes);
    EXPECT_EQ(f.ArchivoWeb, QString());
    EXPECT_EQ(f.Texto(QStringLiteral("De")), QStringLiteral("yo@kestrova.example"));
    EXPECT_FALSE(QFileInfo::exists(pf.tempDir() + QStringLiteral("Style_CtrlDIFF.css")));
}

TEST_F(EnvioTest, SpecialMailToAnAccountWithoutMailLeavesParaEmpty) {
    const QString cuerpo = pf.tempDir() + QStringLiteral("cuerpo.htm");
    WriteFile(cuerpo, "<P>Hola</P>\n");
    // C003 has no mail anywhere, so Para stays empty. The body's trailing newline is dropped from
    // Mensaje.
    EnviarMail_Especial(QStringLiteral("C003"), cuerpo);
    EXPECT_EQ(frmEnviar().Texto(QStringLiteral("Para")), QString());
    EXPECT_EQ(frmEnviar().Texto(QStringLiteral("Mensaje")), QStringLiteral("<P>Hola</P>"));
}

// A disk that fills up while the style sheet is written: the call fails with
// the reason and the earlier sheet stays, nothing beside it.
TEST_F(EnvioTest, AFullDiskKeepsTheEarlierStyleSheet) {
    const QString css = pf.tempDir() + QStringLiteral("Style_CtrlDIFF.css");
    // The first call only measures the size of a complete sheet. The file is then replaced by a
    // marker so the test can see whether it survives.
    GenerarEstiloCtrlDiff(pf.tempDir());
    const qint64 largo = QFileInfo(css).size();
    WriteFile(css, "/* anterior */\r\n");
    // Under each cap, one byte short of the full sheet and half of it, the write must throw.
    // Reaching ADD_FAILURE means the sheet was written in full.
    for (qint64 limite : {largo - 1, largo / 2}) {
        SCOPED_TRACE(limite);
        try {
            LimiteArchivos limitado(limite);
            GenerarEstiloCtrlDiff(pf.tempDir());
            ADD_FAILURE() << "written";
        } catch (const VbError& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("supera el tamaño"))) << e.description().toStdString();
        }
        EXPECT_EQ(ReadFile(css), QByteArray("/* anterior */\r\n"));
        // Hidden files are listed too, so any temporary or partial sibling left by the failed
        // write is caught.
        EXPECT_EQ(QDir(pf.tempDir()).entryList({QStringLiteral("Style_CtrlDIFF*")}, QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("Style_CtrlDIFF.css")});
    }
}

// The footer page that goes with a mailing can't be written (a folder holds
// its name): the mailing sends nothing, and its row says why.
TEST_F(EnvioTest, AMailingWhoseFooterPageCouldNotBeWrittenSendsNothing) {
    Servidor();
    Regla(QStringLiteral("FC"), true);
    // A folder named PiePag.htm, holding a subfolder, takes the footer page's path, so that file
    // can't be created there.
    ASSERT_TRUE(QDir().mkpath(pf.tempDir() + QStringLiteral("PiePag.htm/ocupado")));
    NadieDebePreguntar();
    Enviar("FC", "000100000101A", "C001");
    EXPECT_EQ(smtp->mensajes().size(), 0);
    // One failure row for the mailing that never reached its recipients.
    RecordsetPtr rs = Log();
    ASSERT_EQ(rs->RecordCount(), 1);
    // Whatever rows exist, none may claim "OK", and each must name the footer page.
    for (; !rs->Eof(); rs->MoveNext()) {
        EXPECT_NE(rs->Text(QStringLiteral("Status")), QStringLiteral("OK"));
        EXPECT_TRUE(rs->Text(QStringLiteral("Status")).contains(QStringLiteral("PiePag.htm")))
            << rs->Text(QStringLiteral("Status")).toStdString();
    }
    // The same failure must also reach the program's error log.
    EXPECT_TRUE(ReadText(pf.tempDir() + QStringLiteral("KVERR.LOG")).contains(QStringLiteral("PiePag.htm")));
}

// ---------------------------------------------------------------- a long unattended mailing

namespace {
// Counts every window shown while it lives.
class VentanasMostradas : public QObject {
public:
    VentanasMostradas() { qApp->installEventFilter(this); }
    ~VentanasMostradas() override { qApp->removeEventFilter(this); }
    // The filter is installed on the application, so it sees the Show event of every top-level
    // widget. Returning false lets each event go on as usual.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) ++n;
        return false;
    }
    int n = 0;
};
}  // namespace

TEST_F(EnvioTest, HundredInvoicesAreMailedWithoutAWindow) {
    constexpr int kFacturas = 100;
    Servidor();
    Regla(QStringLiteral("FC"), true);
    Sql("DELETE FROM ma_contactos WHERE email = 'jquiroga@delta.example'");
    // A recursive query inserts 100 invoice headers. Invoice i gets the id printf('0009%08dA', i),
    // e.g. i = 42 gives "000900000042A", and the amount 100 + i, so each one differs.
    Sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, UNEGOCIO, Nombre, "
                       "condicionIVA, Importe, Importe_S_IVA, Moneda) "
                       "SELECT 'FC', printf('0009%08dA', i), 0, '2026-03-10', 'C001', '   1', 'Construcciones Delta', "
                       "'1', 100 + i, 100, '   1' FROM n")
            .arg(kFacturas));
    VentanasMostradas mostradas;
    for (int i = 1; i <= kFacturas; ++i) {
        QString cuenta = QStringLiteral("C001");
        bool porPantalla = false;
        // arg(i, 8, 10, '0') has to build the same id as printf in the insert. cuenta and
        // porPantalla are passed as non-const variables and are set again on each turn, so no call
        // sees a value left by the one before.
        VerificaeMail(cuenta, QStringLiteral("FC"), QStringLiteral("0009%1A").arg(i, 8, 10, QLatin1Char('0')),
                      porPantalla);
    }
    EXPECT_EQ(mostradas.n, 0);
    EXPECT_EQ(ventanas, 0);
    EXPECT_TRUE(ui::testing::Shown().empty());
    const auto recibidos = smtp->mensajes();
    ASSERT_EQ(recibidos.size(), kFacturas);
    QSet<QString> asuntos, pdfs;
    for (const QJsonObject& r : recibidos) {
        asuntos << Q(r[QStringLiteral("message")].toObject()[QStringLiteral("subject")]);
        pdfs << Adjuntos(r).value(0).second;
    }
    // 100 different subjects and 100 different first-attachment contents show that no mailing
    // reused another's PDF.
    EXPECT_EQ(asuntos.size(), kFacturas);
    EXPECT_EQ(pdfs.size(), kFacturas);
    RecordsetPtr rs;
    // The OK rows are counted straight from v_ma_emailmov, so a mail that arrived but was not
    // logged as OK still fails here.
    objConexion().AbrirRecordset(QStringLiteral("select count(*) AS n from v_ma_emailmov where Status = 'OK'"), rs);
    EXPECT_EQ(rs->Field(QStringLiteral("n")).toInt(), kFacturas);
    // Every mailing in a folder of its own.
    EXPECT_EQ(ArchivosEnviados().size(), 2 * kFacturas);
}
