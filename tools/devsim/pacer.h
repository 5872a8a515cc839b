// SPDX-License-Identifier: MIT
#ifndef KORVANE_TOOLS_DEVSIM_PACER_H
#define KORVANE_TOOLS_DEVSIM_PACER_H

// Line time for a pty, which has none of its own. A byte takes 10 bit times (start, 8 data,
// stop). Written bytes leave one per byte time, each reaching the host at the end of its slot;
// a received byte counts as arriving one byte time after it was read or after the byte before
// it arrived, whichever is later, and the device acts on it only then. So a 142-byte frame that
// a host wrote at once arrives over 74 ms at 19200.

#include <chrono>

#include "tools/devsim/waker.h"

namespace devsim {

class LinePacer {
public:
    explicit LinePacer(int baud);

    bool enabled() const { return byte_time_ > Clock::duration::zero(); }
    Clock::duration byte_time() const { return byte_time_; }

    // When a byte read at `read_time` has arrived on the paced line.
    Clock::time_point Arrival(Clock::time_point read_time);

    // When the next byte may be written, and the same for the one after it.
    Clock::time_point NextSendSlot(Clock::time_point now);
    Clock::time_point SendDone() const { return send_free_; }

private:
    Clock::duration byte_time_{};
    Clock::time_point last_arrival_{};
    Clock::time_point send_free_{};
};

}  // namespace devsim

#endif  // KORVANE_TOOLS_DEVSIM_PACER_H
