// SPDX-License-Identifier: MIT
#include "cli/FlashLoop.h"

#include <algorithm>

#include "cli/PortWait.h"

namespace cli {
namespace {

bool Running(const PortSession& session) {
    return session.run && !session.run->Finished();
}

// Milliseconds until the earliest deadline, rounded up so that the wait never wakes too early
// and spins; -1 (wait for an event) when no run has a deadline.
int WaitTimeout(const std::vector<PortSession>& sessions, TimePoint now) {
    TimePoint next = TimePoint::max();
    for (const PortSession& session : sessions) {
        if (Running(session))
            next = std::min(next, session.run->NextDeadline());
    }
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
    if (events & kPortHungUp) {
        for (int i = 0; i < kReadsAfterHangUp && run.OnReadable(now); ++i) {
        }
        run.OnHangUp(now);
        return;
    }
    if (events & kPortReadable)
        run.OnReadable(now);
    if ((events & kPortWritable) && !run.Finished())
        run.OnWritable(now);
}

void InterruptAll(std::vector<PortSession>& sessions, TimePoint now) {
    for (PortSession& session : sessions) {
        if (session.run)
            session.run->Interrupt(now);
    }
}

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

namespace {

// What one turn of the loop waits on: the ports of the runs still going, then the signals.
std::vector<PortSession*> FillWait(std::vector<PortSession>& sessions, SignalWatch* signals,
                                   PortWait* wait) {
    wait->Clear();
    std::vector<PortSession*> waited;  // the ports in the order added
    for (PortSession& session : sessions) {
        if (!Running(session))
            continue;
        wait->WatchPort(session.link->Waitable(), session.run->WantsToWrite());
        waited.push_back(&session);
    }
    if (signals)
        wait->WatchSignals(signals->Waitable());
    return waited;
}

void ServeAll(const std::vector<PortSession*>& waited, const PortWait& wait, TimePoint now) {
    for (size_t i = 0; i < waited.size(); ++i) {
        PortSession& session = *waited[i];
        if (const unsigned events = wait.EventsOf(i))
            Serve(session, events, now);
        if (Running(session))
            session.run->OnTime(now);
        if (!Running(session))
            session.link.reset();  // a board that is done gives its port back at once
    }
}

}  // namespace

int RunAll(std::vector<PortSession>& sessions, SignalWatch* signals, Display& display,
           std::string* error) {
    for (PortSession& session : sessions) {
        if (session.run)
            session.run->Start(Clock::now());
    }
    PortWait wait;
    for (;;) {
        TimePoint now = Clock::now();
        display.Update(Reports(sessions, now));
        const std::vector<PortSession*> waited = FillWait(sessions, signals, &wait);
        if (waited.empty())
            return 0;
        if (!wait.Wait(WaitTimeout(sessions, now), error)) {
            InterruptAll(sessions, Clock::now());
            return -1;
        }
        now = Clock::now();
        if (wait.SignalsReady()) {
            if (const int signal = signals->Take()) {
                InterruptAll(sessions, now);
                return signal;
            }
        }
        ServeAll(waited, wait, now);
    }
}

}  // namespace cli
