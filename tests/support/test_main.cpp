// Every test program runs offscreen, under a pinned locale, with the dialog
// seam answered by the tests, the program's end observed, the hooks
// between the layers wired and the windows prepared as the program does.
#include "app/enlaces.h"
#include "fixtures.h"
#include "outside/vb/seams.h"
#include "outside/vb/vb.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Offscreen unless a display is named (a look under Xvfb and a window
    // manager: QT_QPA_PLATFORM=xcb).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    kv::ui::testing::SetActive(true);
    kv::EnlazarSubsistemas();
    kv::PrepararVentanas();
    kv::setRegional(kv::Regional::pointDecimal());
    int rc = RUN_ALL_TESTS();
    kvtest::ResetGlobals();
    return rc;
}
