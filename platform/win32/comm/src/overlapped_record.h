// SPDX-License-Identifier: MIT
// The caller's OVERLAPPED record of a transfer, kept as Windows keeps it: its event is reset when
// the transfer starts and set when it completes; Internal holds STATUS_PENDING meanwhile, then
// the outcome, InternalHigh the byte count. Internal.
#ifndef KORVANE_PLATFORM_WIN32_COMM_SRC_OVERLAPPED_RECORD_H
#define KORVANE_PLATFORM_WIN32_COMM_SRC_OVERLAPPED_RECORD_H

#include "platform/win32/api/commapi.h"

namespace win32 {

// Starts a transfer of `function` on the record. False, with the last error, for a record whose
// event is not an event (ERROR_INVALID_HANDLE: a record never zeroed) or that has none.
bool BeginRecord(OVERLAPPED& record, const char* function);
// The transfer is over: error (ERROR_SUCCESS for none) and count go into the record, then its
// event is set.
void CompleteRecord(OVERLAPPED& record, DWORD error, DWORD count);
// What GetOverlappedResult reports for the record.
BOOL RecordResult(OVERLAPPED& record, LPDWORD done, BOOL wait);

}  // namespace win32

#endif
