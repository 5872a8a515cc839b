// SPDX-License-Identifier: MIT
// The moment a call gives up, on the steady clock; a deadline that never comes means no limit.
#ifndef KORVANE_PLATFORM_SERIAL_LINE_DEADLINE_H
#define KORVANE_PLATFORM_SERIAL_LINE_DEADLINE_H

#include <chrono>
#include <cstdint>

namespace serial_line {

class Deadline {
public:
    static Deadline Never() { return Deadline(); }
    static Deadline AfterMs(std::uint64_t ms);
    static Deadline At(std::chrono::steady_clock::time_point when);

    // The wait allowed now, for poll: -1 for no limit, 0 once passed, capped at capMs (when
    // capMs is not negative).
    int PollTimeoutMs(int capMs) const;
    bool HasPassed() const;

private:
    bool limited_ = false;
    std::chrono::steady_clock::time_point when_;
};

}  // namespace serial_line

#endif
