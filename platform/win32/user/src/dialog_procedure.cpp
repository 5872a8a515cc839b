// SPDX-License-Identifier: MIT
// DefDlgProc, the window procedure of dialogs: the dialog procedure is asked first and keeps
// what it handled; the dialog manager's default takes what it left.
#include "platform/win32/user/src/window_table.h"

namespace {

// The few messages whose result is the dialog procedure's return value itself; for every other
// message the procedure returns TRUE and leaves the result in DWLP_MSGRESULT.
bool ReturnsItsResult(UINT msg) {
    return msg == WM_INITDIALOG || msg == WM_QUERYDRAGICON;
}

LRESULT DefaultButtonId(HWND hDlg) {
    win32::WindowRecord* dialog = win32::FindWindowRecord(hDlg);
    for (HWND child : dialog ? dialog->children : std::vector<HWND>{}) {
        win32::WindowRecord* r = win32::FindWindowRecord(child);
        if (r && r->kind == win32::WindowKind::PushButton &&
            (r->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            return MAKELPARAM(r->id, DC_HASDEFID);
        }
    }
    return 0;
}

// WM_NEXTDLGCTL: lParam TRUE names the control in wParam; else wParam 0 is the next tab stop
// after the focus, anything else the previous one.
void MoveFocus(HWND hDlg, WPARAM wParam, LPARAM lParam) {
    HWND target = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                 : GetNextDlgTabItem(hDlg, GetFocus(), wParam != 0);
    if (target && win32::TopLevelOf(target) == hDlg)
        SetFocus(target);
}

LRESULT DialogManagerDefault(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CLOSE:
            // A dialog closes as if its cancel button had been pressed.
            PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(hDlg, IDCANCEL)));
            return 0;
        case DM_GETDEFID:
            return DefaultButtonId(hDlg);
        case WM_NEXTDLGCTL:
            MoveFocus(hDlg, wParam, lParam);
            return 0;
        default:
            return DefWindowProcA(hDlg, msg, wParam, lParam);
    }
}

}  // namespace

LRESULT DefDlgProcA(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    win32::WindowRecord* record = win32::FindWindowRecord(hDlg);
    if (!record || record->kind != win32::WindowKind::Dialog)
        return DefWindowProcA(hDlg, msg, wParam, lParam);
    if (DLGPROC dialogProc = record->dlgProc) {
        INT_PTR handled = dialogProc(hDlg, msg, wParam, lParam);
        if (handled) {
            if (ReturnsItsResult(msg))
                return handled;
            record = win32::FindWindowRecord(hDlg);  // the procedure may have destroyed it
            return record ? record->msgResult : 0;
        }
    }
    return DialogManagerDefault(hDlg, msg, wParam, lParam);
}
