// SPDX-License-Identifier: MIT
// Keyboard input: Qt key events as Win32 key messages, and the state of the modifier keys.
// Internal.
#ifndef KORVANE_PLATFORM_WIN32_USER_SRC_KEYBOARD_H
#define KORVANE_PLATFORM_WIN32_USER_SRC_KEYBOARD_H

#include <QKeyEvent>

#include "platform/win32/api/winuser.h"

namespace win32 {

// The virtual-key code of a Qt key, 0 for keys the program has no name for.
UINT VirtualKeyOf(int qtKey);
// WM_KEYDOWN / WM_KEYUP for hwnd, or WM_SYSKEYDOWN / WM_SYSKEYUP with Alt held or when no
// window has the focus (hwnd is then the active window itself).
MSG KeyMessageOf(HWND hwnd, const QKeyEvent& event, bool noFocus);

// The modifiers of the key event being handled; GetKeyState reads them.
class KeyStateScope {
public:
    explicit KeyStateScope(Qt::KeyboardModifiers modifiers);
    ~KeyStateScope();

private:
    Qt::KeyboardModifiers m_previous;
    bool m_bHadPrevious;
};

}  // namespace win32

#endif
