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

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLineaDeComandos(QStringLiteral("@Server=SQLITE; @DbName=DEMO; @Usuario=demo; @Password=demo;"));
        w.Form_Load();
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    QLineEdit* campo(int i) { return w.txtfields()[i]; }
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
    QTest::mouseClick(campo(0), Qt::LeftButton);
    EXPECT_TRUE(w.toolbar()->BotonConsultar());
    EXPECT_TRUE(campo(0)->styleSheet().contains(QStringLiteral("#00FFFF")));
    QTest::keyClicks(campo(0), QStringLiteral("0a1/0b1/2026"));
    EXPECT_EQ(campo(0)->text(), QStringLiteral("01/01/2026"));  // letters dropped in a date field
    QTest::keyClick(campo(0), Qt::Key_Return);                  // Enter moves on
    EXPECT_TRUE(campo(1)->hasFocus());
    EXPECT_TRUE(campo(0)->styleSheet().contains(QStringLiteral("#FFFFFF")));
    EXPECT_EQ(w.campoRecordado(), 1);
    QTest::keyClicks(campo(1), QStringLiteral("31/12/2026-extra"));
    EXPECT_EQ(campo(1)->text().size(), 10);
}

TEST_F(WindowTest, RightClickOnADateOpensThePicker) {
    int shown = 0;
    ui::testing::SetDialogHandler([&](QDialog& d) {
        ++shown;
        auto* cal = d.findChild<QCalendarWidget*>(QStringLiteral("calendario"));
        if (!cal) return int(QDialog::Rejected);
        cal->setSelectedDate(QDate(2026, 3, 15));
        return shown == 1 ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    QTest::mouseClick(campo(1), Qt::RightButton);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(campo(1)->text(), QStringLiteral("15/03/2026"));
    QTest::mouseClick(campo(1), Qt::RightButton);  // cancelled: unchanged
    EXPECT_EQ(campo(1)->text(), QStringLiteral("15/03/2026"));
}

TEST_F(WindowTest, CloseKeyEndsTheProgram) {
    int ended = -1;
    ui::testing::SetEndHandler([&](int code) { ended = code; });
    EXPECT_THROW(w.TBarRep1_ButtonClick(QStringLiteral("cerrar")), ui::ProgramEnded);
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(w.isVisible());
}
