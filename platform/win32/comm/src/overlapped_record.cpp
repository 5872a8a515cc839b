// SPDX-License-Identifier: MIT
#include "platform/win32/comm/src/overlapped_record.h"

#include "platform/win32/api/winbase.h"
#include "platform/win32/comm/src/comm_errors.h"
#include "platform/win32/trace/trace.h"

namespace win32 {
namespace {

// A failed transfer's status: the error severity bits, then the Windows error.
constexpr ULONG_PTR kErrorStatus = 0xC0000000u;

ULONG_PTR StatusOf(const OVERLAPPED& record) {
    return __atomic_load_n(&record.Internal, __ATOMIC_ACQUIRE);
}

}  // namespace

bool BeginRecord(OVERLAPPED& record, const char* function) {
    if (record.hEvent == nullptr) {
        // Windows would signal the port's handle instead; nothing here waits on a port.
        TraceFixme(function, "a record without an event is not supported, failing");
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (!ResetEvent(record.hEvent))
        return false;  // ERROR_INVALID_HANDLE, as Windows reports a record's bad event
    record.InternalHigh = 0;
    __atomic_store_n(&record.Internal, ULONG_PTR{STATUS_PENDING}, __ATOMIC_RELEASE);
    return true;
}

void CompleteRecord(OVERLAPPED& record, DWORD error, DWORD count) {
    const HANDLE event = record.hEvent;
    record.InternalHigh = count;
    const ULONG_PTR status = error == ERROR_SUCCESS ? 0 : kErrorStatus | error;
    __atomic_store_n(&record.Internal, status, __ATOMIC_RELEASE);
    SetEvent(event);
}

BOOL RecordResult(OVERLAPPED& record, LPDWORD done, BOOL wait) {
    if (StatusOf(record) == STATUS_PENDING) {
        if (!wait)
            return FailWith(ERROR_IO_INCOMPLETE);
        if (WaitForSingleObject(record.hEvent, INFINITE) != WAIT_OBJECT_0)
            return FALSE;
    }
    if (done != nullptr)
        *done = static_cast<DWORD>(record.InternalHigh);
    const ULONG_PTR status = StatusOf(record);
    return status == 0 ? TRUE : FailWith(static_cast<DWORD>(status & 0xFFFF));
}

}  // namespace win32
