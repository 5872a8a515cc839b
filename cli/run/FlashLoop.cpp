// SPDX-License-Identifier: MIT
#include "cli/run/FlashLoop.h"

#include <algorithm>
#include <set>
#include <utility>

#include "platform/serial_line/line_wait.h"

namespace cli {
namespace {

bool Running(const PortSession& session) {
    return session.run && !session.run->Finished();
}

// Milliseconds until `next`, rounded up so that the wait never wakes too early and spins; -1
// (wait for an event) when nothing is due.
int WaitTimeout(TimePoint next, TimePoint now) {
    if (next == TimePoint::max())
        return -1;
    if (next <= now)
        return 0;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now);
    return static_cast<int>(std::min<long long>(wait.count(), 60000));
}

// A reads budget for a line that hung up: what it still holds is taken before the hang-up
// ends the run, within bounds, since some drivers keep reporting input on a dead line.
constexpr int kReadsAfterHangUp = 16;

void Serve(PortSession& session, unsigned events, TimePoint now) {
    FlashRun& run = *session.run;
    if (events & serial_line::kLineHungUp) {
        for (int i = 0; i < kReadsAfterHangUp && run.OnReadable(now); ++i) {
        }
        run.OnHangUp(now);
        return;
    }
    if (events & serial_line::kLineReadable)
        run.OnReadable(now);
    if ((events & serial_line::kLineWritable) && !run.Finished())
        run.OnWritable(now);
}

void InterruptAll(const std::vector<PortSession*>& sessions, TimePoint now) {
    for (PortSession* session : sessions) {
        if (session->run)
            session->run->Interrupt(now);
    }
}

// What the loop knows of each session between turns, so that a turn costs the ports that are
// ready and the runs that are due, not the ports it has. A slot is read again after every call
// on its run, and when the keeper has put a new run or link into its session (see RunLoop).
class Slots {
public:
    explicit Slots(const std::vector<PortSession*>& sessions) {
        slots_.resize(sessions.size());
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            slots_[i].session = sessions[i];
            Read(i);
        }
    }

    // Reads again a slot whose session has a run or link the slot has not seen, or a run that
    // ended while its port was still held: the keeper may have put a new run in at the address.
    void Refresh() {
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            const Slot& slot = slots_[i];
            const PortSession& session = *slot.session;
            if (session.run.get() != slot.run || session.link.get() != slot.link ||
                (slot.run && !slot.running && slot.link))
                Read(i);
        }
    }

    // The ports of the runs still going, then the requests to stop. A port's key is its link, one
    // open of it: a port is closed only once its run has ended, so it is left out of the turn
    // after, before it can be opened again.
    void FillWait(StopSource* stops, serial_line::LineWait* wait) {
        wait->Clear();
        watched_.clear();
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            const Slot& slot = slots_[i];
            if (!slot.running)
                continue;
            wait->Watch(slot.link, slot.point, slot.wantsToWrite);
            watched_.push_back(i);
        }
        if (stops)
            wait->Watch(stops, stops->Waitable(), false);
    }

    std::size_t StopIndex() const { return watched_.size(); }

    TimePoint NextDeadline() const { return due_.empty() ? TimePoint::max() : due_.begin()->first; }

    // The ports the wait found ready and the runs whose deadline has come, in the sessions'
    // order, as when every run was served on every turn.
    void ServeReady(const serial_line::LineWait& wait, TimePoint now) {
        std::vector<std::pair<std::size_t, unsigned>>& ready = ready_;
        ready.clear();
        for (std::size_t i = 0; i < watched_.size(); ++i) {
            if (const unsigned events = wait.EventsOf(i))
                ready.emplace_back(watched_[i], events);
        }
        for (auto it = due_.begin(); it != due_.end() && it->first <= now; ++it)
            ready.emplace_back(it->second, 0u);
        std::sort(ready.begin(), ready.end());
        for (std::size_t i = 0; i < ready.size();) {
            const std::size_t index = ready[i].first;
            unsigned events = 0;
            for (; i < ready.size() && ready[i].first == index; ++i)
                events |= ready[i].second;  // a run both due and ready is served once
            PortSession& session = *slots_[index].session;
            if (events)
                Serve(session, events, now);
            if (Running(session))
                session.run->OnTime(now);
            Read(index);
        }
    }

