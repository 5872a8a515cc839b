// SPDX-License-Identifier: MIT
// The window layer's attachment to the toolkit's application on the user-interface thread.
// Internal: the program starts through RunWin32Program (platform/win32/entry); tests that make
// their own QApplication attach it with AttachUserInterface.
#ifndef KORVANE_PLATFORM_WIN32_USER_USER_INTERFACE_H
#define KORVANE_PLATFORM_WIN32_USER_USER_INTERFACE_H

namespace win32 {

// Makes this thread the user-interface thread of the running QApplication: the send queue
// (served by every loop it runs and by MsgWaitForMultipleObjects), key routing through the
// message filters, the Chinese framework texts, and the signals that end a session
// (session_end.h).
void AttachUserInterface();

using ProgramMain = int (*)(int argc, char** argv);

// Brings the user interface up on this thread (the toolkit's application, the message routing,
// the UI's language), calls programMain with the command line, takes the user interface down
// when it returns and returns what programMain returned.
int RunWin32Program(int argc, char** argv, ProgramMain programMain);

}  // namespace win32

#endif
