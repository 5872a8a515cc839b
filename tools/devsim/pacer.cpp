// SPDX-License-Identifier: MIT
#include "tools/devsim/pacer.h"

#include <algorithm>

namespace devsim {

namespace {

// Keeps two separate clocks for a paced line, one for received and one for sent bytes, each moving
// on one byte time from the later of the caller's time and its own last value.
constexpr int kBitsPerByte = 10;  // start bit, 8 data bits, stop bit

}  // namespace

LinePacer::LinePacer(int baud) {
    if (baud > 0) {
        // At 19200 baud this is 10000000000 / 19200 = 520833 ns. A baud of 0 or less leaves it
        // zero, which enabled() reports as off.
        byte_time_ = std::chrono::duration_cast<Clock::duration>(
            std::chrono::nanoseconds(1000000000LL * kBitsPerByte / baud));
    }
}

Clock::time_point LinePacer::Arrival(Clock::time_point read_time) {
    last_arrival_ = std::max(read_time, last_arrival_) + byte_time_;
    return last_arrival_;
}

Clock::time_point LinePacer::NextSendSlot(Clock::time_point now) {
    const Clock::time_point slot = std::max(now, send_free_);
    send_free_ = slot + byte_time_;
    return slot;
}

}  // namespace devsim
