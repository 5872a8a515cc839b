// SPDX-License-Identifier: MIT
// The dialog manager's keyboard handling: Tab and Shift+Tab along the tab order, Esc as cancel,
// Enter as the focused push button or the default button; Tab shows the focus rectangles.
#include "platform/win32/user/src/window_table.h"

namespace {

bool IsPushButton(HWND hwnd) {
    win32::WindowRecord* r = win32::FindWindowRecord(hwnd);
    return r && r->kind == win32::WindowKind::PushButton;
}

void SendCommand(HWND hDlg, int id) {
    HWND control = GetDlgItem(hDlg, id);
    if (control && !IsWindowEnabled(control))
        return;  // a disabled default button does nothing
    SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

void PressEnter(HWND hDlg, HWND focus) {
    if (focus && IsPushButton(focus) && IsWindowEnabled(focus)) {
        SendCommand(hDlg, GetDlgCtrlID(focus));  // the focused push button acts as the default
        return;
    }
    LRESULT def = SendMessageA(hDlg, DM_GETDEFID, 0, 0);
    SendCommand(hDlg, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK);
}

bool IsNavigationKey(WPARAM key) {
    return key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE;
}

}  // namespace

BOOL IsDialogMessageA(HWND hDlg, LPMSG msg) {
    if (!msg || !IsWindow(hDlg) || win32::TopLevelOf(msg->hwnd) != hDlg)
        return FALSE;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    if (msg->message == WM_KEYUP)
        return IsNavigationKey(msg->wParam) ? TRUE : FALSE;
    if (msg->message != WM_KEYDOWN)
        return FALSE;
    switch (msg->wParam) {
        case VK_TAB: {
            if (ctrl)
                return FALSE;
            // Moving the focus by keyboard shows where it is, from now on.
            SendMessageA(hDlg, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
            HWND next = GetNextDlgTabItem(hDlg, GetFocus(), GetKeyState(VK_SHIFT) < 0);
            if (next)
                SetFocus(next);
            return TRUE;
        }
        case VK_ESCAPE:
            SendCommand(hDlg, IDCANCEL);
            return TRUE;
        case VK_RETURN:
            PressEnter(hDlg, GetFocus());
            return TRUE;
        default:
            return FALSE;
    }
}
