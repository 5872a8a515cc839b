// SPDX-License-Identifier: MIT
#include "tests/cli/cli_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace clitest {
namespace {

// Runs the program in a forked child, on a pseudo-terminal or on two pipes, and gathers its output
// until it ends. The parent's descriptors are non-blocking, and waiting alternates between asking
// for the child's exit and draining output, so a child that writes more than a pipe holds is not
// stuck. The exit code stays -1 until the child has been reaped, which is how the destructor knows
// whether a process is left to kill.
[[noreturn]] void Exec(const std::vector<std::string>& args,
                       const std::vector<std::string>& wrapper) {
    std::vector<std::string> copies = wrapper;
    copies.push_back(KORVANE_CLI_PROGRAM);
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    // The pointers lead into the strings of `copies`, so they are taken only after its last
    // insertion.
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails; _exit keeps the child from running the parent's exit
    // handlers or flushing its copied stdio buffers.
    _exit(127);
}

// Appends what `fd` has now; false once it is at its end.
bool ReadSome(int fd, std::string* into) {
    char buffer[4096];
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count > 0) {
        into->append(buffer, static_cast<size_t>(count));
        return true;
    }
    // EAGAIN only means nothing is there yet. Other errors count as the end, such as the EIO that
    // Linux gives on a terminal's master once the other side is closed.
    return count < 0 && errno == EAGAIN;
}

}  // namespace

CliProcess::CliProcess(const std::vector<std::string>& args, bool terminal,
                       const std::vector<std::string>& wrapper) {
    if (terminal) {
        winsize size{};
        size.ws_col = 120;
        size.ws_row = 40;
        pid_ = forkpty(&out_, nullptr, nullptr, &size);
        if (pid_ == 0)
            Exec(args, wrapper);
    } else {
        int out[2], err[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            // dup2 clears close-on-exec on the copies, so only these survive the exec and the
            // original pipe ends close by themselves.
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            Exec(args, wrapper);
        }
        // While the parent held a write end, the pipes would never reach their end.
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    fcntl(out_, F_SETFL, O_NONBLOCK);
    if (err_ >= 0)
        fcntl(err_, F_SETFL, O_NONBLOCK);
}

CliProcess::~CliProcess() {
    // After a finished Wait the pid may belong to another process, so it must not be signalled
    // again.
    if (pid_ > 0 && result_.exitCode < 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0)
        close(out_);
    if (err_ >= 0)
        close(err_);
}

void CliProcess::TypeCtrlC() {
    const char ctrlC = 0x03;
    (void)!write(out_, &ctrlC, 1);
}

void CliProcess::Signal(int signal) {
    kill(pid_, signal);
}

// Takes at most 4096 bytes from each stream per call; longer output needs repeated calls.
void CliProcess::Drain(int timeoutMs) {
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    if (poll(fds, err_ >= 0 ? 2 : 1, timeoutMs) <= 0)
        return;
    ReadSome(out_, &result_.out);
    if (err_ >= 0)
        ReadSome(err_, &result_.err);
}

std::string CliProcess::OutputSoFar() {
    Drain(0);
    return result_.out + result_.err;
}

CliResult CliProcess::Wait(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            result_.timedOut = true;
            // The blocking waitpid after the kill fills `status`, so a run that is cut off here
            // reports 128 + 9 = 137.
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        Drain(10);
    }
    // Output written just before the exit may still be buffered. Reading goes on until a round
    // brings nothing, with a bound in case a descendant keeps writing.
    for (int i = 0; i < 100; ++i) {
        const size_t before = result_.out.size() + result_.err.size();
        Drain(5);
        if (result_.out.size() + result_.err.size() == before)
            break;
    }
    result_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result_;
}

CliResult RunCli(const std::vector<std::string>& args, bool terminal) {
    CliProcess process(args, terminal);
    return process.Wait();
}

CliResult RunCliUnder(const std::vector<std::string>& wrapper,
                      const std::vector<std::string>& args) {
    CliProcess process(args, false, wrapper);
    return process.Wait();
}

bool WaitFor(const std::function<bool()>& ready, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so it is checked at least once even with a zero
    // timeout.
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::vector<std::string> StationArgs(const std::string& image,
                                     const std::vector<std::string>& ports,
                                     const std::vector<std::string>& more) {
    std::vector<std::string> args = {"station", image};
    for (const std::string& port : ports) {
        args.push_back("--port");
        args.push_back(port);
    }
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

}  // namespace clitest
