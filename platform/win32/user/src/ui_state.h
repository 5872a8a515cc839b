// SPDX-License-Identifier: MIT
// The UI state of a dialog and its controls (WM_CHANGEUISTATE, WM_UPDATEUISTATE,
// WM_QUERYUISTATE): whether focus rectangles are hidden. A dialog starts as the last input event
// says (UIS_INITIALIZE): after a key they show, after a mouse button they hide until the dialog
// manager moves the focus by keyboard. Internal.
#ifndef KORVANE_PLATFORM_WIN32_USER_SRC_UI_STATE_H
#define KORVANE_PLATFORM_WIN32_USER_SRC_UI_STATE_H

#include "platform/win32/user/src/window_table.h"

namespace win32 {

// Notes the kind of every key and mouse button event of the running QApplication.
void WatchLastInput();

// What the default window procedure does with the three messages; false for any other.
bool DefUiStateProc(WindowRecord& record, UINT msg, WPARAM wParam, LRESULT& result);

// Whether a control has the focus with its focus rectangle shown.
bool ShowsFocusRectangle(const QWidget* control);

}  // namespace win32

#endif
