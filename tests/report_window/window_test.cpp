// The report window, driven offscreen with real key and mouse events.
#include "fixtures.h"
#include "outside/db/conexion.h"
#include "outside/vb/seams.h"
#include "outside/widgets/controles.h"
#include "outside/widgets/dialogos.h"
#include "report_window/rp_quevandil.h"
#include "startup/inicio.h"

#include <QAction>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace kv;

// Each test gets a fresh window, loaded against the demo SQLite database named on the command
// line, then shown and made active so that real key and mouse events reach it.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLineaDeComandos(QStringLiteral("@Server=SQLITE; @DbName=DEMO; @Usuario=demo; @Password=demo;"));
        w.Form_Load();
        w.show();
        QApplication::setActiveWindow(&w);
        // Focus and key tests depend on the window being active; without it, keyboard focus would
        // not land in its fields.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    QLineEdit* campo(int i) { return w.txtfields()[i]; }
    // Declared before w, so it is built before the window and destroyed after it.
    kvtest::ProgramFolder pf{true};
    Rp_Quevandil w;
};

TEST_F(WindowTest, OpensConnectedWithItsControls) {
    EXPECT_TRUE(objConexion().Conectado());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Control de Quevandil por Proveedor"));
    EXPECT_TRUE(w.OptTipoRep(0)->isChecked());
    EXPECT_EQ(w.OptTipoRep(0)->text(), QStringLiteral("Detallado"));
    EXPECT_EQ(campo(1)->maxLength(), 10);
    EXPECT_EQ(campo(3)->maxLength(), 15);
    EXPECT_EQ(objControles().IndiceControl(QStringLiteral("FECHA_HASTA"), w.txtfields()), 1);
    EXPECT_EQ(objControles().IndiceControl(QStringLiteral("proveedor_desde"), w.txtfields()), 2);
    EXPECT_FALSE(qApp->styleSheet().isEmpty());  // the default skin, for every window
    EXPECT_TRUE(ui::testing::Shown().empty());
}

TEST_F(WindowTest, FocusColoursKeysAndTheLookupButton) {
    // Clicking into the date field enables the lookup button and paints the field #00FFFF; leaving
    // it paints it back #FFFFFF.
    QTest::mouseClick(campo(0), Qt::LeftButton);
    EXPECT_TRUE(w.toolbar()->BotonConsultar());
    EXPECT_TRUE(campo(0)->styleSheet().contains(QStringLiteral("#00FFFF")));
    QTest::keyClicks(campo(0), QStringLiteral("0a1/0b1/2026"));
    EXPECT_EQ(campo(0)->text(), QStringLiteral("01/01/2026"));  // letters dropped in a date field
    QTest::keyClick(campo(0), Qt::Key_Return);                  // Enter moves on
    EXPECT_TRUE(campo(1)->hasFocus());
    EXPECT_TRUE(campo(0)->styleSheet().contains(QStringLiteral("#FFFFFF")));
    // campoRecordado holds the index of the field that now has focus, 1.
    EXPECT_EQ(w.campoRecordado(), 1);
    QTest::keyClicks(campo(1), QStringLiteral("31/12/2026-extra"));
    // maxLength 10 cuts the 16 typed characters down to 10.
    EXPECT_EQ(campo(1)->text().size(), 10);
}

TEST_F(WindowTest, ToolbarKeysWorkWhereverTheFocusIs) {
    QStringList pulsados;
    // The window's own handler is disconnected so the keys are only recorded; otherwise CERRAR
    // would end the program in the middle of the test.
    QObject::disconnect(w.toolbar(), &TBarRep::ButtonClick, &w, nullptr);
    QObject::connect(w.toolbar(), &TBarRep::ButtonClick, [&](const QString& key) { pulsados << key; });
    QTest::mouseClick(campo(2), Qt::LeftButton);  // a field with a lookup enables the lookup button
    QTest::mouseClick(w.OptTipoRep(1), Qt::LeftButton);
    ASSERT_TRUE(w.OptTipoRep(1)->isChecked());
    ASSERT_FALSE(campo(2)->hasFocus());
    const struct {
        Qt::Key tecla;
        Qt::KeyboardModifiers mod;
        const char* boton;
    } casos[] = {
        {Qt::Key_F5, Qt::NoModifier, "PANTALLA"},  {Qt::Key_F6, Qt::NoModifier, "IMPRESORA"},
        {Qt::Key_F7, Qt::NoModifier, "MENSAJE"},   {Qt::Key_F3, Qt::NoModifier, "CONSULTAR"},
        {Qt::Key_F10, Qt::NoModifier, "CERRAR"},   {Qt::Key_P, Qt::AltModifier, "PANTALLA"},
        {Qt::Key_I, Qt::AltModifier, "IMPRESORA"}, {Qt::Key_M, Qt::AltModifier, "MENSAJE"},
        {Qt::Key_O, Qt::AltModifier, "CONSULTAR"}, {Qt::Key_R, Qt::AltModifier, "CERRAR"},
    };
    // Every key is tried once with focus on an option button and once on a text field; the joined
    // record must be exactly one name, so a key that fires twice or not at all fails.
    for (QWidget* foco : {static_cast<QWidget*>(w.OptTipoRep(1)), static_cast<QWidget*>(campo(3))}) {
        foco->setFocus();
        for (const auto& c : casos) {
            pulsados.clear();
            QTest::keyClick(QApplication::focusWidget(), c.tecla, c.mod);
            EXPECT_EQ(pulsados.join(QLatin1Char(',')).toStdString(), c.boton)
                << foco->objectName().toStdString() << " " << QKeySequence(c.tecla | c.mod).toString().toStdString();
        }
    }
}

TEST_F(WindowTest, RightClickOnADateOpensThePicker) {
    int shown = 0;
    // Stands in for the modal date dialog: it picks 15 March 2026 and accepts the first time,
    // rejects the second, and rejects any dialog lacking the calendario widget.
    ui::testing::SetDialogHandler([&](QDialog& d) {
        ++shown;
        auto* cal = d.findChild<QCalendarWidget*>(QStringLiteral("calendario"));
        if (!cal) return int(QDialog::Rejected);
        cal->setSelectedDate(QDate(2026, 3, 15));
        return shown == 1 ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    QTest::mouseClick(campo(1), Qt::RightButton);
    EXPECT_EQ(shown, 1);
    // The accepted date is written as dd/MM/yyyy.
    EXPECT_EQ(campo(1)->text(), QStringLiteral("15/03/2026"));
    QTest::mouseClick(campo(1), Qt::RightButton);  // cancelled: unchanged
    EXPECT_EQ(campo(1)->text(), QStringLiteral("15/03/2026"));
}

TEST_F(WindowTest, CloseKeyEndsTheProgram) {
    int ended = -1;
    ui::testing::SetEndHandler([&](int code) { ended = code; });
    // Lowercase "cerrar" is handled like CERRAR; ending the program surfaces as ui::ProgramEnded,
    // with exit code 0 handed to the end handler.
    EXPECT_THROW(w.TBarRep1_ButtonClick(QStringLiteral("cerrar")), ui::ProgramEnded);
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(w.isVisible());
}
