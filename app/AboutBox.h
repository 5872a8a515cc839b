// SPDX-License-Identifier: MIT
// The About box, opened from the system menu.
#ifndef KORVANE_APP_ABOUTBOX_H
#define KORVANE_APP_ABOUTBOX_H

#include "platform/afx/afxwin.h"

class CAboutBox : public CDialog {
public:
    CAboutBox();
    ~CAboutBox() override = default;

    DECLARE_MESSAGE_MAP()
};

#endif
