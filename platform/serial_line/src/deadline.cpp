// SPDX-License-Identifier: MIT
#include "serial_line/deadline.h"

#include <algorithm>

namespace serial_line {

Deadline Deadline::AfterMs(std::uint64_t ms) {
    return At(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms));
}

Deadline Deadline::At(std::chrono::steady_clock::time_point when) {
    Deadline deadline;
    deadline.m_bLimited = true;
    deadline.m_when = when;
    return deadline;
}

int Deadline::PollTimeoutMs(int capMs) const {
    if (!m_bLimited)
        return capMs;
    using namespace std::chrono;
    const auto left = ceil<milliseconds>(m_when - steady_clock::now()).count();
    const long long allowed = std::max<long long>(left, 0);
    return static_cast<int>(capMs < 0 ? std::min<long long>(allowed, 1 << 30)
                                      : std::min<long long>(allowed, capMs));
}

bool Deadline::HasPassed() const {
    return m_bLimited && std::chrono::steady_clock::now() >= m_when;
}

}  // namespace serial_line
