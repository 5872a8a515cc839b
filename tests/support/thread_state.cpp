// SPDX-License-Identifier: MIT
#include "tests/support/thread_state.h"

#include <fstream>
#include <sstream>
#include <thread>

namespace testsupport {
namespace {

std::string TaskFile(pid_t tid, const char* name) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The state letter follows the command name, which is in parentheses and may hold spaces.
char StateOf(pid_t tid) {
    const std::string stat = TaskFile(tid, "stat");
    const size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

}  // namespace

bool IsAsleepIn(pid_t tid, const std::string& where) {
    return StateOf(tid) == 'S' && TaskFile(tid, "wchan").find(where) != std::string::npos;
}

bool WaitUntilAsleepIn(pid_t tid, const std::string& where, std::chrono::milliseconds limit) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (!IsAsleepIn(tid, where)) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace testsupport
