// SPDX-License-Identifier: MIT
// The flash loop's one sleep: over the ports of every run still going and the signals, until
// one of them has something or the earliest deadline comes. The build chooses how:
// poll() on Linux (PortWaitPosix.cpp), WaitForMultipleObjects on Windows (PortWaitWindows.cpp,
// with a second tier of waiting threads past the 64 handles one call takes, and the system's
// timer at 1 ms for as long as the wait exists, so that 10 ms deadlines come on time).
//
// It never spins: a port is waited on for room to write only while its run has bytes to send,
// and every event it reports stays until the call that takes its cause.
#ifndef KORVANE_CLI_LINK_PORTWAIT_H
#define KORVANE_CLI_LINK_PORTWAIT_H

#include <cstddef>
#include <memory>
#include <string>

#include "cli/link/WaitTarget.h"

namespace cli {

enum PortEvent : unsigned {
    kPortReadable = 1,  // input, or the end of input
    kPortWritable = 2,  // room for more bytes
    kPortHungUp = 4,    // the line is gone (Linux; on Windows reading the port tells)
};

class PortWait {
public:
    PortWait();
    ~PortWait();
    PortWait(const PortWait&) = delete;
    PortWait& operator=(const PortWait&) = delete;

    // Empties the set for the next turn.
    void Clear();
    // Adds a port; its events are EventsOf(the number of ports watched before it).
    void WatchPort(const WaitTarget& port, bool wantsToWrite);
    void WatchSignals(const WaitTarget& signals);

    // Sleeps until a port or the signals are ready, or timeoutMs passes (-1: no bound). False
    // with `error` when the system's wait failed.
    bool Wait(int timeoutMs, std::string* error);

    unsigned EventsOf(std::size_t port) const;
    bool SignalsReady() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace cli

#endif
