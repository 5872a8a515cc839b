// SPDX-License-Identifier: MIT
// Test entry for everything that needs windows: a Qt application on the offscreen platform and
// the framework started as the program starts, under the program's own file name.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/afx/cwinapp.h"
#include "platform/win32/user/user_interface.h"
#include "res/module.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    win32::SetResourceModule(win32::ProgramResources());
    win32::AttachUserInterface();
    AfxInitApplication("/usr/bin/korvane");
    return RUN_ALL_TESTS();
}
