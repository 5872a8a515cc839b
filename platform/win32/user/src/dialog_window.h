// SPDX-License-Identifier: MIT
// The dialog window itself, built from a template, and what its default procedure does.
// Internal.
#ifndef KORVANE_PLATFORM_WIN32_USER_SRC_DIALOG_WINDOW_H
#define KORVANE_PLATFORM_WIN32_USER_SRC_DIALOG_WINDOW_H

#include "platform/win32/resources/resources.h"
#include "platform/win32/user/src/window_table.h"

namespace win32 {

// Creates the dialog window and every control of the template, hidden. The window procedure
// (DefDlgProc when null, as for the dialog class), the dialog procedure it asks and the user data
// are set before any message reaches the window.
HWND CreateDialogWindow(const DialogTemplate& tpl, HWND owner, WNDPROC windowProc,
                        DLGPROC dialogProc, void* userData);
// What DefWindowProc does for a dialog window, as for any top-level window.
LRESULT DefTopLevelProc(WindowRecord& record, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace win32

#endif
