// SPDX-License-Identifier: MIT
// The real main dialog, with its members open to the tests.
#ifndef KORVANE_TESTS_APP_LOADER_DIALOG_FIXTURE_H
#define KORVANE_TESTS_APP_LOADER_DIALOG_FIXTURE_H

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <string>
#include <vector>

#include "app/LoaderApp.h"
#include "app/LoaderDialog.h"
#include "tests/support/modal_driver.h"

class TestLoaderDialog : public CLoaderDialog {
public:
    // The program's application object comes along, as in the program: it names the boxes.
    TestLoaderDialog() { EXPECT_EQ(AfxGetApp(), &theApp); }

    using CLoaderDialog::m_bFileReady;
    using CLoaderDialog::m_bRunning;
    using CLoaderDialog::m_comboBaud;
    using CLoaderDialog::m_comboPort;
    using CLoaderDialog::m_hAccel;
    using CLoaderDialog::m_hIcon;
    using CLoaderDialog::m_progress;
    using CLoaderDialog::m_staticFile;
    using CLoaderDialog::m_staticPort;
    using CLoaderDialog::m_strImagePath;
};

inline std::string WindowText(HWND hwnd) {
    char buffer[512] = {};
    ::GetWindowTextA(hwnd, buffer, sizeof(buffer));
    return buffer;
}

inline std::vector<std::string> ComboItems(HWND combo) {
    std::vector<std::string> items;
    auto* widget = qobject_cast<QComboBox*>(testsupport::Widget(combo));
    for (int i = 0; widget && i < widget->count(); ++i)
        items.push_back(widget->itemText(i).toStdString());
    return items;
}

inline int FocusId() {
    return ::GetDlgCtrlID(::GetFocus());
}

#endif
