// The grid and tree lookup windows, the report window's field lookups and
// the sibling-program launcher, driven offscreen on the demo database.
#include "entorno.h"
#include "lookup/anchos.h"
#include "lookup/lib_clscons3.h"
#include "lookup/lib_frmcons3.h"
#include "lookup/lib_frmcons3tree.h"
#include "lookup/mascaras.h"
#include "outside/db/conexion.h"
#include "outside/vb/seams.h"
#include "outside/widgets/aplicacion.h"
#include "outside/widgets/controles.h"
#include "report_window/rp_quevandil.h"
#include "startup/config.h"
#include "startup/lanzador.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTreeWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace kv;

namespace {
struct Ventanas : ConDefiniciones {
    std::unique_ptr<Lib_FrmCons3> Grilla(const QString& sql, bool checks = false) {
        auto g = std::make_unique<Lib_FrmCons3>();
        g->sql = sql;
        g->CheckBoxes = checks;
        g->show();
        QApplication::processEvents();
        return g;
    }
    static void Tecla(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(w, k, m); }
    // Types a text key by key, also letters beyond ASCII (a Latin-1 letter's
    // key is its upper-case code).
    static void Teclear(QWidget* w, const QString& texto) {
        for (QChar c : texto) {
            const auto tecla = Qt::Key(c.toUpper().unicode());
            const Qt::KeyboardModifiers m = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
            QTest::sendKeyEvent(QTest::Press, w, tecla, QString(c), m);
            QTest::sendKeyEvent(QTest::Release, w, tecla, QString(c), m);
        }
    }
};
const QString kProv = "select CODIGO, RAZON_SOCIAL from VT_PROVEEDORES order by CODIGO";
}  // namespace

TEST_F(Ventanas, GridLoadsColumnsBoxesAndRows) {
    auto g = Grilla(kProv);
    EXPECT_EQ(g->windowTitle(), "Consulta...");
    EXPECT_EQ(g->TablaConsulta(), "VT_PROVEEDORES");
    EXPECT_TRUE(g->sql.endsWith("CODIGO "));
    ASSERT_EQ(g->modelo()->rowCount(), 10);
    EXPECT_EQ(g->modelo()->Cabeceras(), (QStringList{"CODIGO", "RAZON_SOCIAL"}));
    EXPECT_EQ(g->caja(1)->property("tag").toString(), "RAZON_SOCIAL");
    EXPECT_EQ(g->caja(1)->toolTip(), "F5 realiza nueva busqueda");
    EXPECT_EQ(g->IndiceColumna("  razon_social "), 2);
    EXPECT_EQ(g->IndiceColumna("nada"), 0);
    // Column widths follow the field sizes: 15 and 60 (capped) characters.
    QFontMetrics fm(g->font());
    EXPECT_EQ(g->lista()->columnWidth(0), fm.horizontalAdvance(QString(15, 'X')));
    EXPECT_EQ(g->lista()->columnWidth(1), fm.horizontalAdvance(QString(60, 'X')));
    // A search box stands over its column.
    EXPECT_EQ(g->caja(1)->x(), g->lista()->x() + g->lista()->frameWidth() + g->lista()->columnViewportPosition(1));
}

TEST_F(Ventanas, SearchesSortAndChoose) {
    auto g = Grilla(kProv);
    // Incremental search in the second column, typed.
    g->caja(1)->lineEdit()->setFocus();
    QTest::keyClicks(g->caja(1)->lineEdit(), "hor");
    EXPECT_EQ(g->modelo()->Celda(g->FilaSeleccionada(), 0), "1008");
    // F5 on the server with an apostrophe: searches for the apostrophe.
    g->caja(1)->lineEdit()->clear();
    QTest::keyClicks(g->caja(1)->lineEdit(), "D'Ag");
    Tecla(g->caja(1)->lineEdit(), Qt::Key_F5);
    EXPECT_TRUE(ui::testing::Shown().empty());
    ASSERT_EQ(g->modelo()->rowCount(), 1);
    EXPECT_EQ(g->modelo()->Celda(0, 0), "1004");
    EXPECT_TRUE(g->sql.contains("RAZON_SOCIAL like 'D''Ag%'"));
    EXPECT_TRUE(g->sql.trimmed().endsWith("order by CODIGO"));
    // New search: back to every row; a click on a header sorts descending first.
    g->boton("CmdNueva")->click();
    EXPECT_EQ(g->modelo()->rowCount(), 10);
    QTest::mouseClick(g->lista()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(g->lista()->horizontalHeader()->sectionViewportPosition(0) + 5, 5));
    EXPECT_EQ(g->modelo()->Celda(0, 0), "1010");
    // A click on the first row, Down, and Enter accepts the row below it.
    g->CampoDevuelto = "CODIGO";
    QTableView* lista = g->lista();
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(lista->model()->index(0, 1)).center());
    Tecla(lista, Qt::Key_Down);
    Tecla(lista, Qt::Key_Return);
    EXPECT_FALSE(g->isVisible());
    EXPECT_EQ(g->ValorDevuelto.toString(), "1009");
}

