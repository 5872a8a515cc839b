// SPDX-License-Identifier: MIT
// The end of a session by signal. SIGHUP (the terminal or the session went away), SIGINT (Ctrl+C)
// and SIGTERM (asked to end) close the program's windows as their user would: every box and file
// dialog as by Esc, every dialog by WM_CLOSE, which ends it through its cancel path, so that each
// dialog releases what it holds (an open port above all) before the process goes. Windows that
// open while the session ends are closed as they open.
//
// The handler only notes the signal and writes it into a pipe; the UI thread reads the pipe from
// whatever loop it runs. The same signal a second time, while the first is being served, ends the
// process at once: the way out when the UI thread is stuck. Threads made by CreateThread never
// take these signals (they start with them blocked).
//
// Internal.
#ifndef KORVANE_PLATFORM_WIN32_USER_SRC_SESSION_END_H
#define KORVANE_PLATFORM_WIN32_USER_SRC_SESSION_END_H

namespace win32 {

// Takes over SIGHUP, SIGINT and SIGTERM for the running QApplication; UI thread, once.
void WatchSessionEndSignals();

// The signal that asked the program to end, or 0.
int SessionEndSignal();

// Once the program's windows and their objects are gone: ends the process by the signal that
// asked it to end, with the signal's default action, so that its parent sees how it ended
// (a shell stops a script on a child killed by SIGINT). Returns when no signal came.
void EndProcessIfSignalled();

}  // namespace win32

#endif
