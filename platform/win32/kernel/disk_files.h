// SPDX-License-Identifier: MIT
// Files of the disk behind HANDLE values, for the calls of comm/ that take any handle or name:
// CreateFileA opens every name that is no COM port here, and ReadFile reads such a file here.
#ifndef KORVANE_PLATFORM_WIN32_KERNEL_DISK_FILES_H
#define KORVANE_PLATFORM_WIN32_KERNEL_DISK_FILES_H

#include "platform/win32/api/commapi.h"
#include "platform/win32/api/winbase.h"

namespace win32 {

// CreateFileA for a file (winbase.h): its handle, or INVALID_HANDLE_VALUE with the last error.
HANDLE OpenDiskFile(LPCSTR path, DWORD access, DWORD share, DWORD creation, DWORD flags);

// Whether the handle is a file OpenDiskFile opened.
bool IsDiskFile(HANDLE handle);

// ReadFile on such a file: at most `count` bytes from its position on, without waiting.
BOOL ReadDiskFile(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED record);

}  // namespace win32

#endif
