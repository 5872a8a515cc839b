// SPDX-License-Identifier: MIT
// Everything of the Windows API subset in one include, as programs expect.
#ifndef KORVANE_PLATFORM_WIN32_API_WINDOWS_H
#define KORVANE_PLATFORM_WIN32_API_WINDOWS_H

#include "platform/win32/api/windef.h"
#include "platform/win32/api/winbase.h"
#include "platform/win32/api/winuser.h"
#include "platform/win32/api/commctrl.h"
#include "platform/win32/api/commapi.h"
#include "platform/win32/api/commdlg.h"
#include "platform/win32/api/winreg.h"

#endif