// F5 searches the database as the operator types, without regard to case
// for every letter.
TEST_F(Ventanas, SearchOnTheServerFoldsCaseOfEveryLetter) {
    auto g = Grilla(kProv);
    struct Caso {
        const char* tecleado;
        const char* codigo;
    } casos[] = {{"*ñandú", "1003"}, {"eléctrica", "1005"}, {"*ÑANDÚ s.a.", "1003"}};
    for (const Caso& c : casos) {
        QLineEdit* caja = g->caja(1)->lineEdit();
        caja->setFocus();
        caja->clear();
        Teclear(caja, QString::fromUtf8(c.tecleado));
        ASSERT_EQ(caja->text(), QString::fromUtf8(c.tecleado));
        Tecla(caja, Qt::Key_F5);
        EXPECT_TRUE(ui::testing::Shown().empty()) << c.tecleado;
        ASSERT_EQ(g->modelo()->rowCount(), 1) << c.tecleado;
        EXPECT_EQ(g->modelo()->Celda(0, 0), QString::fromUtf8(c.codigo)) << c.tecleado;
        g->boton("CmdNueva")->click();
        ASSERT_EQ(g->modelo()->rowCount(), 10);
    }
}

// Keys as a person presses them: sent to the widget that has the focus.
void Pulsar(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
void Escribir(const char* texto) { QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(texto)); }
bool Activa(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    const bool activa = QTest::qWaitForWindowActive(&w, 20000);
    QApplication::processEvents();
    return activa && QApplication::focusWidget();
}

TEST_F(Ventanas, OpensOnTheSearchBoxAndItsKeysWork) {
    Lib_FrmCons3 g;
    g.sql = kProv;
    g.CampoDevuelto = "CODIGO";
    ASSERT_TRUE(Activa(g));
    // The focus is in the first search box, not on a button.
    QWidget* foco = QApplication::focusWidget();
    EXPECT_TRUE(foco == g.caja(0) || foco == g.caja(0)->lineEdit()) << foco->objectName().toStdString();
    // Typing searches in the list; F5 searches on the server.
    Escribir("1005");
    EXPECT_EQ(g.modelo()->Celda(g.FilaSeleccionada(), 0), "1005");
    Pulsar(Qt::Key_F5);
    ASSERT_EQ(g.modelo()->rowCount(), 1);
    EXPECT_TRUE(g.sql.contains("CODIGO like '1005%'")) << g.sql.toStdString();
    // Down, Up, Page Down and Page Up go to the list; a letter typed there
    // comes back to the search box.
    g.boton("CmdNueva")->click();
    ASSERT_EQ(g.modelo()->rowCount(), 10);
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp}) {
        g.caja(0)->setFocus();
        ASSERT_TRUE(g.caja(0)->hasFocus() || g.caja(0)->lineEdit()->hasFocus());
        Pulsar(k);
        EXPECT_EQ(QApplication::focusWidget(), g.lista()) << k;
        Pulsar(Qt::Key_1);
        EXPECT_TRUE(g.caja(0)->hasFocus() || g.caja(0)->lineEdit()->hasFocus()) << k;
        g.caja(0)->setEditText(QString());
    }
    // Enter in the list accepts the selected row.
    Escribir("1003");
    Pulsar(Qt::Key_Down);
    Pulsar(Qt::Key_Return);
    EXPECT_FALSE(g.isVisible());
    EXPECT_EQ(g.ValorDevuelto.toString(), "1003");
}

