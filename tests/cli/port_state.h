// SPDX-License-Identifier: MIT
// What a port looks like to others once the tool has let it go: its settings and its locks.
#ifndef KORVANE_TESTS_CLI_PORT_STATE_H
#define KORVANE_TESTS_CLI_PORT_STATE_H

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

namespace clitest {

// Gives the port settings of its own (canonical, echo, 9600 baud), which the tool must put
// back however it ends, and returns them as the driver has them.
termios DistinctSettings(const std::string& path);
termios SettingsOf(const std::string& path);

// Lock files in the lock folder that name `pid` as their owner.
std::vector<std::string> LocksOf(pid_t pid);

}  // namespace clitest

#endif
