// SPDX-License-Identifier: MIT
#ifndef KORVANE_TOOLS_DEVSIM_WAKER_H
#define KORVANE_TOOLS_DEVSIM_WAKER_H

// A stop signal the simulator's thread can sleep on and poll together with the line: every wait
// of that thread ends at once when Stop is called from another thread.

#include <chrono>

namespace devsim {

using Clock = std::chrono::steady_clock;

class Waker {
public:
    Waker();
    ~Waker();
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;

    bool ok() const { return read_fd_ >= 0; }
    int fd() const { return read_fd_; }  // readable once stopped

    void Stop();
    bool Stopped() const;

    // Sleep until `deadline`; false when stopped first.
    bool SleepUntil(Clock::time_point deadline) const;
    bool SleepFor(Clock::duration duration) const { return SleepUntil(Clock::now() + duration); }

private:
    int read_fd_ = -1;
    int write_fd_ = -1;
};

}  // namespace devsim

#endif  // KORVANE_TOOLS_DEVSIM_WAKER_H