TEST_F(Ventanas, TreeOpensOnItsSearchBoxAndF5Works) {
    objConexion().Ejecutar(
        "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ('1','Activo'),('12','Caja'),('2','Pasivo')");
    Lib_FrmCons3Tree t;
    t.sql = "select CODIGO, DESCRIPCION from MA_CUENTAS order by CODIGO";
    ASSERT_TRUE(Activa(t));
    QWidget* foco = QApplication::focusWidget();
    EXPECT_TRUE(foco == t.caja() || foco == t.caja()->lineEdit()) << foco->objectName().toStdString();
    Escribir("Pas");
    Pulsar(Qt::Key_F5);
    EXPECT_EQ(t.arbol()->topLevelItem(0)->childCount(), 1);
    Pulsar(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), t.arbol());
}

// Whether a window manager has framed the window, asked of the X server by
// another program (xprop), so that this program has read nothing of it yet.
bool EnmarcadaEnElServidor(QWidget& w) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(w.winId()), QStringLiteral("_NET_FRAME_EXTENTS")});
    return xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains('=');
}

TEST_F(Ventanas, AWideLookupStaysInsideTheScreen) {
    // Ten wide columns: the window widens itself to the screen as it loads,
    // or when a new search brings them. Under a window manager the frame
    // comes when the window manager takes the window, some time after it is
    // shown, and a busy program reads of it later still: the second case
    // widens the window when the window manager has framed it and the
    // program has not heard of the frame yet.
    const bool conGestor = QGuiApplication::platformName() != QLatin1String("offscreen");
    QStringList columnas;
    for (int i = 0; i < 10; ++i) columnas << QStringLiteral("RAZON_SOCIAL AS R%1").arg(i);
    const QString ancha = "select CODIGO, " + columnas.join(", ") + " from VT_PROVEEDORES";
    for (const bool alBuscar : {false, true}) {
        const char* caso = alBuscar ? "widened by a search" : "widened as it loads";
        Lib_FrmCons3 g;
        g.sql = alBuscar ? kProv : ancha;
        g.show();
        if (alBuscar) {
            if (conGestor) {
                const QDeadlineTimer plazo(20000);
                bool enmarcada = false;
                while (!(enmarcada = EnmarcadaEnElServidor(g)) && !plazo.hasExpired()) QThread::msleep(20);
                ASSERT_TRUE(enmarcada) << caso << ": the window manager framed no window";
            }
            g.sql = ancha;
            g.Form_Load();
        }
        const QRect pantalla = g.screen()->availableGeometry();
        // The frame as the window system has it now (the widget's copy of
        // the margins is renewed only when the window moves or changes size).
        const auto marco = [&] { return g.windowHandle()->frameGeometry(); };
        // The test waits for the program to hear of the frame, then for the
        // size and place the window asked for, each wait bounded.
        if (conGestor) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !g.windowHandle()->frameMargins().isNull(); }, 20000))
                << caso << ": the window manager framed no window";
        }
        (void)QTest::qWaitFor([&] { return g.width() > pantalla.width() * 3 / 4 && pantalla.contains(marco()); },
                              20000);
        const QRect visto = marco();
        EXPECT_GT(g.width(), pantalla.width() * 3 / 4) << caso;
        EXPECT_TRUE(pantalla.contains(visto))
            << caso << ": " << visto.x() << "," << visto.y() << " " << visto.width() << "x" << visto.height() << " in "
            << pantalla.width() << "x" << pantalla.height();
    }
}

TEST_F(Ventanas, ASmallLookupKeepsItsButtonsApartAndItsRowsInSight) {
    auto g = Grilla(kProv);
    for (const QSize pedido : {QSize(300, 200), QSize(120, 90)}) {
        g->resize(pedido);
        QApplication::processEvents();
        QVector<QRect> botones;
        for (QPushButton* b : g->findChildren<QPushButton*>()) {
            if (!b->isVisible()) continue;
            const QRect r(b->mapTo(g.get(), QPoint(0, 0)), b->size());
            EXPECT_TRUE(g->rect().contains(r)) << b->objectName().toStdString() << " at " << pedido.width();
            for (const QRect& otro : botones)
                EXPECT_FALSE(r.intersects(otro)) << b->objectName().toStdString() << " at " << pedido.width();
            botones << r;
        }
        EXPECT_GE(botones.size(), 4);
        EXPECT_GE(g->lista()->height(), 3 * g->lista()->verticalHeader()->defaultSectionSize());
    }
}

