// SPDX-License-Identifier: MIT
// The queue, mask, timeout, status and transfer calls on an open COM port.
#include "platform/win32/comm/src/comm_errors.h"
#include "platform/win32/comm/src/comm_port.h"
#include "platform/win32/api/commapi.h"
#include "platform/win32/trace/trace.h"

namespace win32 {
namespace {

// Every operation finishes before it returns; the record then tells the same as the call did.
BOOL Finish(BOOL ok, DWORD count, LPDWORD done, LPOVERLAPPED overlapped) {
    if (done != nullptr)
        *done = count;
    if (ok && overlapped != nullptr) {
        overlapped->Internal = ERROR_SUCCESS;
        overlapped->InternalHigh = count;
        if (overlapped->hEvent != nullptr)
            SetEvent(overlapped->hEvent);
    }
    return ok;
}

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

// The one read mode here: take what is queued and return at once.
bool ReadsReturnAtOnce(const COMMTIMEOUTS& timeouts) {
    return timeouts.ReadIntervalTimeout == MAXDWORD && timeouts.ReadTotalTimeoutMultiplier == 0 &&
           timeouts.ReadTotalTimeoutConstant == 0;
}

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
    if (timeouts == nullptr)
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    if (!win32::ReadsReturnAtOnce(*timeouts)) {
        win32::TraceFixme("SetCommTimeouts",
                          "read timeouts " + std::to_string(timeouts->ReadIntervalTimeout) + ", " +
                              std::to_string(timeouts->ReadTotalTimeoutMultiplier) + ", " +
                              std::to_string(timeouts->ReadTotalTimeoutConstant) +
                              " are not supported (reads return at once), failing");
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    }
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
    auto port = win32::TransferPort(handle, buffer, count, done);
    if (!port)
        return FALSE;
    DWORD got = 0;
    const BOOL ok = port->Read(static_cast<BYTE*>(buffer), count, &got);
    return win32::Finish(ok, got, done, overlapped);
}

BOOL WriteFile(HANDLE handle, LPCVOID data, DWORD count, LPDWORD done, LPOVERLAPPED overlapped) {
    auto port = win32::TransferPort(handle, data, count, done);
    if (!port)
        return FALSE;
    DWORD sent = 0;
    const BOOL ok = port->WriteAndDrain(static_cast<const BYTE*>(data), count, &sent);
    return win32::Finish(ok, sent, done, overlapped);
}

BOOL GetOverlappedResult(HANDLE, LPOVERLAPPED overlapped, LPDWORD done, BOOL) {
    if (overlapped == nullptr)
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    if (done != nullptr)
        *done = static_cast<DWORD>(overlapped->InternalHigh);
    if (overlapped->Internal != ERROR_SUCCESS) {
        return win32::FailWith(static_cast<DWORD>(overlapped->Internal));
    }
    return TRUE;
}
