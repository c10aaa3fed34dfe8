// Every test program runs offscreen, under a pinned locale, with the dialog
// seam answered by the tests and the program's end observed.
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
    kv::setRegional(kv::Regional::pointDecimal());
    int rc = RUN_ALL_TESTS();
    kvtest::ResetGlobals();
    return rc;
}
