// SPDX-License-Identifier: MIT
#include "cli/run/FlashLoop.h"

#include <algorithm>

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

TimePoint NextDeadline(const std::vector<PortSession*>& sessions, const LoopKeeper& keeper) {
    TimePoint next = keeper.NextDeadline();
    for (const PortSession* session : sessions) {
        if (Running(*session))
            next = std::min(next, session->run->NextDeadline());
    }
    return next;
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

// What one turn of the loop waits on: the ports of the runs still going, then the signals. A
// port's key is its link, one open of it: a port is closed only once its run has ended, so it
// is left out of the turn after, before it can be opened again.
std::vector<PortSession*> FillWait(const std::vector<PortSession*>& sessions, SignalWatch* signals,
                                   serial_line::LineWait* wait) {
    wait->Clear();
    std::vector<PortSession*> waited;  // the ports in the order watched
    for (PortSession* session : sessions) {
        if (!Running(*session))
            continue;
        wait->Watch(session->link.get(), session->link->Waitable(), session->run->WantsToWrite());
        waited.push_back(session);
    }
    if (signals)
        wait->Watch(signals, signals->Waitable(), false);
    return waited;
}

void ServeAll(const std::vector<PortSession*>& waited, const serial_line::LineWait& wait,
              TimePoint now) {
    for (size_t i = 0; i < waited.size(); ++i) {
        PortSession& session = *waited[i];
        if (const unsigned events = wait.EventsOf(i))
            Serve(session, events, now);
        if (Running(session))
            session.run->OnTime(now);
    }
}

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

int RunLoop(const std::vector<PortSession*>& sessions, SignalWatch* signals, LoopKeeper& keeper,
            std::string* error) {
    serial_line::LineWait wait;
    for (;;) {
        TimePoint now = Clock::now();
        keeper.Show(now);
        const std::vector<PortSession*> waited = FillWait(sessions, signals, &wait);
        const int timeout = WaitTimeout(NextDeadline(sessions, keeper), now);
        const serial_line::Status status = wait.Wait(timeout);
        if (!status.ok()) {
            *error = "the wait on the ports failed: " + serial_line::StatusText(status);
            InterruptAll(sessions, Clock::now());
            return -1;
        }
        now = Clock::now();
        if (signals && (wait.EventsOf(waited.size()) & serial_line::kLineReadable)) {
            if (const int signal = signals->Take()) {
                InterruptAll(sessions, now);
                return signal;
            }
        }
        ServeAll(waited, wait, now);
        if (!keeper.AfterTurn(now))
            return 0;
    }
}

int RunAll(std::vector<PortSession>& sessions, SignalWatch* signals, const ShowReports& show,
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
    return RunLoop(all, signals, keeper, error);
}

}  // namespace cli
