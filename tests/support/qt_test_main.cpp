// Test entry for everything that needs windows: a Qt application on the offscreen platform and
// the framework started as the program starts, under the program's own file name.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/afx/cwinapp.h"
#include "res/module.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    AfxInitApplication("/usr/bin/korvane", KorvaneResources());
    return RUN_ALL_TESTS();
}