TEST(DentroDePantalla, MovedAndMadeSmallerToFit) {
    const QRect disp(0, 0, 800, 600);
    struct Caso {
        QRect ventana;
        QSize minimo;
        QRect esperado;
    };
    const Caso casos[] = {
        {{100, 100, 400, 300}, {}, {100, 100, 400, 300}},      // inside: unchanged
        {{500, 100, 400, 300}, {}, {400, 100, 400, 300}},      // off the right edge: moved in
        {{-50, -20, 400, 300}, {}, {0, 0, 400, 300}},          // off the top left
        {{100, 100, 1152, 300}, {}, {0, 100, 800, 300}},       // too wide: as wide as the screen
        {{100, 400, 400, 709}, {}, {100, 0, 400, 600}},        // too tall
        {{100, 100, 400, 300}, {900, 0}, {0, 100, 900, 300}},  // can't be smaller: at the left
    };
    for (const Caso& c : casos) EXPECT_EQ(DentroDePantalla(c.ventana, disp, c.minimo), c.esperado) << c.ventana.x();
}

TEST_F(Ventanas, FailingQueryShowsTheErrorAndTheWindowStays) {
    auto g = Grilla("select NADA from NO_EXISTE");
    ASSERT_FALSE(ui::testing::Shown().empty());
    EXPECT_TRUE(g->isVisible());
    g->sql = kProv;
    g->Form_Load();
    EXPECT_EQ(g->modelo()->rowCount(), 10);
}

TEST_F(Ventanas, CheckMarksQuantitiesAndCancel) {
    auto g = std::make_unique<Lib_FrmCons3>();
    g->sql = "select CODIGO, RAZON_SOCIAL, 0 AS [**Cantidad**] from VT_PROVEEDORES order by CODIGO";
    g->CheckBoxes = true;
    g->UsaCantidades = true;
    g->CampoDevuelto = "CODIGO";
    g->ValoresDefault = "|1002|1005|";
    g->show();
    QApplication::processEvents();
    EXPECT_TRUE(g->modelo()->fila(1).marcada);
    EXPECT_TRUE(g->modelo()->fila(4).marcada);
    EXPECT_FALSE(g->modelo()->fila(0).marcada);
    g->lista()->setFocus();
    Tecla(g->lista(), Qt::Key_Home, Qt::ControlModifier);  // first row
    Tecla(g->lista(), Qt::Key_Insert);
    Tecla(g->lista(), Qt::Key_Insert);
    EXPECT_EQ(g->modelo()->Celda(0, 2), "2.0");
    EXPECT_TRUE(g->modelo()->fila(0).marcada);
    // "-" and "." are characters, not Delete or Insert.
    Tecla(g->lista(), Qt::Key_Minus);
    Tecla(g->lista(), Qt::Key_Period);
    Tecla(g->lista(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(g->modelo()->Celda(0, 2), "2.0");
    EXPECT_TRUE(g->modelo()->fila(0).marcada);
    Tecla(g->lista(), Qt::Key_Delete);
    Tecla(g->lista(), Qt::Key_Delete);
    EXPECT_EQ(g->modelo()->Celda(0, 2), "0.00");
    EXPECT_FALSE(g->modelo()->fila(0).marcada);
    // A letter typed in the list goes to the search box.
    Tecla(g->lista(), Qt::Key_B);
    EXPECT_EQ(g->caja(0)->currentText(), "B");
    g->boton("CmdTodos")->click();  // inverts: 8 checked
    g->boton("CmdAceptar")->click();
    ASSERT_TRUE(g->Valores);
    EXPECT_EQ(g->Valores->size(), 8);
    EXPECT_EQ(g->Valores->first().toString(), "1001");

    // Rows whose returned value is empty start checked only when there are
    // default values at all.
    for (const char* defecto : {"", "|9999|"}) {
        auto v = std::make_unique<Lib_FrmCons3>();
        v->sql = "select CODIGO, '' AS VACIO from VT_PROVEEDORES order by CODIGO";
        v->CheckBoxes = true;
        v->CampoDevuelto = "VACIO";
        v->ValoresDefault = defecto;
        v->show();
        QApplication::processEvents();
        ASSERT_EQ(v->modelo()->rowCount(), 10);
        for (int r = 0; r < 10; ++r) EXPECT_EQ(v->modelo()->fila(r).marcada, *defecto != 0) << defecto << r;
    }

    auto c = Grilla(kProv);
    c->boton("CmdCancelar")->click();
    EXPECT_EQ(c->ValorDevuelto.toString(), "");
    EXPECT_FALSE(c->Valores);
}

TEST_F(Ventanas, StockShortageReportedWithF12) {
    auto g = Grilla("select IDARTICULO, DESCRIPCION from V_MA_ARTICULOS order by IDARTICULO");
    QSqlQuery q = objConexion().Consulta("select IDARTICULO from V_MA_ARTICULOS order by IDARTICULO");
    ASSERT_TRUE(q.next());
    g->lista()->setFocus();
    Tecla(g->lista(), Qt::Key_Home, Qt::ControlModifier);
    ui::testing::QueueAnswer(ui::vbYes);
    Tecla(g->lista(), Qt::Key_F12);
    ASSERT_EQ(ui::testing::Shown().size(), 1u);
    EXPECT_EQ(ui::testing::Shown()[0].title, QString::fromUtf8("Atención!"));
    RecordsetPtr rs;
    objConexion().AbrirRecordset("select IdArticulo, Usuario from V_MV_FALTANTES", rs);
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Text("IdArticulo"), q.value(0).toString().rightJustified(25, ' '));
}

TEST_F(Ventanas, ColumnWidthsAreRememberedAndOtherLinesKept) {
    const QString ruta = anchos::RutaArchivo();
    {
        auto g = Grilla(kProv);
        g->GrabarCfg = true;
        g->lista()->setColumnWidth(0, 100);
        g->Form_Unload();
    }
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(),
              "\"VT_PROVEEDORES\",\"1500|" + QByteArray::number(Grilla(kProv)->AnchosColumnas()[1]) + "|\"\r\n");
    f.close();
    EXPECT_EQ(Grilla(kProv)->lista()->columnWidth(0), 100);
    // Lines this program can't read (another program's, or damaged): a
    // lookup that only reads leaves the file as it is...
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("\x01\x02 garbage\r\n\"X\",\"abc|\"\r\n");
    f.close();
    const QByteArray antes = kvtest::ReadFile(ruta);
    {
        auto g = Grilla(kProv);
        EXPECT_EQ(g->lista()->columnWidth(0), 100);
        g->Form_Unload();
    }
    EXPECT_EQ(kvtest::ReadFile(ruta), antes);
    // ...and one that saves its widths keeps them, byte for byte.
    {
        auto g = Grilla(kProv);
        g->GrabarCfg = true;
        g->lista()->setColumnWidth(0, 120);
        g->Form_Unload();
    }
    const QByteArray despues = kvtest::ReadFile(ruta);
    EXPECT_TRUE(despues.startsWith("\x01\x02 garbage\r\n\"X\",\"abc|\"\r\n\"VT_PROVEEDORES\",\"1800|"))
        << despues.toStdString();
}

