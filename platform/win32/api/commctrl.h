// SPDX-License-Identifier: MIT
// The common controls used by the program: the progress bar.
#ifndef KORVANE_PLATFORM_WIN32_API_COMMCTRL_H
#define KORVANE_PLATFORM_WIN32_API_COMMCTRL_H

#include "platform/win32/api/windef.h"

#define PROGRESS_CLASSA "msctls_progress32"
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)

// Registers the common control classes. Here they always exist; kept for the call's sake.
void InitCommonControls();

#endif