private:
    struct Slot {
        PortSession* session = nullptr;
        const FlashRun* run = nullptr;  // the run and link as last read
        const PortLink* link = nullptr;
        bool running = false;
        serial_line::WaitPoint point;
        bool wantsToWrite = false;
        TimePoint due = TimePoint::max();
    };

    void Read(std::size_t index) {
        Slot& slot = slots_[index];
        due_.erase({slot.due, index});
        const PortSession& session = *slot.session;
        slot.run = session.run.get();
        slot.link = session.link.get();
        slot.running = Running(session);
        slot.point = slot.running ? slot.link->Waitable() : serial_line::WaitPoint{};
        slot.wantsToWrite = slot.running && session.run->WantsToWrite();
        slot.due = slot.running ? session.run->NextDeadline() : TimePoint::max();
        if (slot.due != TimePoint::max())
            due_.emplace(slot.due, index);
    }

    std::vector<Slot> slots_;
    std::set<std::pair<TimePoint, std::size_t>> due_;      // the running slots' deadlines
    std::vector<std::size_t> watched_;                     // this turn's slots in the order watched
    std::vector<std::pair<std::size_t, unsigned>> ready_;  // to serve, with their events
};

// `flash`: every board once; a board that is done gives its port back at once.
class FlashKeeper : public LoopKeeper {
public:
    FlashKeeper(std::vector<PortSession>& sessions, const ShowReports& show)
        : sessions_(sessions), show_(show) {}

    void Show(TimePoint now) override { show_(Reports(sessions_, now)); }

    bool AfterTurn(TimePoint) override {
        bool running = false;
        for (PortSession& session : sessions_) {
            if (!Running(session))
                session.link.reset();
            running = running || Running(session);
        }
        return running;
    }

    TimePoint NextDeadline() const override { return TimePoint::max(); }

private:
    std::vector<PortSession>& sessions_;
    const ShowReports& show_;
};

}  // namespace

std::vector<PortReport> Reports(const std::vector<PortSession>& sessions, TimePoint now) {
    std::vector<PortReport> reports;
    for (const PortSession& session : sessions) {
        PortReport report = session.report;
        if (session.run)
            report.status = session.run->Status(now);
        reports.push_back(report);
    }
    return reports;
}

int RunLoop(const std::vector<PortSession*>& sessions, StopSource* stops, LoopKeeper& keeper,
            std::string* error) {
    serial_line::LineWait wait;
    Slots slots(sessions);
    for (;;) {
        TimePoint now = Clock::now();
        keeper.Show(now);
        slots.FillWait(stops, &wait);
        const TimePoint next = std::min(keeper.NextDeadline(), slots.NextDeadline());
        const serial_line::Status status = wait.Wait(WaitTimeout(next, now));
        if (!status.ok()) {
            *error = "the wait on the ports failed: " + serial_line::StatusText(status);
            InterruptAll(sessions, Clock::now());
            return -1;
        }
        now = Clock::now();
        if (stops && (wait.EventsOf(slots.StopIndex()) & serial_line::kLineReadable)) {
            if (const int request = stops->Take()) {
                InterruptAll(sessions, now);
                return request;
            }
        }
        slots.ServeReady(wait, now);
        if (!keeper.AfterTurn(now))
            return 0;
        slots.Refresh();
    }
}

int RunAll(std::vector<PortSession>& sessions, StopSource* stops, const ShowReports& show,
           std::string* error) {
    std::vector<PortSession*> all;
    for (PortSession& session : sessions) {
        if (session.run)
            session.run->Start(Clock::now());
        all.push_back(&session);
    }
    FlashKeeper keeper(sessions, show);
    if (!keeper.AfterTurn(Clock::now())) {
        show(Reports(sessions, Clock::now()));
        return 0;
    }
    return RunLoop(all, stops, keeper, error);
}

}  // namespace cli
