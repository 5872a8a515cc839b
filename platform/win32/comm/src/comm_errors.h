// SPDX-License-Identifier: MIT
// How the serial functions turn what the line reports into the Windows error they report.
#ifndef KORVANE_PLATFORM_WIN32_COMM_SRC_COMM_ERRORS_H
#define KORVANE_PLATFORM_WIN32_COMM_SRC_COMM_ERRORS_H

#include "platform/win32/api/windef.h"
#include "platform/serial_line/status.h"

namespace win32 {

// The Windows error for a line's status; ERROR_GEN_FAILURE for one with no closer match.
DWORD ErrorFromStatus(const serial_line::Status& status);

// The error of a transfer that ended with `status`: a close during the transfer aborts it, as
// closing a handle cancels what is under way on it.
DWORD TransferError(const serial_line::Status& status);

// Sets the last error and returns FALSE, the usual ending of a failed call.
BOOL FailWith(DWORD error);
// TRUE for a status without error; else FALSE with its Windows error as the last error.
BOOL Succeeded(const serial_line::Status& status);

}  // namespace win32

#endif
