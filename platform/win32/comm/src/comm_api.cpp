// SPDX-License-Identifier: MIT
// The queue, mask, timeout, status and transfer calls on an open COM port; a read of a file is
// the kernel's.
#include "platform/win32/comm/src/comm_errors.h"
#include "platform/win32/comm/src/comm_port.h"
#include "platform/win32/comm/src/overlapped_record.h"
#include "platform/win32/api/commapi.h"
#include "platform/win32/kernel/disk_files.h"
#include "platform/win32/trace/trace.h"

namespace win32 {
namespace {

// The port of a read or write whose arguments hold up; null, with the last error, if not.
std::shared_ptr<ComPort> TransferPort(HANDLE handle, LPCVOID buffer, DWORD count, LPDWORD done) {
    if (done != nullptr)
        *done = 0;
    auto port = FindTerminalPort(handle);
    if (port && buffer == nullptr && count != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return port;
}

// What the terminal's input queue in the kernel holds at the least (the line discipline's).
constexpr DWORD kKernelInputQueueBytes = 4096;

}  // namespace
}  // namespace win32

// A terminal's queues are the kernel's: the input queue holds at least kKernelInputQueueBytes,
// and a write takes any number of bytes, since it returns once they have all gone out.
BOOL SetupComm(HANDLE handle, DWORD dwInQueue, DWORD) {
    if (dwInQueue > win32::kKernelInputQueueBytes)
        win32::TraceFixme("SetupComm", "an input queue of " + std::to_string(dwInQueue) +
                                           " bytes is not supported, the kernel's holds " +
                                           std::to_string(win32::kKernelInputQueueBytes));
    return win32::FindTerminalPort(handle) ? TRUE : FALSE;
}

BOOL SetCommMask(HANDLE handle, DWORD eventMask) {
    auto port = win32::FindTerminalPort(handle);
    if (!port)
        return FALSE;
    port->SetEventMask(eventMask);
    return TRUE;
}

BOOL SetCommTimeouts(HANDLE handle, LPCOMMTIMEOUTS timeouts) {
    auto port = win32::FindTerminalPort(handle);
    if (!port)
        return FALSE;
    if (timeouts == nullptr || !win32::AreValidTimeouts(*timeouts))
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    port->SetTimeouts(*timeouts);
    return TRUE;
}

BOOL ClearCommError(HANDLE handle, LPDWORD errors, LPCOMSTAT status) {
    if (errors != nullptr)
        *errors = 0;
    auto port = win32::FindTerminalPort(handle);
    if (!port)
        return FALSE;
    std::size_t received = 0;
    std::size_t unsent = 0;
    serial_line::Line& line = port->Line();
    if (!win32::Succeeded(line.QueuedInput(&received)) ||
        !win32::Succeeded(line.QueuedOutput(&unsent))) {
        return FALSE;
    }
    if (status != nullptr) {
        status->cbInQue = static_cast<DWORD>(received);
        status->cbOutQue = static_cast<DWORD>(unsent);
    }
    return TRUE;
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED overlapped) {
    if (win32::IsDiskFile(handle))
        return win32::ReadDiskFile(handle, buffer, count, done, overlapped);
    auto port = win32::TransferPort(handle, buffer, count, done);
    if (!port)
        return FALSE;
    return port->Read(static_cast<BYTE*>(buffer), count, done, overlapped);
}

BOOL WriteFile(HANDLE handle, LPCVOID data, DWORD count, LPDWORD done, LPOVERLAPPED overlapped) {
    auto port = win32::TransferPort(handle, data, count, done);
    if (!port)
        return FALSE;
    return port->Write(static_cast<const BYTE*>(data), count, done, overlapped);
}

BOOL GetOverlappedResult(HANDLE, LPOVERLAPPED overlapped, LPDWORD done, BOOL wait) {
    if (overlapped == nullptr)
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    return win32::RecordResult(*overlapped, done, wait);
}
