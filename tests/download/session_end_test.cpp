// SPDX-License-Identifier: MIT
// A session that ends by signal: SIGHUP, SIGINT or SIGTERM sent from outside while the program
// holds the port (syncing, transferring, with the outcome's box open) and while it is idle. The
// program must close the port on its way out and end by that very signal; nothing of the port
// may stay taken: the next start opens it at once, and no lock file names the dead program.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "tests/download/download_fixture.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A program started as a shell would start it in the foreground: the three mask at their
// default action, none blocked, stdout read by the test.
class Child {
public:
    explicit Child(std::vector<std::string> args) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t mask;
        sigemptyset(&mask);
        posix_spawnattr_setsigmask(&attr, &mask);
        for (int sig : {SIGHUP, SIGINT, SIGTERM})
            sigaddset(&mask, sig);
        posix_spawnattr_setsigdefault(&attr, &mask);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, &attr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        close(out[1]);
        m_out = out[0];
    }
    ~Child() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            close(m_out);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t Pid() const { return m_pid; }

    // Reads what the program tells until a line starting with `prefix`; false at its end or
    // after the timeout.
    bool WaitForLine(const std::string& prefix, std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            for (size_t end; (end = m_pending.find('\n')) != std::string::npos;) {
                std::string line = m_pending.substr(0, end);
                m_pending.erase(0, end + 1);
                m_told.push_back(line);
                if (line.rfind(prefix, 0) == 0)
                    return true;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd fd{m_out, POLLIN, 0};
            if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0)
                return false;
            char buffer[256];
            const ssize_t n = read(m_out, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            m_pending.append(buffer, static_cast<size_t>(n));
        }
    }
    std::string Told() const {
        std::string all;
        for (const std::string& line : m_told)
            all += line + "; ";
        return all;
    }

    // The raw wait status once the program has ended, or -1 when it still runs after `timeout`
    // (it is killed then).
    int WaitForEnd(std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    // Whether the program has taken over the signal (its handler is in place).
    bool Catches(int sig) const { return SignalMaskOf("SigCgt:") & (1ULL << (sig - 1)); }
    bool Ignores(int sig) const { return SignalMaskOf("SigIgn:") & (1ULL << (sig - 1)); }

private:
    unsigned long long SignalMaskOf(const std::string& field) const {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind(field, 0) == 0)
                return std::stoull(line.substr(field.size()), nullptr, 16);
        }
        return 0;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_pending;
    std::vector<std::string> m_told;
};

std::string Describe(int status) {
    if (status == -1)
        return "still running";
    if (WIFSIGNALED(status))
        return std::string("killed by ") + strsignal(WTERMSIG(status));
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

// Lock files in the conventional directory that name `pid` as their owner.
std::vector<std::string> LockFilesOf(pid_t pid) {
    std::vector<std::string> found;
    DIR* dir = opendir("/run/lock");
    if (!dir)
        return found;
    while (dirent* entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, "LCK..", 5) != 0)
            continue;
        std::ifstream file(std::string("/run/lock/") + entry->d_name);
        long owner = 0;
        if (file >> owner && owner == pid)
            found.push_back(entry->d_name);
    }
    closedir(dir);
    return found;
}

bool WaitForHandlers(const Child& child) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        if (child.Catches(SIGTERM) && child.Catches(SIGINT))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

enum class Moment { Syncing, Transferring, OutcomeBoxOpen };

struct SignalCase {
    const char* name;
    int sig;
    Moment moment;
};

void PrintTo(const SignalCase& c, std::ostream* out) {
    *out << c.name;
}

}  // namespace

class SessionEnd : public DownloadTest, public testing::WithParamInterface<SignalCase> {
protected:
    // The program after the signal: ended by it, the port free for the next start at once.
    void ExpectEndedByAndPortFree(Child& child, int sig) {
        const pid_t pid = child.Pid();
        const int status = child.WaitForEnd(std::chrono::seconds(15));
        EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == sig)
            << Describe(status) << "; told: " << child.Told();
        EXPECT_EQ(LockFilesOf(pid), std::vector<std::string>{}) << "a stale lock file";
        CSerialPort next;
        EXPECT_EQ(next.Open(LINE_SETTINGS, 1), 0) << next.GetErrorText().Std();
        next.Close();
    }
};

