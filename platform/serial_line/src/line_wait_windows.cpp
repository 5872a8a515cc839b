// SPDX-License-Identifier: MIT
// The wait over many lines on Windows: WaitForMultipleObjects over the points' input events and
// the output events of the lines with bytes to send; past 64 handles partly over the events of
// a second tier of waits (wait_tier_windows.h). After the wake every handle is looked at, so
// that one busy line first in the list does not hide the others.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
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

// Windows keeps no set between waits, so every wait hands over the set's handles afresh; the
// list of them is made again only after the set changed.
struct LineWait::State {
    struct Point {
        HANDLE input;
        HANDLE output;
        bool wantsToWrite;
    };
    struct Watched {
        HANDLE handle;
        const void* key;
        unsigned event;
    };
    std::unordered_map<const void*, Point> points;
    bool changed = false;
    std::vector<Watched> watched;  // the points' handles, a key's next to each other
    std::vector<HANDLE> handles;   // the same, as the waits take them
    std::vector<ReadyLine> ready;
    std::vector<std::unique_ptr<WaitTier>> tiers;
    TimerPeriod period;

    void List();
    Status WaitInTiers(DWORD timeout);
    void CollectReady();
};

LineWait::LineWait() : state_(std::make_unique<State>()) {}

LineWait::~LineWait() = default;

void LineWait::Set(const void* key, const WaitPoint& point, bool wantsToWrite) {
    const State::Point wanted{static_cast<HANDLE>(point.input), static_cast<HANDLE>(point.output),
                              wantsToWrite};
    State::Point& held = state_->points[key];
    if (held.input != wanted.input || held.output != wanted.output ||
        held.wantsToWrite != wanted.wantsToWrite) {
        held = wanted;
        state_->changed = true;
    }
}

void LineWait::Remove(const void* key) {
    if (state_->points.erase(key) != 0)
        state_->changed = true;
}

void LineWait::State::List() {
    watched.clear();
    for (const auto& [key, point] : points) {
        if (point.input)
            watched.push_back({point.input, key, kLineReadable});
        if (point.wantsToWrite && point.output)
            watched.push_back({point.output, key, kLineWritable});
    }
    handles.clear();
    for (const Watched& entry : watched)
        handles.push_back(entry.handle);
    changed = false;
}

// The first handles straight, the rest in as few tiers as hold them, the loop waiting on the
// tiers' events beside its own handles: 65 handles take one tier of two.
Status LineWait::State::WaitInTiers(DWORD timeout) {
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
void LineWait::State::CollectReady() {
    std::size_t from = 0;
    while (from < handles.size()) {
        const DWORD count =
            static_cast<DWORD>(std::min<std::size_t>(MAXIMUM_WAIT_OBJECTS, handles.size() - from));
        const DWORD result = WaitForMultipleObjects(count, handles.data() + from, FALSE, 0);
        if (result >= WAIT_OBJECT_0 + count) {
            from += count;  // none of the run is set
            continue;
        }
        const Watched& set = watched[from + (result - WAIT_OBJECT_0)];
        if (!ready.empty() && ready.back().key == set.key)
            ready.back().events |= set.event;
        else
            ready.push_back({set.key, set.event});
        from += result - WAIT_OBJECT_0 + 1;
    }
}

Status LineWait::Wait(int timeoutMs) {
    State& state = *state_;
    state.ready.clear();
    if (state.changed)
        state.List();
    const std::vector<HANDLE>& handles = state.handles;
    const DWORD timeout = TimeoutOf(timeoutMs);
    if (handles.empty()) {
        Sleep(timeout == INFINITE ? 0 : timeout);
    } else if (handles.size() > MAXIMUM_WAIT_OBJECTS) {
        const Status status = state.WaitInTiers(timeout);
        if (!status.ok())
            return status;
    } else if (WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                                      timeout) == WAIT_FAILED) {
        return StatusFromWinError(GetLastError());
    }
    state.CollectReady();
    return Status{};
}

const std::vector<ReadyLine>& LineWait::Ready() const {
    return state_->ready;
}

}  // namespace serial_line
