// SPDX-License-Identifier: MIT
#include "platform/win32/comm/src/read_rule.h"

#include <cstdint>

namespace win32 {

ReadRule ReadRuleFor(const COMMTIMEOUTS& timeouts, DWORD count) {
    ReadRule rule;
    const DWORD interval = timeouts.ReadIntervalTimeout;
    const DWORD multiplier = timeouts.ReadTotalTimeoutMultiplier;
    const DWORD constant = timeouts.ReadTotalTimeoutConstant;
    if (interval == MAXDWORD && multiplier == 0 && constant == 0) {
        // IsOver is then true after the first look at the queue, so Read never gets to the wait,
        // and neither a deadline nor an interval is needed.
        rule.returnsAtOnce = true;
        return rule;
    }
    // A constant of 0 or MAXDWORD falls through to the general form, where this interval counts as
    // none.
    if (interval == MAXDWORD && multiplier == MAXDWORD && constant != 0 && constant != MAXDWORD) {
        rule.endsWithFirstBytes = true;
        rule.total = serial_line::Deadline::AfterMs(constant);
        return rule;
    }
    // Widened before multiplying, because a DWORD product would wrap: 1,000,000 ms per byte for
    // 5,000 bytes is 5,000,000,000 ms, past the 32-bit range.
    const std::uint64_t totalMs = std::uint64_t{multiplier} * count + constant;
    if (totalMs != 0)
        rule.total = serial_line::Deadline::AfterMs(totalMs);
    // An interval of MAXDWORD outside the two forms above is a pause no line makes.
    rule.intervalMs = interval == MAXDWORD ? 0 : interval;
    return rule;
}

bool AreValidTimeouts(const COMMTIMEOUTS& timeouts) {
    return !(timeouts.ReadIntervalTimeout == MAXDWORD &&
             timeouts.ReadTotalTimeoutMultiplier == MAXDWORD &&
             timeouts.ReadTotalTimeoutConstant == MAXDWORD);
}

}  // namespace win32
