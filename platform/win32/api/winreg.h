// SPDX-License-Identifier: MIT
// Registry keys as the device calls open them (SetupDiOpenDevRegKey): a device's own key and
// the values in it. No other key is known here.
#ifndef KORVANE_PLATFORM_WIN32_API_WINREG_H
#define KORVANE_PLATFORM_WIN32_API_WINREG_H

#include "platform/win32/api/windef.h"

struct HKEY__;
using HKEY = HKEY__*;
using REGSAM = DWORD;

#define KEY_QUERY_VALUE 0x0001
#define KEY_READ 0x20019

#define REG_NONE 0
#define REG_SZ 1
#define REG_MULTI_SZ 7

// A value of the key: its type, and its bytes (a REG_SZ with its zero). With data null, or
// *cbData too small (ERROR_MORE_DATA), *cbData tells the size it needs. ERROR_FILE_NOT_FOUND
// for a value the key does not hold. Returns an error code, ERROR_SUCCESS for none.
LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                      LPBYTE lpData, LPDWORD lpcbData);
LONG RegCloseKey(HKEY hKey);

#endif
