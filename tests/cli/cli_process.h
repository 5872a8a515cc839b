// SPDX-License-Identifier: MIT
// korvane-cli run as a separate process, as a user or a script runs it: with its output on a
// pseudo-terminal of its own (as in a terminal window) or on pipes (as in a script or CI).
#ifndef KORVANE_TESTS_CLI_CLI_PROCESS_H
#define KORVANE_TESTS_CLI_CLI_PROCESS_H

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace clitest {

struct CliResult {
    int exitCode = -1;  // the exit status, or 128 + the signal that killed it
    std::string out;    // standard output (on a terminal: everything the terminal showed)
    std::string err;    // standard error (empty on a terminal)
    bool timedOut = false;
};

class CliProcess {
public:
    // Starts the program with `args`; on a terminal when `terminal`, else on pipes. A `wrapper`
    // command (setpriv ...) runs it, when given.
    CliProcess(const std::vector<std::string>& args, bool terminal,
               const std::vector<std::string>& wrapper = {});
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    // Types Ctrl+C on its terminal: the terminal driver signals the program, as for a user.
    void TypeCtrlC();
    void Signal(int signal);
    pid_t Pid() const { return pid_; }
    // Reads its output until it exits or the time is up (then it is killed).
    CliResult Wait(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // The output so far, read without waiting for the end.
    std::string OutputSoFar();

private:
    void Drain(int timeoutMs);

    pid_t pid_ = -1;
    int out_ = -1;  // the terminal's master, or the read end of the stdout pipe
    int err_ = -1;  // the read end of the stderr pipe; -1 on a terminal
    CliResult result_;
};

// Runs to the end and returns what it did.
CliResult RunCli(const std::vector<std::string>& args, bool terminal = false);
// The same on pipes, run by `wrapper`.
CliResult RunCliUnder(const std::vector<std::string>& wrapper,
                      const std::vector<std::string>& args);

// `station IMAGE --port P ... MORE...`
std::vector<std::string> StationArgs(const std::string& image,
                                     const std::vector<std::string>& ports,
                                     const std::vector<std::string>& more);

// Waits until `ready` holds, checking every few milliseconds, for at most `timeout`.
bool WaitFor(const std::function<bool()>& ready, std::chrono::milliseconds timeout);

}  // namespace clitest

#endif
