// SPDX-License-Identifier: MIT
#include "platform/win32/user/src/keyboard.h"
#include "platform/win32/trace/trace.h"

#include <QGuiApplication>

namespace win32 {
namespace {

// Translates Qt key events into Windows key messages and lets GetKeyState agree with the event
// being handled. A KeyStateScope puts the event's modifiers into these per-thread variables for
// its lifetime; outside one, GetKeyState asks Qt for the current modifiers. The key router opens
// the scope before it builds the message and hands it on, so handlers see the modifiers that came
// with the key.
thread_local bool t_inKeyEvent = false;
thread_local Qt::KeyboardModifiers t_modifiers;

}  // namespace

// Letters, digits and F1 to F12 are consecutive in both numberings, so an offset maps them. An
// unmapped key gives 0, which makes the key router leave the event to Qt.
UINT VirtualKeyOf(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return VK_F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Tab:
        // Qt reports Shift+Tab as a key of its own; Windows has one Tab key, and the direction
        // comes from GetKeyState(VK_SHIFT).
        case Qt::Key_Backtab:
            return VK_TAB;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_Backspace:
            return VK_BACK;
        case Qt::Key_Delete:
            return VK_DELETE;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_PageUp:
            return VK_PRIOR;
        case Qt::Key_PageDown:
            return VK_NEXT;
        case Qt::Key_Shift:
            return VK_SHIFT;
        case Qt::Key_Control:
            return VK_CONTROL;
        case Qt::Key_Alt:
            return VK_MENU;
        default:
            return 0;
    }
}

MSG KeyMessageOf(HWND hwnd, const QKeyEvent& event, bool noFocus) {
    bool alt = event.modifiers() & Qt::AltModifier;
    bool down = event.type() == QEvent::KeyPress;
    // Windows sends system key messages also when no control has the focus; bit 29 below then
    // tells whether Alt was really held.
    bool system = alt || noFocus;
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    msg.wParam = VirtualKeyOf(event.key());
    // Pressing Alt+F4 with scan code 0x3E gives 0x203E0001: repeat count 1, the scan code from bit
    // 16, and the Alt bit.
    LPARAM lParam = 1;  // repeat count
    lParam |= static_cast<LPARAM>(event.nativeScanCode() & 0xFF) << 16;
    if (alt)
        lParam |= static_cast<LPARAM>(1) << 29;  // context code: Alt held
    if (!down)
        lParam |= static_cast<LPARAM>(3) << 30;  // previous state and transition
    msg.lParam = lParam;
    msg.time = static_cast<DWORD>(event.timestamp());
    return msg;
}

// The former state is saved so that scopes can nest: when a handler causes another key event, the
// outer event's modifiers return afterwards.
KeyStateScope::KeyStateScope(Qt::KeyboardModifiers modifiers)
    : m_previous(t_modifiers), m_bHadPrevious(t_inKeyEvent) {
    t_inKeyEvent = true;
    t_modifiers = modifiers;
}

KeyStateScope::~KeyStateScope() {
    t_inKeyEvent = m_bHadPrevious;
    t_modifiers = m_previous;
}

}  // namespace win32

short GetKeyState(int nVirtKey) {
    Qt::KeyboardModifiers mods =
        win32::t_inKeyEvent ? win32::t_modifiers : QGuiApplication::keyboardModifiers();
    bool down = false;
    switch (nVirtKey) {
        case VK_SHIFT:
            down = mods & Qt::ShiftModifier;
            break;
        case VK_CONTROL:
            down = mods & Qt::ControlModifier;
            break;
        case VK_MENU:
            down = mods & Qt::AltModifier;
            break;
        default:
            win32::TraceFixme("GetKeyState", "nVirtKey " + win32::TraceHex(nVirtKey, 2) +
                                                 " is not supported, reporting it up");
            break;
    }
    // The high bit makes the result negative, which is why callers test for less than zero. The
    // low toggle bit is left clear.
    return down ? static_cast<short>(0x8000) : 0;
}
