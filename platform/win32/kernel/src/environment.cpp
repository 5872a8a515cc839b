// SPDX-License-Identifier: MIT
// The process's environment variables.
#include <cstdlib>
#include <cstring>

#include "platform/win32/api/winbase.h"

DWORD GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize) {
    const char* value = lpName ? std::getenv(lpName) : nullptr;
    if (value == nullptr) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    const DWORD length = static_cast<DWORD>(std::strlen(value));
    // The two results count differently: for the value "COM3", a missing buffer or one under 5
    // bytes returns 5, zero included, while a successful copy returns 4.
    if (lpBuffer == nullptr || nSize <= length)
        return length + 1;
    std::memcpy(lpBuffer, value, length + 1);
    return length;
}
