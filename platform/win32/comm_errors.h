// How the serial functions turn a failed system call into the Windows error they report.
#ifndef KORVANE_PLATFORM_WIN32_COMM_ERRORS_H
#define KORVANE_PLATFORM_WIN32_COMM_ERRORS_H

#include "platform/win32/api/windef.h"

namespace win32 {

// The Windows error for an errno value; ERROR_GEN_FAILURE for one with no closer match.
DWORD ErrorFromErrno(int errnoValue);

// Sets the last error and returns FALSE, the usual ending of a failed call.
BOOL FailWith(DWORD error);
BOOL FailWithErrno(int errnoValue);

}  // namespace win32

#endif