TEST_P(SessionEnd, ClosesThePortAndEndsByTheSignal) {
    const SignalCase& c = GetParam();
    devsim::Options options;
    if (c.moment == Moment::Syncing)
        options.syncs_before_greeting = 1 << 30;
    if (c.moment == Moment::Transferring)
        options.pace_baud = 19200;  // some seconds of transfer to be caught in
    StartDevice(options);
    setenv("KORVANE_TEST_IMAGE", WriteImage(Pattern(5120)).c_str(), 1);
    Child child({KORVANE_USER_PLAYED_PROGRAM});
    ASSERT_GT(child.Pid(), 0);
    ASSERT_TRUE(child.WaitForLine("running", std::chrono::seconds(30))) << child.Told();
    switch (c.moment) {
        case Moment::Syncing:
            ASSERT_TRUE(m_device->WaitUntil(
                [](const devsim::Report& r) {
                    return !r.downloads.empty() && r.downloads.back().sync_count > 3;
                },
                std::chrono::seconds(10)));
            break;
        case Moment::Transferring:
            ASSERT_TRUE(m_device->WaitUntil(
                [](const devsim::Report& r) {
                    return !r.downloads.empty() && r.downloads.back().blocks_stored >= 3;
                },
                std::chrono::seconds(20)));
            break;
        case Moment::OutcomeBoxOpen:
            ASSERT_TRUE(child.WaitForLine("box ", std::chrono::seconds(20))) << child.Told();
            break;
    }
    ASSERT_EQ(kill(child.Pid(), c.sig), 0);
    ExpectEndedByAndPortFree(child, c.sig);
}

INSTANTIATE_TEST_SUITE_P(
    DuringARun, SessionEnd,
    testing::Values(SignalCase{"TermWhileTransferring", SIGTERM, Moment::Transferring},
                    SignalCase{"IntWhileTransferring", SIGINT, Moment::Transferring},
                    SignalCase{"HupWhileTransferring", SIGHUP, Moment::Transferring},
                    SignalCase{"TermWhileSyncing", SIGTERM, Moment::Syncing},
                    SignalCase{"HupWithTheOutcomeBoxOpen", SIGHUP, Moment::OutcomeBoxOpen}),
    [](const testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

// The program as installed, idle in its window: each signal ends it promptly, by that signal.
TEST_F(DownloadTest, IdleProgramEndsByEachSignal) {
    for (int sig : {SIGHUP, SIGINT, SIGTERM}) {
        Child child({KORVANE_PROGRAM});
        ASSERT_GT(child.Pid(), 0);
        ASSERT_TRUE(WaitForHandlers(child)) << "the program never took over the mask";
        ASSERT_EQ(kill(child.Pid(), sig), 0);
        const int status = child.WaitForEnd(std::chrono::seconds(15));
        EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == sig)
            << strsignal(sig) << ": " << Describe(status);
    }
}

// Started under nohup, the program keeps ignoring SIGHUP; SIGTERM still ends it.
TEST_F(DownloadTest, SignalIgnoredAtStartStaysIgnored) {
    Child child({"/bin/sh", "-c", std::string("trap '' HUP; exec ") + KORVANE_PROGRAM});
    ASSERT_GT(child.Pid(), 0);
    ASSERT_TRUE(WaitForHandlers(child));
    EXPECT_TRUE(child.Ignores(SIGHUP));
    ASSERT_EQ(kill(child.Pid(), SIGHUP), 0);
    ASSERT_EQ(kill(child.Pid(), SIGTERM), 0);
    const int status = child.WaitForEnd(std::chrono::seconds(15));
    EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
        << Describe(status);
}
