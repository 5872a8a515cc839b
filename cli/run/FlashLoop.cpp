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

bool StopReady(const serial_line::LineWait& wait, const StopSource* stops) {
    for (const serial_line::ReadyLine& line : wait.Ready()) {
        if (line.key == stops && (line.events & serial_line::kLineReadable))
            return true;
    }
    return false;
}

void InterruptAll(const std::vector<PortSession*>& sessions, TimePoint now) {
    for (PortSession* session : sessions) {
        if (session->run)
            session->run->Interrupt(now);
    }
}

// What the loop knows of each session between turns, so that a turn costs the ports that are
// ready and the runs that are due, not the ports it has. A slot is read again after every call
// on its run, and when the keeper says it changed its session (see RunLoop). The wait's set
// holds the ports of the runs still going, each under its slot: a port is closed only once its
// run has ended or been taken away, and the slot takes it out of the set when it sees that.
class Slots {
public:
    Slots(const std::vector<PortSession*>& sessions, serial_line::LineWait& wait) : wait_(wait) {
        slots_.resize(sessions.size());
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            slots_[i].session = sessions[i];
            Read(i);
        }
    }

    // Reads again the slots whose session has a run or link the slot has not seen, or a run
    // that ended while its port was still held: the keeper may have put a new run in at the
    // address.
    void Refresh(const std::vector<std::size_t>& changed) {
        for (std::size_t index : changed) {
            const Slot& slot = slots_[index];
            const PortSession& session = *slot.session;
            if (session.run.get() != slot.run || session.link.get() != slot.link ||
                (slot.run && !slot.running && slot.link))
                Read(index);
        }
    }

    TimePoint NextDeadline() const { return due_.empty() ? TimePoint::max() : due_.begin()->first; }

    // Serves the ports the wait found ready and the runs whose deadline has come, in the
    // sessions' order, as when every run was served on every turn; returns them.
    const std::vector<std::size_t>& ServeReady(const void* stopKey, TimePoint now) {
        std::vector<std::pair<std::size_t, unsigned>>& ready = ready_;
        ready.clear();
        for (const serial_line::ReadyLine& line : wait_.Ready()) {
            if (line.key != stopKey)
                ready.emplace_back(IndexOf(line.key), line.events);
        }
        for (auto it = due_.begin(); it != due_.end() && it->first <= now; ++it)
            ready.emplace_back(it->second, 0u);
        std::sort(ready.begin(), ready.end());
        served_.clear();
        for (std::size_t i = 0; i < ready.size();) {
            const std::size_t index = ready[i].first;
            unsigned events = 0;
            for (; i < ready.size() && ready[i].first == index; ++i)
                events |= ready[i].second;  // a run both due and ready is served once
            ServeSlot(index, events, now);
            served_.push_back(index);
        }
        return served_;
    }

private:
    struct Slot {
        PortSession* session = nullptr;
        const FlashRun* run = nullptr;  // the run and link as last read
        const PortLink* link = nullptr;
        bool running = false;
        bool watched = false;  // its port is in the wait's set
        TimePoint due = TimePoint::max();
    };

    std::size_t IndexOf(const void* key) const {
        return static_cast<std::size_t>(static_cast<const Slot*>(key) - slots_.data());
    }

    void ServeSlot(std::size_t index, unsigned events, TimePoint now) {
        const Slot& slot = slots_[index];
        PortSession& session = *slot.session;
        if (slot.running && session.run.get() == slot.run) {
            if (events)
                Serve(session, events, now);
            if (Running(session))
                session.run->OnTime(now);
        }
        Read(index);
    }

    void Read(std::size_t index) {
        Slot& slot = slots_[index];
        due_.erase({slot.due, index});
        const PortSession& session = *slot.session;
        if (slot.watched && session.link.get() != slot.link)
            wait_.Remove(&slot);  // another line: the old one leaves before the new one comes
        slot.run = session.run.get();
        slot.link = session.link.get();
        slot.running = Running(session);
        slot.watched = slot.running;
        if (slot.running)
            wait_.Set(&slot, slot.link->Waitable(), session.run->WantsToWrite());
        else
            wait_.Remove(&slot);
        slot.due = slot.running ? session.run->NextDeadline() : TimePoint::max();
        if (slot.due != TimePoint::max())
            due_.emplace(slot.due, index);
    }

    serial_line::LineWait& wait_;
    std::vector<Slot> slots_;
    std::set<std::pair<TimePoint, std::size_t>> due_;      // the running slots' deadlines
    std::vector<std::pair<std::size_t, unsigned>> ready_;  // to serve, with their events
    std::vector<std::size_t> served_;
};

// `flash`: every board once; a board that is done gives its port back at once.
class FlashKeeper : public LoopKeeper {
public:
    FlashKeeper(std::vector<PortSession>& sessions, const ShowReports& show)
        : sessions_(sessions), show_(show) {}

    // Lets go the ports of the sessions that have no run going; false when none has.
    bool Start() {
        for (std::size_t i = 0; i < sessions_.size(); ++i) {
            if (Running(sessions_[i]))
                ++running_;
            else
                sessions_[i].link.reset();
        }
        return running_ > 0;
    }

    void Show(TimePoint now) override { show_(Reports(sessions_, now)); }

    bool AfterTurn(TimePoint, const std::vector<std::size_t>& served,
                   std::vector<std::size_t>* changed) override {
        for (std::size_t index : served) {
            PortSession& session = sessions_[index];
            if (session.link && !Running(session)) {
                session.link.reset();
                changed->push_back(index);
                --running_;
            }
        }
        return running_ > 0;
    }

    TimePoint NextDeadline() const override { return TimePoint::max(); }

private:
    std::vector<PortSession>& sessions_;
    const ShowReports& show_;
    std::size_t running_ = 0;  // sessions whose run goes on, their port held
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
    Slots slots(sessions, wait);
    if (stops)
        wait.Set(stops, stops->Waitable(), false);
    std::vector<std::size_t> changed;
    for (;;) {
        TimePoint now = Clock::now();
        keeper.Show(now);
        const TimePoint next = std::min(keeper.NextDeadline(), slots.NextDeadline());
        const serial_line::Status status = wait.Wait(WaitTimeout(next, now));
        if (!status.ok()) {
            *error = "the wait on the ports failed: " + serial_line::StatusText(status);
            InterruptAll(sessions, Clock::now());
            return -1;
        }
        now = Clock::now();
        if (stops && StopReady(wait, stops)) {
            if (const int request = stops->Take()) {
                InterruptAll(sessions, now);
                return request;
            }
        }
        const std::vector<std::size_t>& served = slots.ServeReady(stops, now);
        changed.clear();
        if (!keeper.AfterTurn(now, served, &changed))
            return 0;
        slots.Refresh(changed);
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
    if (!keeper.Start()) {
        show(Reports(sessions, Clock::now()));
        return 0;
    }
    return RunLoop(all, stops, keeper, error);
}

}  // namespace cli
