// SPDX-License-Identifier: MIT
#include "platform/serial_line/src/wait_tier_windows.h"

namespace serial_line {

// Runs one wait at a time on its own thread. Start fills handles_ and sets start_; the thread
// waits, sets ready_ unless stop_ ended the wait, then sets idle_. handles_ has no lock, so Stop
// must return before the next Start.
WaitTier::WaitTier()
    : start_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      ready_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      idle_(CreateEventW(nullptr, TRUE, TRUE, nullptr)),
      thread_([this] { Run(); }) {}

WaitTier::~WaitTier() {
    Stop();
    quit_.store(true, std::memory_order_release);
    SetEvent(start_);
    thread_.join();
    for (HANDLE event : {start_, stop_, ready_, idle_})
        CloseHandle(event);
}

void WaitTier::Start(const HANDLE* handles, std::size_t count) {
    ResetEvent(ready_);
    ResetEvent(stop_);
    // Reset here rather than in the thread, so a Stop right after Start cannot see the old idle
    // state and return early.
    ResetEvent(idle_);
    handles_.assign(handles, handles + count);
    handles_.push_back(stop_);
    SetEvent(start_);
}

void WaitTier::Stop() {
    SetEvent(stop_);
    WaitForSingleObject(idle_, INFINITE);
}

// A failed wait (a handle closed too early) wakes the caller too, which then looks at each
// handle itself.
void WaitTier::Run() {
    for (;;) {
        WaitForSingleObject(start_, INFINITE);
        if (quit_.load(std::memory_order_acquire))
            return;
        const DWORD count = static_cast<DWORD>(handles_.size());
        const DWORD ready = WaitForMultipleObjects(count, handles_.data(), FALSE, INFINITE);
        // stop_ is last in the list, so index count - 1 means Stop ended the wait.
        if (ready != WAIT_OBJECT_0 + count - 1)
            SetEvent(ready_);
        SetEvent(idle_);
    }
}

}  // namespace serial_line
