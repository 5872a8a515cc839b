// SPDX-License-Identifier: MIT
// Modal dialog boxes: created from the module's template, run in a loop of their own that keeps
// dispatching, ended by EndDialog.
#include <QEventLoop>
#include <QWidget>

#include "platform/win32/resources/resources.h"
#include "platform/win32/user/src/dialog_window.h"
#include "platform/win32/trace/trace.h"

namespace {

// Runs until EndDialog, unless that came during WM_INITDIALOG already.
void RunModalLoop(HWND hDlg, win32::ModalState& state) {
    QWidget* widget = win32::WidgetOf(hDlg);
    widget->show();
    widget->raise();
    widget->activateWindow();
    QEventLoop loop;
    // Lets EndDialog reach the loop while it runs; cleared below because the loop is a local of
    // this function.
    state.loop = &loop;
    // Checked after the window is shown, since a handler run by showing it may also call
    // EndDialog. Exiting a loop that has not started has no effect, so exec would then wait on.
    if (!state.ended)
        loop.exec(QEventLoop::DialogExec);
    state.loop = nullptr;
}

}  // namespace

INT_PTR DialogBoxParamA(HINSTANCE, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
    if (!IS_INTRESOURCE(lpTemplateName)) {
        win32::TraceFixme("DialogBoxParamA", "a template by name is not supported, returning -1");
        return -1;
    }
    win32::DialogTemplate tpl;
    int id = static_cast<int>(reinterpret_cast<ULONG_PTR>(lpTemplateName));
    if (!win32::CurrentResourceModule().LoadDialog(id, tpl))
        return -1;
    win32::ModalState state;
    HWND hDlg = win32::CreateDialogWindow(tpl, hWndParent, nullptr, lpDialogFunc, nullptr);
    // Attached before WM_INITDIALOG so that an EndDialog call from that handler can store its
    // result.
    win32::FindWindowRecord(hDlg)->modal = &state;
    HWND first = GetNextDlgTabItem(hDlg, nullptr, FALSE);
    // A nonzero answer asks for the default focus; zero means the handler has placed the focus
    // itself.
    if (SendMessageA(hDlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), dwInitParam) && first)
        SetFocus(first);
    if (!state.ended && IsWindow(hDlg))
        RunModalLoop(hDlg, state);
    // Looked up again because handlers may have destroyed the window meanwhile. The record must
    // let go of the state, which lives on this stack frame, before DestroyWindow runs more
    // handlers.
    if (win32::WindowRecord* record = win32::FindWindowRecord(hDlg)) {
        record->modal = nullptr;
        DestroyWindow(hDlg);
    }
    return state.result;
}

// Hides the dialog and records the result but destroys nothing, so the calling handler can go on
// using the window. DialogBoxParamA destroys it once the loop has returned.
BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
    win32::WindowRecord* record = win32::FindWindowRecord(hDlg);
    if (!record || record->kind != win32::WindowKind::Dialog)
        return FALSE;
    if (record->widget)
        record->widget->hide();
    if (win32::ModalState* state = record->modal) {
        state->result = nResult;
        state->ended = true;
        if (state->loop)
            state->loop->exit(0);
    }
    return TRUE;
}
