// SPDX-License-Identifier: MIT
// When a read ends, under the port's timeouts as Windows documents them. Internal.
//
//   MAXDWORD, 0, 0          at once, with what has arrived (nothing included)
//   MAXDWORD, MAXDWORD, n   at once with what has arrived; else with the first byte to come, or
//                           with nothing after n ms (0 < n < MAXDWORD)
//   otherwise               when every byte asked for has come; or, with nothing more, once
//                           multiplier * count + constant ms have passed since the call (0 and
//                           0: never), or once the interval has passed since the last byte
//                           (0: never; the interval starts with the first byte)
#ifndef KORVANE_PLATFORM_WIN32_COMM_SRC_READ_RULE_H
#define KORVANE_PLATFORM_WIN32_COMM_SRC_READ_RULE_H

#include "platform/serial_line/deadline.h"
#include "platform/win32/api/commapi.h"

namespace win32 {

struct ReadRule {
    bool returnsAtOnce = false;
    bool endsWithFirstBytes = false;
    serial_line::Deadline total;  // from the call on
    DWORD intervalMs = 0;         // 0: no interval timeout
};

ReadRule ReadRuleFor(const COMMTIMEOUTS& timeouts, DWORD count);

// The timeouts SetCommTimeouts refuses: all three read values MAXDWORD.
bool AreValidTimeouts(const COMMTIMEOUTS& timeouts);

}  // namespace win32

#endif
