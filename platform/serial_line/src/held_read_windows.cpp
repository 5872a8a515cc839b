// SPDX-License-Identifier: MIT
#include "platform/serial_line/src/held_read_windows.h"

#include "platform/serial_line/src/errors_windows.h"

namespace serial_line {

// The cancel of our own cutting off ends the read with ERROR_OPERATION_ABORTED, which from the
// driver alone would mean the device has gone.
Status ReadHeldBytes(HANDLE port, OVERLAPPED* io, void* buffer, DWORD count, DWORD* got) {
    *got = 0;
    if (ReadFile(port, buffer, count, got, io))
        return Status{};
    if (GetLastError() != ERROR_IO_PENDING)
        return StatusFromIoError(GetLastError());
    const bool cutOff = WaitForSingleObject(io->hEvent, kHeldReadMs) != WAIT_OBJECT_0;
    if (cutOff)
        CancelIoEx(port, io);
    if (GetOverlappedResult(port, io, got, TRUE))
        return Status{};
    const DWORD error = GetLastError();
    if (cutOff && error == ERROR_OPERATION_ABORTED)
        return Status{};
    return StatusFromIoError(error);
}

}  // namespace serial_line