TEST_F(Ventanas, ReportWindowFillsSupplierFromTheLookup) {
    Rp_Quevandil w;
    w.show();
    QApplication::processEvents();
    int abiertas = 0;
    ui::testing::SetDialogHandler([&](QDialog& d) {
        auto* g = qobject_cast<Lib_FrmCons3*>(&d);
        if (!g) return int(QDialog::Rejected);
        ++abiertas;
        g->show();
        QApplication::processEvents();
        QTest::keyClicks(g->caja(0)->lineEdit(), "Bulo");
        g->lista()->setFocus();
        QTest::keyClick(g->lista(), Qt::Key_Return);
        return g->result();
    });
    QLineEdit* campo = w.txtfields()[2];
    QTest::mouseClick(campo, Qt::RightButton);
    EXPECT_EQ(abiertas, 1);
    EXPECT_EQ(campo->text(), "1002");
    EXPECT_TRUE(objConsulta().CampoDevuelto.isEmpty());
    // The toolbar's lookup button on the other supplier field.
    w.txtfields()[3]->setFocus();
    QTest::mouseClick(w.txtfields()[3], Qt::LeftButton);
    w.toolbar()->pulsar("CONSULTAR");
    EXPECT_EQ(w.txtfields()[3]->text(), "1002");
}

