// SPDX-License-Identifier: MIT
// Menus behind HMENU values. Internal.
#ifndef KORVANE_PLATFORM_WIN32_USER_SRC_MENUS_H
#define KORVANE_PLATFORM_WIN32_USER_SRC_MENUS_H

#include <QPoint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/api/winuser.h"

struct HMENU__ {
    struct Item {
        UINT flags = 0;
        UINT_PTR id = 0;
        std::string text;  // UTF-8; a tab separates the shortcut text
    };
    std::vector<Item> items;
};

namespace win32 {

// The system menu a dialog starts with: the commands the window supports. The window record
// holds it and frees it with the window.
std::unique_ptr<HMENU__> CreateSystemMenu(DWORD style);
// The system menu of a window, shown as a popup at a global position.
void ShowSystemMenu(HWND hwnd, const QPoint& globalPos);

}  // namespace win32

#endif
