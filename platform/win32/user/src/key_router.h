// SPDX-License-Identifier: MIT
// Keyboard input of the program's dialogs, routed as Windows routes it: every key event is
// first offered as a MSG to the pre-translation hook (the framework's PreTranslateMessage, where
// accelerators apply), then to the dialog manager, and only then to the control. Internal.
#ifndef KORVANE_PLATFORM_WIN32_USER_SRC_KEY_ROUTER_H
#define KORVANE_PLATFORM_WIN32_USER_SRC_KEY_ROUTER_H

#include "platform/win32/api/winuser.h"

namespace win32 {

// Returns TRUE when the message has been consumed.
using PreTranslateHook = BOOL (*)(MSG* msg);

// Routes the key events of the running QApplication: the hook first, and the dialog manager
// when there is no hook.
void InstallKeyRouter(PreTranslateHook hook);

}  // namespace win32

#endif
