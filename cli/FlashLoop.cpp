// SPDX-License-Identifier: MIT
#include "cli/FlashLoop.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace cli {
namespace {

bool Running(const PortSession& session) {
    return session.run && !session.run->Finished();
}

// Milliseconds until `next`, rounded up so that poll never wakes too early and spins; -1
// (wait for an event) when nothing is due.
int PollTimeout(TimePoint next, TimePoint now) {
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

void Serve(PortSession& session, short events, TimePoint now) {
    FlashRun& run = *session.run;
    if (events & (POLLHUP | POLLERR)) {
        for (int i = 0; i < kReadsAfterHangUp && run.OnReadable(now); ++i) {
        }
        run.OnHangUp(now);
        return;
    }
    if (events & POLLIN)
        run.OnReadable(now);
    if ((events & POLLOUT) && !run.Finished())
        run.OnWritable(now);
}

void InterruptAll(const std::vector<PortSession*>& sessions, TimePoint now) {
    for (PortSession* session : sessions) {
        if (session->run)
            session->run->Interrupt(now);
    }
}

// What one turn of the loop waits on: the ports of the runs still going, then the signals.
struct PollSet {
    std::vector<pollfd> fds;
    std::vector<PortSession*> sessions;  // fds[i] belongs to sessions[i]
    bool watchesSignals = false;         // the last fd is the signal descriptor
};

PollSet BuildPollSet(const std::vector<PortSession*>& sessions, SignalWatch* signals) {
    PollSet set;
    for (PortSession* session : sessions) {
        if (!Running(*session))
            continue;
        const short events = POLLIN | (session->run->WantsToWrite() ? POLLOUT : 0);
        set.fds.push_back({session->link->PollFd(), events, 0});
        set.sessions.push_back(session);
    }
    if (signals && signals->Fd() >= 0) {
        set.fds.push_back({signals->Fd(), POLLIN, 0});
        set.watchesSignals = true;
    }
    return set;
}

// The signal that came during the poll, or 0.
int ArrivedSignal(const PollSet& set, SignalWatch* signals) {
    if (!set.watchesSignals || !(set.fds.back().revents & POLLIN))
        return 0;
    return signals->Take();
}

void ServeAll(const PollSet& set, TimePoint now) {
    for (size_t i = 0; i < set.sessions.size(); ++i) {
        PortSession& session = *set.sessions[i];
        if (set.fds[i].revents != 0)
            Serve(session, set.fds[i].revents, now);
        if (Running(session))
            session.run->OnTime(now);
    }
}

// `flash`: every board once; a board that is done gives its port back at once.
class FlashKeeper : public LoopKeeper {
public:
    FlashKeeper(std::vector<PortSession>& sessions, Display& display)
        : sessions_(sessions), display_(display) {}

    void Show(TimePoint now) override { display_.Update(Reports(sessions_, now)); }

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
    Display& display_;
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
    for (;;) {
        TimePoint now = Clock::now();
        keeper.Show(now);
        PollSet set = BuildPollSet(sessions, signals);
        const int timeout = PollTimeout(NextDeadline(sessions, keeper), now);
        if (poll(set.fds.data(), set.fds.size(), timeout) < 0 && errno != EINTR) {
            *error = std::string("poll: ") + std::strerror(errno);
            InterruptAll(sessions, Clock::now());
            return -1;
        }
        now = Clock::now();
        if (const int signal = ArrivedSignal(set, signals)) {
            InterruptAll(sessions, now);
            return signal;
        }
        ServeAll(set, now);
        if (!keeper.AfterTurn(now))
            return 0;
    }
}

int RunAll(std::vector<PortSession>& sessions, SignalWatch* signals, Display& display,
           std::string* error) {
    std::vector<PortSession*> all;
    for (PortSession& session : sessions) {
        if (session.run)
            session.run->Start(Clock::now());
        all.push_back(&session);
    }
    FlashKeeper keeper(sessions, display);
    if (!keeper.AfterTurn(Clock::now())) {
        display.Update(Reports(sessions, Clock::now()));
        return 0;
    }
    return RunLoop(all, signals, keeper, error);
}

}  // namespace cli
