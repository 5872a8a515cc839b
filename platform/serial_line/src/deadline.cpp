// SPDX-License-Identifier: MIT
#include "platform/serial_line/deadline.h"

#include <algorithm>

namespace serial_line {

// Keeps an optional point on the steady clock, which clock changes do not move, and turns it into
// poll timeouts.
Deadline Deadline::AfterMs(std::uint64_t ms) {
    return At(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms));
}

Deadline Deadline::At(std::chrono::steady_clock::time_point when) {
    Deadline deadline;
    deadline.limited_ = true;
    deadline.when_ = when;
    return deadline;
}

int Deadline::PollTimeoutMs(int capMs) const {
    if (!limited_)
        return capMs;
    using namespace std::chrono;
    // Rounded up: 0.3 ms left gives 1, not 0, so a poll loop does not spin through the last
    // fraction.
    const auto left = ceil<milliseconds>(when_ - steady_clock::now()).count();
    const long long allowed = std::max<long long>(left, 0);
    // A negative cap means none; 1 << 30 then keeps the result within int.
    return static_cast<int>(capMs < 0 ? std::min<long long>(allowed, 1 << 30)
                                      : std::min<long long>(allowed, capMs));
}

bool Deadline::HasPassed() const {
    return limited_ && std::chrono::steady_clock::now() >= when_;
}

}  // namespace serial_line
