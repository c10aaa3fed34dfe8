// Every test program runs offscreen, under a pinned locale, with the dialog
// seam answered by the tests, the program's end observed and the hooks
// between the layers wired as the program wires them.
#include "app/enlaces.h"
#include "outside/vb/seams.h"
#include "outside/vb/vb.h"
#include "fixtures.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    kv::ui::testing::SetActive(true);
    kv::EnlazarSubsistemas();
    kv::setRegional(kv::Regional::pointDecimal());
    int rc = RUN_ALL_TESTS();
    kvtest::ResetGlobals();
    return rc;
}
