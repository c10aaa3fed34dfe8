/*
 * Checks the twip-to-pixel layout of the progress and notice windows, and the progress window's
 * life cycle through Dll_Display. CartelMostrar may come before CartelInicio and then only builds
 * the window hidden. CartelInicio shows the window, CartelMostrar writes its lines and reports
 * cancellation, and CartelCerrar destroys it. The file also covers the animation, the topmost
 * switch, the shared instance from gCartel, and the notice box, both shown directly and through
 * MostrarAviso. The fixture closes the window after every progress test so no window outlives its
 * test.
 */
#include "report_window/aviso.h"
#include "report_window/progreso.h"

#include "outside/vb/seams.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// ------------------------------------------------------------ geometry

TEST(Twips, LayoutInPixels) {
    // Each case pairs a layout rectangle in twips with the pixel rectangle EnPixeles must give for
    // it, for example the progress client area as 523 by 198 pixels and the notice button at 89,88
    // sized 225 by 33.
    struct Caso {
        RectTwips twips;
        QRect pixeles;
    } casos[] = {
        {display::kCliente, {0, 0, 523, 198}},  {display::Linea(0), {0, 16, 521, 17}},
        {display::Linea(2), {0, 64, 521, 17}},  {display::kBoton, {208, 160, 113, 25}},
        {display::kImagen, {245, 104, 32, 32}}, {aviso::kCliente, {0, 0, 404, 124}},
        {aviso::kEtiqueta, {8, 8, 385, 73}},    {aviso::kBoton, {89, 88, 225, 33}},
    };
    for (const Caso& c : casos) {
        QRect r = EnPixeles(c.twips);
        EXPECT_EQ(r, c.pixeles);
    }
    // The picture sits between the last line and the button.
    EXPECT_GT(display::kImagen.top, display::Linea(2).top + display::Linea(2).height);
    EXPECT_LT(display::kImagen.top + display::kImagen.height, display::kBoton.top);
}

TEST(Twips, CentredOnTheScreen) {
    // The expectations fit a screen of 28800 by 16200 twips, 15 per pixel, centred with the
    // fraction dropped: (28800 − 7845) / 2 = 10477.5 gives 10477, and (16200 − 2970) / 2 = 6615.
    EXPECT_EQ(Centrado(Twips(1920), Twips(1080), 7845, 2970), (RectTwips{10477, 6615, 7845, 2970}));
    EXPECT_EQ(Centrado(Twips(800), Twips(600), 6060, 1860), (RectTwips{2970, 3570, 6060, 1860}));
}

// ------------------------------------------------------------ progress window

class Progreso : public ::testing::Test {
protected:
    // Closing in TearDown keeps a failed assertion from leaving a window open; CartelCerrar on an
    // instance whose window is already closed or never made is allowed, as
    // CloseOfANeverShownInstanceAndTopmost checks.
    void TearDown() override { cartel.CartelCerrar(); }
    Dll_Display cartel;
};

TEST_F(Progreso, ShowsUpdatesAndCloses) {
    bool cancelado = true;
    // cancelado starts true so the test proves that CartelMostrar clears it rather than leaving it
    // alone.
    cartel.CartelMostrar(cancelado);  // before CartelInicio: made, not shown
    EXPECT_FALSE(cancelado);
    ASSERT_TRUE(cartel.TieneVentana());
    Lbf_CtrlDisplay* v = &cartel.Ventana();
    EXPECT_FALSE(v->isVisible());

    cartel.CartelInicio("Enviando correo", 0);
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(v->windowTitle(), "Enviando correo");
    EXPECT_FALSE(v->CmdDisplayCancelar->isVisible());
    EXPECT_TRUE(v->windowFlags() & Qt::FramelessWindowHint);
    // An alpha of 200 out of 255 is about 0.78, checked to within 0.01.
    EXPECT_NEAR(v->windowOpacity(), 200.0 / 255.0, 0.01);
    EXPECT_EQ(v->size(), QSize(523, 198));
    EXPECT_TRUE(v->Timer1->isActive());
    EXPECT_EQ(v->Timer1->interval(), 100);

    cartel.CartelMostrar(cancelado, QVariant("Uno"), QVariant(3), QVariant("Tres"));
    cartel.CartelMostrar(cancelado, std::nullopt, QVariant("Dos"));
    EXPECT_EQ(v->LblCtrol[0]->text(), "Uno");
    EXPECT_EQ(v->LblCtrol[1]->text(), "Dos");
    EXPECT_EQ(v->LblCtrol[2]->text(), "Tres");
    cartel.CartelMostrar(cancelado, QVariant());  // Null: an empty line
    EXPECT_EQ(v->LblCtrol[0]->text(), "");
    EXPECT_FALSE(cancelado);

    // QPointer turns null when its widget is deleted, so this shows that CartelCerrar destroys the
    // window rather than just hiding it.
    QPointer<Lbf_CtrlDisplay> vigilado(v);
    cartel.CartelCerrar();
    EXPECT_TRUE(vigilado.isNull());
    EXPECT_FALSE(cartel.TieneVentana());
}