TEST_F(Ventanas, LauncherStartsTheSiblingWithoutTheSecretOnItsCommandLine) {
    const QString salida = pf.path() + "salida.txt";
    QFile s(pf.path() + "V_MA_CLIENTES");
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" \"$KV_PASSWORD\" > \"" + salida.toUtf8() + ".tmp\"\nmv \"" +
            salida.toUtf8() + ".tmp\" \"" + salida.toUtf8() + "\"\n");
    s.close();
    s.setPermissions(s.permissions() | QFileDevice::ExeOwner);
    gUsuarioLogeado = "ana";
    auto g = Grilla(kProv);
    g->boton("CmdNuevo")->click();
    // Bounded, not a fixed moment: a busy machine may start the script late.
    for (int i = 0; i < 1500 && !QFile::exists(salida); ++i) QThread::msleep(20);
    QFile o(salida);
    ASSERT_TRUE(o.open(QIODevice::ReadOnly));
    QStringList l = QString::fromUtf8(o.readAll()).split('\n');
    EXPECT_EQ(l[0], "1");
    EXPECT_EQ(l[1],
              "; @server=SQLITE; @dbname=DEMO; @usuario=demo; @Password=; @ParametroAdicional=0; orbe@ ; "
              "@UsuarioLogeado = ana; @Caja=1;");
    EXPECT_EQ(l[2], "demo");
    EXPECT_TRUE(ui::testing::Shown().empty());

    // A parameter with a blank; a missing program: the error dialog, then the notice.
    QString prog = "SHELL:NO_EXISTE", par = "uno dos";
    int32_t pid = 0;
    ui::testing::QueueAnswer(ui::vbIgnore);
    MenuExes(prog, par, pid);
    EXPECT_EQ(par, "dos");
    ASSERT_EQ(ui::testing::Shown().size(), 2u);
    EXPECT_EQ(ui::testing::Shown()[1].prompt, "Opcion no Implementada!\rComuniquese con su proveedor de sistemas");
    EXPECT_EQ(ProgramaHermano("SHELL:C:\\kv\\prog.exe"), "C:/kv/prog.exe");
    EXPECT_EQ(ProgramaHermano("PLAIN"), CarpetaPrograma() + "PLAIN");
}

TEST_F(Ventanas, FamiliesAndPrefixTrees) {
    Lib_FrmCons3Tree t;
    t.sql = "select * from v_ta_familias";
    t.CheckBoxes = true;
    t.Form_Load();
    ASSERT_TRUE(ui::testing::Shown().empty()) << ui::testing::Shown()[0].prompt.toStdString();
    ASSERT_TRUE(t.Nodo("A121"));
    EXPECT_EQ(t.Nodo("A121")->parent(), t.Nodo("A12"));
    EXPECT_EQ(t.Nodo("A12")->parent(), t.Nodo("A1"));
    EXPECT_EQ(t.Nodo("A3")->parent(), t.Nodo("A"));
    EXPECT_EQ(t.Nodo("A")->text(0), "Consulta...");
    t.Nodo("A1")->setCheckState(0, Qt::Checked);
    EXPECT_EQ(t.Nodo("A121")->checkState(0), Qt::Checked);
    EXPECT_EQ(t.Nodo("A2")->checkState(0), Qt::Unchecked);
    t.CampoDevuelto = "IDFAMILIA";
    t.CmdAceptar_Click();
    ASSERT_TRUE(t.Valores);
    EXPECT_EQ(t.Valores->size(), 4);  // 1, 11, 12, 121

    objConexion().Ejecutar(
        "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ('1','Activo'),('12','Caja'),"
        "('12a','Caja chica'),('2','O''Brien')");
    Lib_FrmCons3Tree p;
    p.sql = "select CODIGO, DESCRIPCION from MA_CUENTAS order by CODIGO";
    p.show();
    QApplication::processEvents();
    EXPECT_EQ(p.Nodo("A12A")->parent(), p.Nodo("A12"));
    QTest::keyClicks(p.caja()->lineEdit(), "caja c");
    EXPECT_EQ(p.arbol()->currentItem(), p.Nodo("A12a"));
    p.caja()->lineEdit()->clear();
    QTest::keyClicks(p.caja()->lineEdit(), "O'B");
    QTest::keyClick(p.caja()->lineEdit(), Qt::Key_F5);
    EXPECT_TRUE(ui::testing::Shown().empty());
    EXPECT_EQ(p.arbol()->topLevelItem(0)->childCount(), 1);
    p.arbol()->setCurrentItem(p.Nodo("A2"));
    p.CampoDevuelto = "CODIGO";
    p.CmdAceptar_Click();
    EXPECT_EQ(p.ValorDevuelto.toString(), "2");
    p.CmdCancelar_Click();
    EXPECT_EQ(p.ValorDevuelto.toString(), "");
    EXPECT_FALSE(p.Valores);
}
