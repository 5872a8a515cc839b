// Keyboard input of the program's dialogs, routed as Windows routes it: every key event is
// first offered as a MSG to the pre-translation hook (the framework's PreTranslateMessage, where
// accelerators apply), then to the dialog manager, and only then to the control. Internal.
#ifndef KORVANE_PLATFORM_WIN32_MESSAGE_PUMP_H
#define KORVANE_PLATFORM_WIN32_MESSAGE_PUMP_H

#include "platform/win32/resources.h"
#include "platform/win32/winuser.h"

namespace win32 {

// Returns TRUE when the message has been consumed.
using PreTranslateHook = BOOL (*)(MSG* msg);

// Attaches the window layer to the running QApplication on this (the UI) thread: keyboard
// routing, the send queue, the module's resources, the Chinese framework texts, and the signals
// that end a session (session_end.h).
void AttachUserInterface(const ResourceModule& module, PreTranslateHook hook);

}  // namespace win32

#endif
