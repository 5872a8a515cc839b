// SPDX-License-Identifier: MIT
#include "app/AboutBox.h"

#include "res/resource.h"

CAboutBox::CAboutBox() : CDialog(IDD_ABOUT) {}

// clang-format off
BEGIN_MESSAGE_MAP(CAboutBox, CDialog)
END_MESSAGE_MAP()
// clang-format on
