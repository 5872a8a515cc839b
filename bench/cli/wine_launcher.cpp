// SPDX-License-Identifier: MIT
#include "bench/cli/wine_launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bench/cli/program_run.h"
#include "bench/stats.h"

// Runs the Windows program under a Wine session that is a child of this process. Start sets Wine's
// environment variables, has a script map the COM ports to links, and only then brings the session
// up. After that, Prepare and PortArgument give the simulator and the program two names for one
// port, both derived from the same index. HelperCpuMs reads the server's processor time from
// /proc, and the destructor ends the session and removes the links.
extern char** environ;

namespace bench {
namespace {

constexpr int kFirstPort = 5;  // COM5 and up, as in the Wine tier
static_assert(kFirstPort + WineLauncher::kMostPorts - 1 == 255, "Wine maps COM names up to COM255");

// The first executable match in PATH order, or an empty string when there is none or PATH is
// unset.
std::string OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

// Starts `args` with its output to /dev/null; its process id, or -1.
pid_t SpawnQuietly(const std::vector<std::string>& args) {
    // posix_spawn takes writable char pointers, so they point into copies, which must live until
    // the spawn returns.
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    pid_t pid = -1;
    // No PATH search here: args[0] must already be a path. An error comes back as the return
    // value.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for the program to end; true only for a normal exit with status 0. The pid test comes
// first because waitpid(-1) would reap any child, the server included.
bool RunQuietly(const std::vector<std::string>& args) {
    const pid_t pid = SpawnQuietly(args);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// User and system time of a process so far, from /proc.
double ProcessCpuMs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The program's name stands in parentheses and may itself hold spaces or a ')', so fields are
    // counted from the last one.
    const size_t end = text.rfind(')');
    if (end == std::string::npos)
        return 0;
    // Skips ") ", so the first field read is number 3, the state; user time is 14 and system time
    // 15.
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    long long user = 0, system = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14)
            user = std::atoll(field.c_str());
        if (i == 15) {
            system = std::atoll(field.c_str());
            break;
        }
    }
    // Clock ticks to milliseconds: at 100 ticks a second, 25 ticks are 250 ms.
    return static_cast<double>(user + system) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

WineLauncher::WineLauncher(std::string exe, std::string prefix)
    : exe_(std::move(exe)), prefix_(std::move(prefix)) {}

WineLauncher::~WineLauncher() {
    if (server_ > 0) {
        RunQuietly({OnPath("wineserver"), "-k"});
        kill(server_, SIGTERM);
        // Until this wait the process id stays the child's, even if it has already ended, so the
        // signal above cannot reach another process.
        waitpid(server_, nullptr, 0);
    }
    if (!links_.empty()) {
        std::error_code error;
        std::filesystem::remove_all(links_, error);
    }
}

bool WineLauncher::Start(int ports, std::string* error) {
    wine_ = OnPath("wine");
    const std::string server = OnPath("wineserver");
    if (wine_.empty() || server.empty() || access(exe_.c_str(), R_OK) != 0) {
        *error = wine_.empty() || server.empty() ? "Wine is not installed"
                                                 : exe_ + " is not built (the Wine tier builds it)";
        return false;
    }
    // Set in this process, since every program spawned later inherits environ; the mapping script
    // and the server need the same prefix.
    setenv("WINEPREFIX", prefix_.c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    char links[] = "/tmp/korvane-bench-wine-XXXXXX";
    if (!mkdtemp(links)) {
        *error = "cannot make a folder for the port links";
        return false;
    }
    // Kept before the steps that can still fail, so that the destructor removes the folder after a
    // failed Start too.
    links_ = links;
    // Made on the first use; the script ends every session of the prefix, its own included.
    std::vector<std::string> mapping = {"/bin/sh", KORVANE_WINE_PORTS_SCRIPT};
    for (int i = 0; i < ports; ++i)
        mapping.push_back("COM" + std::to_string(kFirstPort + i) + "=" + LinkOf(i));
    if (!RunQuietly(mapping)) {
        *error = "cannot make the Wine prefix " + prefix_ + " or map its COM ports (" +
                 KORVANE_WINE_PORTS_SCRIPT + ")";
        return false;
    }
    if (!StartSession(server)) {
        *error = "cannot start a Wine session";
        return false;
    }
    // Result dropped: it sets the mark, so the session's own start is not charged to the first
    // run.
    HelperCpuMs();
    return true;
}

// The server in the foreground, the benchmark's child, and the session's own programs started
// by a first program of no account. A server that ends at once met a session still going away:
// it is tried again.
bool WineLauncher::StartSession(const std::string& server) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        server_ = SpawnQuietly({server, "-f", "-p"});
        usleep(200 * 1000);
        // waitpid with WNOHANG gives 0 while the server still runs. It is asked again after the
        // first program, which may have outlasted it.
        if (server_ > 0 && waitpid(server_, nullptr, WNOHANG) == 0 &&
            RunQuietly({wine_, "cmd", "/c", "exit"}) && waitpid(server_, nullptr, WNOHANG) == 0)
            return true;
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
        server_ = -1;
        RunQuietly({server, "-k"});
        // Waits until the old server is gone, so the next attempt does not meet it.
        RunQuietly({server, "-w"});
    }
    return false;
}

std::vector<std::string> WineLauncher::Command() const {
    return {wine_, exe_};
}

std::string WineLauncher::LinkOf(int index) const {
    return links_ + "/com" + std::to_string(kFirstPort + index);
}

void WineLauncher::Prepare(int index, devsim::Options* device) const {
    device->link = LinkOf(index);
}

std::string WineLauncher::PortArgument(int index, const devsim::Simulator&) const {
    return "COM" + std::to_string(kFirstPort + index);
}

// Time spent since the previous call; each call moves the mark, so two readers would split the
// figure between them.
double WineLauncher::HelperCpuMs() {
    if (server_ <= 0)
        return 0;
    const double now = ProcessCpuMs(server_);
    const double spent = now - serverCpuMs_;
    serverCpuMs_ = now;
    return spent;
}

void WithoutCountsPastWine(std::vector<int>* counts) {
    for (int count : *counts) {
        if (count > WineLauncher::kMostPorts)
            std::printf("\nunder Wine: %d ports are past COM255, not measured\n", count);
    }
    // The order of the rest is kept: 1, 16, 64, 256 becomes 1, 16, 64. The list can end up empty.
    counts->erase(std::remove_if(counts->begin(), counts->end(),
                                 [](int count) { return count > WineLauncher::kMostPorts; }),
                  counts->end());
}

}  // namespace bench
