// SPDX-License-Identifier: MIT
// The wait over many lines on Windows: WaitForMultipleObjects over the points' input events and
// the output events of the lines with bytes to send; past 64 handles partly over the events of
// a second tier of waits (wait_tier_windows.h). After the wake every handle is looked at, so
// that one busy line first in the list does not hide the others.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/serial_line/line_wait.h"
#include "platform/serial_line/src/errors_windows.h"
#include "platform/serial_line/src/wait_tier_windows.h"

namespace serial_line {
namespace {

// The system timer at 1 ms while the wait exists: at the default 15.6 ms tick a 10 ms timeout
// would last 15.6 ms, and so would a caller's 10 ms period.
class TimerPeriod {
public:
    TimerPeriod() : set_(timeBeginPeriod(1) == TIMERR_NOERROR) {}
    ~TimerPeriod() {
        if (set_)
            timeEndPeriod(1);
    }
    TimerPeriod(const TimerPeriod&) = delete;
    TimerPeriod& operator=(const TimerPeriod&) = delete;

private:
    bool set_;
};

DWORD TimeoutOf(int timeoutMs) {
    return timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
}

}  // namespace

// Windows keeps no set between waits, so every turn hands over its handles afresh; the keys
// are of no use here.
struct LineWait::State {
    struct Watched {
        HANDLE handle;
        std::size_t index;
        unsigned event;
    };
    std::vector<Watched> watched;
    std::vector<unsigned> events;  // by index, after the wait
    std::vector<std::unique_ptr<WaitTier>> tiers;
    TimerPeriod period;

    Status WaitInTiers(const std::vector<HANDLE>& handles, DWORD timeout);
    void CollectReady(const std::vector<HANDLE>& handles);
};

LineWait::LineWait() : state_(std::make_unique<State>()) {}

LineWait::~LineWait() = default;

void LineWait::Clear() {
    state_->watched.clear();
    state_->events.clear();
}

void LineWait::Watch(const void*, const WaitPoint& point, bool wantsToWrite) {
    const std::size_t index = state_->events.size();
    state_->events.push_back(0);
    if (point.input)
        state_->watched.push_back({static_cast<HANDLE>(point.input), index, kLineReadable});
    if (wantsToWrite && point.output)
        state_->watched.push_back({static_cast<HANDLE>(point.output), index, kLineWritable});
}

// The first handles straight, the rest in as few tiers as hold them, the loop waiting on the
// tiers' events beside its own handles: 65 handles take one tier of two.
Status LineWait::State::WaitInTiers(const std::vector<HANDLE>& handles, DWORD timeout) {
    std::size_t count = 1;
    while (MAXIMUM_WAIT_OBJECTS - count + count * WaitTier::kMostHandles < handles.size())
        ++count;
    if (count >= MAXIMUM_WAIT_OBJECTS)
        return Status{Error::kTooManyLines, 0};
    while (tiers.size() < count)
        tiers.push_back(std::make_unique<WaitTier>());
    const std::size_t direct = MAXIMUM_WAIT_OBJECTS - count;
    std::vector<HANDLE> waited(handles.begin(), handles.begin() + static_cast<long>(direct));
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t first = direct + i * WaitTier::kMostHandles;
        tiers[i]->Start(handles.data() + first,
                        std::min(WaitTier::kMostHandles, handles.size() - first));
        waited.push_back(tiers[i]->Ready());
    }
    const DWORD result =
        WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, waited.data(), FALSE, timeout);
    for (std::size_t i = 0; i < count; ++i)
        tiers[i]->Stop();
    if (result == WAIT_FAILED)
        return StatusFromWinError(GetLastError());
    return Status{};
}

// Every handle set now, in one call more than there are: a wait on a run of handles names the
// first one set, and none before it is. The events are all manual-reset, so looking at one
// takes nothing away.
void LineWait::State::CollectReady(const std::vector<HANDLE>& handles) {
    std::size_t from = 0;
    while (from < handles.size()) {
        const DWORD count =
            static_cast<DWORD>(std::min<std::size_t>(MAXIMUM_WAIT_OBJECTS, handles.size() - from));
        const DWORD result = WaitForMultipleObjects(count, handles.data() + from, FALSE, 0);
        if (result >= WAIT_OBJECT_0 + count) {
            from += count;  // none of the run is set
            continue;
        }
        const Watched& watched = this->watched[from + (result - WAIT_OBJECT_0)];
        events[watched.index] |= watched.event;
        from += result - WAIT_OBJECT_0 + 1;
    }
}

Status LineWait::Wait(int timeoutMs) {
    std::fill(state_->events.begin(), state_->events.end(), 0u);
    std::vector<HANDLE> handles;
    for (const State::Watched& watched : state_->watched)
        handles.push_back(watched.handle);
    const DWORD timeout = TimeoutOf(timeoutMs);
    if (handles.empty()) {
        Sleep(timeout == INFINITE ? 0 : timeout);
    } else if (handles.size() > MAXIMUM_WAIT_OBJECTS) {
        const Status status = state_->WaitInTiers(handles, timeout);
        if (!status.ok())
            return status;
    } else if (WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                                      timeout) == WAIT_FAILED) {
        return StatusFromWinError(GetLastError());
    }
    state_->CollectReady(handles);
    return Status{};
}

unsigned LineWait::EventsOf(std::size_t index) const {
    return index < state_->events.size() ? state_->events[index] : 0u;
}

}  // namespace serial_line
