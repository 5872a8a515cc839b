// SPDX-License-Identifier: MIT
// The loop's sleep on Windows: WaitForMultipleObjects over the ports' input events, the output
// events of the ports with bytes to send and the console's signal event; past 64 handles partly
// over the events of a second tier of waits (WaitTierWindows.h). After the wake every handle is
// looked at, so that one busy port first in the list does not hide the others.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "cli/link/PortWait.h"
#include "cli/link/WaitTierWindows.h"

namespace cli {
namespace {

// The system timer at 1 ms while the loop runs: at the default 15.6 ms tick a 10 ms timeout
// would last 15.6 ms, and so would the sync period.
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

constexpr std::size_t kSignals = static_cast<std::size_t>(-1);

DWORD TimeoutOf(int timeoutMs) {
    return timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
}

}  // namespace

struct PortWait::State {
    struct Watched {
        HANDLE handle;
        std::size_t port;  // kSignals for the signal event
        unsigned event;
    };
    std::vector<Watched> watched;
    std::vector<unsigned> events;  // by port, after the wait
    bool signalsReady = false;
    std::vector<std::unique_ptr<WaitTier>> tiers;
    TimerPeriod period;

    bool WaitInTiers(const std::vector<HANDLE>& handles, DWORD timeout, std::string* error);
    void CollectReady(const std::vector<HANDLE>& handles);
};

PortWait::PortWait() : state_(std::make_unique<State>()) {}

PortWait::~PortWait() = default;

void PortWait::Clear() {
    state_->watched.clear();
    state_->events.clear();
    state_->signalsReady = false;
}

void PortWait::WatchPort(const WaitTarget& port, bool wantsToWrite) {
    const std::size_t index = state_->events.size();
    state_->events.push_back(0);
    state_->watched.push_back({static_cast<HANDLE>(port.input), index, kPortReadable});
    if (wantsToWrite)
        state_->watched.push_back({static_cast<HANDLE>(port.output), index, kPortWritable});
}

void PortWait::WatchSignals(const WaitTarget& signals) {
    if (signals.input)
        state_->watched.push_back({static_cast<HANDLE>(signals.input), kSignals, 0});
}

// The first handles straight, the rest in as few tiers as hold them, the loop waiting on the
// tiers' events beside its own handles: 65 handles take one tier of two.
bool PortWait::State::WaitInTiers(const std::vector<HANDLE>& handles, DWORD timeout,
                                  std::string* error) {
    std::size_t count = 1;
    while (MAXIMUM_WAIT_OBJECTS - count + count * WaitTier::kMostHandles < handles.size())
        ++count;
    if (count >= MAXIMUM_WAIT_OBJECTS) {
        *error = "too many ports to wait on at once";
        return false;
    }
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
    if (result == WAIT_FAILED) {
        *error = "WaitForMultipleObjects failed (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    return true;
}

// Every handle set now, in one call more than there are: a wait on a run of handles names the
// first one set, and none before it is. The events are all manual-reset, so looking at one
// takes nothing away.
void PortWait::State::CollectReady(const std::vector<HANDLE>& handles) {
    std::size_t from = 0;
    while (from < handles.size()) {
        const DWORD count =
            static_cast<DWORD>(std::min<std::size_t>(MAXIMUM_WAIT_OBJECTS, handles.size() - from));
        const DWORD result = WaitForMultipleObjects(count, handles.data() + from, FALSE, 0);
        if (result >= WAIT_OBJECT_0 + count) {
            from += count;  // none of the run is set
            continue;
        }
        const State::Watched& watched = this->watched[from + (result - WAIT_OBJECT_0)];
        if (watched.port == kSignals)
            signalsReady = true;
        else
            events[watched.port] |= watched.event;
        from += result - WAIT_OBJECT_0 + 1;
    }
}

bool PortWait::Wait(int timeoutMs, std::string* error) {
    std::fill(state_->events.begin(), state_->events.end(), 0u);
    state_->signalsReady = false;
    std::vector<HANDLE> handles;
    for (const State::Watched& watched : state_->watched)
        handles.push_back(watched.handle);
    const DWORD timeout = TimeoutOf(timeoutMs);
    if (handles.empty()) {
        Sleep(timeout == INFINITE ? 0 : timeout);
    } else if (handles.size() > MAXIMUM_WAIT_OBJECTS) {
        if (!state_->WaitInTiers(handles, timeout, error))
            return false;
    } else if (WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                                      timeout) == WAIT_FAILED) {
        *error = "WaitForMultipleObjects failed (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    state_->CollectReady(handles);
    return true;
}

unsigned PortWait::EventsOf(std::size_t port) const {
    return state_->events[port];
}

bool PortWait::SignalsReady() const {
    return state_->signalsReady;
}

}  // namespace cli
