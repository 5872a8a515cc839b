// SPDX-License-Identifier: MIT
#include "platform/win32/comm/src/comm_errors.h"

#include <cerrno>

#include "platform/win32/api/winbase.h"

namespace win32 {
namespace {

using serial_line::Error;

struct CodeMapping {
    Error code;
    DWORD error;
};

// A port that is held elsewhere reads as access denied, as Windows reports a busy COM port.
constexpr CodeMapping kCodeMappings[] = {
    {Error::kNone, ERROR_SUCCESS},
    {Error::kNotFound, ERROR_FILE_NOT_FOUND},
    {Error::kBusy, ERROR_ACCESS_DENIED},
    {Error::kNoPermission, ERROR_ACCESS_DENIED},
    {Error::kBadArgument, ERROR_INVALID_PARAMETER},
    {Error::kUnsupportedFormat, ERROR_INVALID_PARAMETER},
    {Error::kAborted, ERROR_OPERATION_ABORTED},
    {Error::kClosed, ERROR_INVALID_HANDLE},
};

struct ErrnoMapping {
    int errnoValue;
    DWORD error;
};

// Everything else is told by the system's own cause.
constexpr ErrnoMapping kErrnoMappings[] = {
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {EBADF, ERROR_INVALID_HANDLE},
    {ENOTTY, ERROR_INVALID_HANDLE},
};

}  // namespace

// The line's own code is looked up first, and errno counts only when that code has no entry: kBusy
// gives ERROR_ACCESS_DENIED whatever errno holds. A status that matches neither table, such as one
// with EIO, ends as ERROR_GEN_FAILURE.
DWORD ErrorFromStatus(const serial_line::Status& status) {
    for (const CodeMapping& mapping : kCodeMappings) {
        if (mapping.code == status.error)
            return mapping.error;
    }
    for (const ErrnoMapping& mapping : kErrnoMappings) {
        if (mapping.errnoValue == status.sysErrno)
            return mapping.error;
    }
    return ERROR_GEN_FAILURE;
}

DWORD TransferError(const serial_line::Status& status) {
    if (status.ok())
        return ERROR_SUCCESS;
    // kClosed has to be caught before the table, which would turn it into ERROR_INVALID_HANDLE.
    return status.error == Error::kClosed ? ERROR_OPERATION_ABORTED : ErrorFromStatus(status);
}

// Also used for ERROR_IO_PENDING, where FALSE means that the transfer has started.
BOOL FailWith(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// Success leaves the last error as it was. In a chain joined with ||, the first failure stops the
// evaluation, so its error is the one reported.
BOOL Succeeded(const serial_line::Status& status) {
    return status.ok() ? TRUE : FailWith(ErrorFromStatus(status));
}

}  // namespace win32
