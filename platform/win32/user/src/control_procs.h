// SPDX-License-Identifier: MIT
// The messages the built-in controls understand. Internal.
#ifndef KORVANE_PLATFORM_WIN32_USER_SRC_CONTROL_PROCS_H
#define KORVANE_PLATFORM_WIN32_USER_SRC_CONTROL_PROCS_H

#include "platform/win32/user/src/window_table.h"

namespace win32 {

// The window procedure of the built-in control classes: a control's own messages, then what
// any window does.
LRESULT CALLBACK ControlClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// What DefWindowProc does for a control, as for any child window: its text.
LRESULT DefChildProc(WindowRecord& record, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace win32

#endif
