// SPDX-License-Identifier: MIT
// The messages the built-in controls understand. Internal.
#ifndef KORVANE_PLATFORM_WIN32_USER_SRC_CONTROL_PROCS_H
#define KORVANE_PLATFORM_WIN32_USER_SRC_CONTROL_PROCS_H

#include "platform/win32/user/src/window_table.h"

namespace win32 {

LRESULT DefControlProc(WindowRecord& record, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace win32

#endif
