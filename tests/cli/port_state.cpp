// SPDX-License-Identifier: MIT
#include "tests/cli/port_state.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>

namespace clitest {

// Sets and inspects a port's state from outside the tool. A test calls DistinctSettings before the
// tool runs, then compares its result with SettingsOf and looks for leftover lock files with
// LocksOf.
termios DistinctSettings(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios settings{};
    tcgetattr(fd, &settings);
    settings.c_lflag |= ICANON | ECHO;
    cfsetispeed(&settings, B9600);
    cfsetospeed(&settings, B9600);
    tcsetattr(fd, TCSANOW, &settings);
    // tcsetattr succeeds when only some of the changes took hold, so the settings are read back.
    tcgetattr(fd, &settings);
    close(fd);
    return settings;
}

termios SettingsOf(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios settings{};
    tcgetattr(fd, &settings);
    close(fd);
    return settings;
}

std::vector<std::string> LocksOf(pid_t pid) {
    std::vector<std::string> locks;
    DIR* dir = opendir("/run/lock");
    if (!dir)
        return locks;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind("LCK..", 0) != 0)
            continue;
        std::ifstream in("/run/lock/" + name);
        long owner = 0;
        // A file that does not start with a number is passed over.
        if (in >> owner && owner == pid)
            locks.push_back(name);
    }
    closedir(dir);
    return locks;
}

}  // namespace clitest