TEST_F(Progreso, CancelIsSeenByEveryLaterCall) {
    cartel.CartelInicio("Copiando", 1);
    Lbf_CtrlDisplay& v = cartel.Ventana();
    ASSERT_TRUE(v.CmdDisplayCancelar->isVisible());
    EXPECT_EQ(v.CmdDisplayCancelar->text(), "&Cancelar");
    bool cancelado = true;
    cartel.CartelMostrar(cancelado, QVariant("archivo 1"));
    EXPECT_FALSE(cancelado);
    // The second click on an already cancelled window must not undo the cancel; both later calls
    // still see true.
    QTest::mouseClick(v.CmdDisplayCancelar, Qt::LeftButton);
    QTest::mouseClick(v.CmdDisplayCancelar, Qt::LeftButton);
    for (int i = 0; i < 2; ++i) {
        cartel.CartelMostrar(cancelado, QVariant("archivo 2"));
        EXPECT_TRUE(cancelado);
    }
    EXPECT_EQ(v.CmdDisplayCancelar->text(), "Abortado");
    // A new window starts uncancelled.
    cartel.CartelCerrar();
    // A new window after CartelCerrar must start with the cancel flag cleared.
    cartel.CartelInicio("Copiando", 1);
    cartel.CartelMostrar(cancelado);
    EXPECT_FALSE(cancelado);
}

TEST_F(Progreso, AnimationCyclesTwelvePictures) {
    cartel.CartelInicio("Procesando", 0);
    Lbf_CtrlDisplay& v = cartel.Ventana();
    EXPECT_EQ(v.ImagenActual(), 1);
    ASSERT_EQ(v.ImageList1.size(), 12);
    QList<int> vistas;
    // Thirteen ticks over twelve pictures: the twelfth tick shows 12 and the thirteenth wraps back
    // to 1.
    for (int i = 0; i < 13; ++i) {
        v.Timer1_Timer();
        vistas << v.ImagenActual();
    }
    EXPECT_EQ(vistas, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1}));
}

TEST_F(Progreso, CloseOfANeverShownInstanceAndTopmost) {
    Dll_Display otro;
    otro.CartelCerrar();
    EXPECT_FALSE(otro.TieneVentana());
    cartel.CartelInicio("Arriba", 0);
    QPoint lugar = cartel.Ventana().pos();
    // Changing window flags hides a Qt widget, so the checks below show the window is shown again
    // at the same position.
    cartel.Siempre_Visible(true);
    EXPECT_TRUE(cartel.Ventana().windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(cartel.Ventana().isVisible());
    EXPECT_EQ(cartel.Ventana().pos(), lugar);
    cartel.Siempre_Visible(false);
    EXPECT_FALSE(cartel.Ventana().windowFlags() & Qt::WindowStaysOnTopHint);
}

// The shared instance: the window one caller opens is the one another
// caller writes to and closes.
TEST_F(Progreso, TheSharedInstanceIsOneWindow) {
    // Every call goes through gCartel(), so opening, writing and closing all reach the one window
    // it holds.
    gCartel().CartelInicio("Enviando", 0);
    ASSERT_TRUE(gCartel().TieneVentana());
    Lbf_CtrlDisplay* abierta = &gCartel().Ventana();
    bool cancelado = true;
    gCartel().CartelMostrar(cancelado, QVariant(QStringLiteral("Paso 1")));
    EXPECT_EQ(abierta->LblCtrol[0]->text(), QStringLiteral("Paso 1"));
    EXPECT_FALSE(cancelado);
    EXPECT_TRUE(abierta->isVisible());
    gCartel().CartelCerrar();
    EXPECT_FALSE(gCartel().TieneVentana());
}

// ------------------------------------------------------------ notice box

TEST(Aviso, AceptarClosesAndClears) {
    FrmMsgBox f;
    f.Titulo = "Aviso del mail";
    f.Mensaje = "Mensaje Enviado correctamente";
    // Titulo and Mensaje are set before show and appear as the window title and label.
    f.show();
    EXPECT_EQ(f.windowTitle(), "Aviso del mail");
    EXPECT_EQ(f.LblMensaje->text(), "Mensaje Enviado correctamente");
    EXPECT_EQ(f.size(), QSize(404, 124));
    EXPECT_FALSE(f.Esperando());
    // Besides accepting the dialog, Aceptar resets the title to ATENCION and empties the message.
    QTest::mouseClick(f.CmdAceptar, Qt::LeftButton);
    EXPECT_EQ(f.windowTitle(), "ATENCION");
    EXPECT_EQ(f.LblMensaje->text(), "");
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST(Aviso, UnsetTextsAndLiveUpdate) {
    FrmMsgBox f;
    f.show();
    EXPECT_EQ(f.windowTitle(), "");
    EXPECT_EQ(f.LblMensaje->text(), "");
    f.Titulo = "Enviando";
    f.Mensaje = "Paso 2 de 3";
    // ActualizarLeyenda pushes changed Titulo and Mensaje onto a box already on screen.
    f.ActualizarLeyenda();
    EXPECT_EQ(f.windowTitle(), "Enviando");
    EXPECT_EQ(f.LblMensaje->text(), "Paso 2 de 3");
}

TEST(Aviso, HidesItselfAndEndsTheModalShow) {
    // Reset and SetActive(true) put the dialog seam in a known state; they are repeated at the end
    // so later tests do not inherit this handler.
    ui::testing::Reset();
    ui::testing::SetActive(true);
    FrmMsgBox* visto = nullptr;
    bool esperaba = false;
    int resultado = -1;
    ui::testing::SetDialogHandler([&](QDialog& d) {
        visto = qobject_cast<FrmMsgBox*>(&d);
        // Observe the wait from inside the modal loop.
        QTimer::singleShot(300, &d, [&] { esperaba = visto->Esperando() && visto->isVisible(); });
        resultado = d.exec();
        return resultado;
    });
    MostrarAviso("Mensaje Enviado correctamente", "Aviso del mail", 1);
    EXPECT_NE(visto, nullptr);
    EXPECT_TRUE(esperaba);
    EXPECT_EQ(resultado, QDialog::Rejected);  // ended by the wait, not by "&Aceptar"
    ui::testing::Reset();
    ui::testing::SetActive(true);
}

}  // namespace
