// SPDX-License-Identifier: MIT
// The requests to stop as something the flash loop waits on beside its ports, so that a stop
// ends every run between two steps: no handler runs in the middle of a write, and the loop
// closes each port (restoring its settings, releasing its lock) before the tool exits.
// - Linux: Ctrl+C (SIGINT), SIGTERM and SIGHUP, blocked and read from a signalfd.
// - Windows: the console's events through SetConsoleCtrlHandler: Ctrl+C and Ctrl+Break come as
//   SIGINT; closing the console window, logging off and shutting down as SIGTERM, the handler
//   then holding the process until the loop has closed the ports and the tool exits (Windows
//   ends a process once such a handler returns, within a few seconds in any case).
#ifndef KORVANE_CLI_SYSTEM_SIGNALWATCH_H
#define KORVANE_CLI_SYSTEM_SIGNALWATCH_H

#include <memory>
#include <string>

#include "cli/system/StopSource.h"

namespace cli {

class SignalWatch : public StopSource {
public:
    // Starts watching; where that fails the watch is empty (Waitable() has nothing to wait on)
    // and a stop ends the process the usual way.
    SignalWatch();
    ~SignalWatch() override;
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    serial_line::WaitPoint Waitable() const override;
    // A write to a pipe whose reader has gone fails (EPIPE) rather than ending the process, so
    // that the ports are still closed as they should be. Windows has no such signal: its write
    // fails anyway.
    static void IgnoreBrokenPipes();
    // The signal that arrived (SIGINT, SIGTERM, SIGHUP), or 0 when none is waiting.
    int Take() override;
    // What a signal Take() gave stands for, in words: "Ctrl+C (SIGINT)", "SIGTERM"; on
    // Windows "Ctrl+C" or "the console's close, logoff or shutdown".
    static std::string Describe(int signal);
    std::string Name(int request) const override { return Describe(request); }

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace cli

#endif
