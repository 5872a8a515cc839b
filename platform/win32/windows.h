// Everything of the Windows API subset in one include, as programs expect.
#ifndef KORVANE_PLATFORM_WIN32_WINDOWS_H
#define KORVANE_PLATFORM_WIN32_WINDOWS_H

#include "platform/win32/windef.h"
#include "platform/win32/winbase.h"
#include "platform/win32/winuser.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/commapi.h"

#endif
