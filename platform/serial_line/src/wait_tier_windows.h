// SPDX-License-Identifier: MIT
// The second tier of the wait over many lines on Windows: WaitForMultipleObjects takes at most
// 64 handles, so past that each tier, a thread of its own, waits on up to 63 of them and raises
// one event of its own when any is set; the wait sleeps on the tiers' events.
#ifndef KORVANE_PLATFORM_SERIAL_LINE_SRC_WAIT_TIER_WINDOWS_H
#define KORVANE_PLATFORM_SERIAL_LINE_SRC_WAIT_TIER_WINDOWS_H

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace serial_line {

class WaitTier {
public:
    // The handles one tier waits on: one call's worth, less the tier's own stop event.
    static constexpr std::size_t kMostHandles = MAXIMUM_WAIT_OBJECTS - 1;

    WaitTier();
    ~WaitTier();
    WaitTier(const WaitTier&) = delete;
    WaitTier& operator=(const WaitTier&) = delete;

    // Starts waiting on `count` handles (at most kMostHandles); Ready() is set once one is.
    void Start(const HANDLE* handles, std::size_t count);
    HANDLE Ready() const { return ready_; }
    // Ends the wait; returns once the thread no longer waits on the handles, which the caller
    // may then close.
    void Stop();

private:
    void Run();

    HANDLE start_ = nullptr;       // auto-reset: a wait to begin, or the end
    HANDLE stop_ = nullptr;        // manual-reset: the wait under way is over
    HANDLE ready_ = nullptr;       // manual-reset: one of the handles is set
    HANDLE idle_ = nullptr;        // manual-reset: no wait under way
    std::vector<HANDLE> handles_;  // the thread's between Start and Stop
    std::atomic<bool> quit_{false};
    std::thread thread_;
};

}  // namespace serial_line

#endif
