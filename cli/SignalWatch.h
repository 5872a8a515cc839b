// SPDX-License-Identifier: MIT
// Ctrl+C, SIGTERM and SIGHUP as a descriptor the flash loop polls beside its ports, so that a
// signal ends every run between two steps: no handler runs in the middle of a write, and the
// loop closes each port (restoring its settings, releasing its lock) before the tool exits.
#ifndef KORVANE_CLI_SIGNALWATCH_H
#define KORVANE_CLI_SIGNALWATCH_H

#include <signal.h>

namespace cli {

class SignalWatch {
public:
    // Blocks the three signals for the process and opens the descriptor; Fd() is -1 when that
    // failed (the signals then end the process the usual way).
    SignalWatch();
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    int Fd() const { return fd_; }
    // A write to a pipe whose reader has gone fails with EPIPE rather than ending the process,
    // so that the ports are still closed as they should be.
    static void IgnoreBrokenPipes();
    // The signal that arrived, or 0 when none is waiting.
    int Take();

private:
    int fd_ = -1;
    sigset_t previous_{};
};

}  // namespace cli

#endif
