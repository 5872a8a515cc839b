// SPDX-License-Identifier: MIT
// Kinds of terminal told by device number, so that a link or a node of another name is found
// as well: the slaves of pseudo-terminals, and /dev/tty and /dev/console, which stand for
// another terminal.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>

#include "platform/serial_ports/serial_ports.h"
#include "platform/serial_ports/src/console.h"
#include "platform/serial_ports/src/device_identity.h"

namespace serial_ports {
namespace {

constexpr unsigned kAliasMajor = 5;
constexpr unsigned kControllingTerminalMinor = 0;  // /dev/tty
constexpr unsigned kConsoleMinor = 1;              // /dev/console
constexpr int kTtyField = 7;  // of /proc/PID/stat: the controlling terminal's device number

// The controlling terminal of this process, 0 for none. The kernel encodes the number in its
// own way: the minor's low byte, the major, then the minor's upper bits.
dev_t ControllingTerminal(const SystemRoot& root) {
    std::ifstream file(root.proc + "/self/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t end = text.rfind(')');  // the command may hold blanks and parentheses
    if (end == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(end + 1));
    unsigned long encoded = 0;
    std::string field;
    for (int index = 3; index <= kTtyField && fields >> field; ++index) {
        if (index == kTtyField)
            encoded = std::stoul(field);
    }
    const unsigned majorNumber = (encoded >> 8) & 0xfff;
    const unsigned minorNumber = (encoded & 0xff) | ((encoded >> 12) & 0xfff00);
    return encoded == 0 ? 0 : makedev(majorNumber, minorNumber);
}

// "/dev/ttyS0" for a device sysfs knows, "/dev/pts/3" for a pseudo-terminal; empty otherwise.
std::string TerminalPath(const SystemRoot& root, dev_t number) {
    const unsigned majorNumber = major(number), minorNumber = minor(number);
    if (IsPtySlaveNumber(number))
        return root.dev + "/pts/" +
               std::to_string((majorNumber - kFirstPtySlaveMajor) * 256 + minorNumber);
    std::ifstream uevent(root.sysfs + "/dev/char/" + std::to_string(majorNumber) + ":" +
                         std::to_string(minorNumber) + "/uevent");
    for (std::string line; std::getline(uevent, line);) {
        if (line.compare(0, 8, "DEVNAME=") == 0)
            return root.dev + "/" + line.substr(8);
    }
    return "";
}

}  // namespace

bool IsPseudoTerminal(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode) &&
           IsPtySlaveNumber(info.st_rdev);
}

std::string WhatAliasStandsFor(const std::string& path, const SystemRoot& root) {
    const DeviceIdentity device = IdentityOf(path);
    if (!device.known || !device.characterDevice || major(device.number) != kAliasMajor)
        return "";
    if (minor(device.number) == kControllingTerminalMinor) {
        const dev_t terminal = ControllingTerminal(root);
        const std::string now = terminal != 0 ? TerminalPath(root, terminal) : "";
        return "the controlling terminal of the program that opens it, " +
               (terminal == 0 ? std::string("none now")
                : now.empty() ? "now device " + std::to_string(major(terminal)) + ":" +
                                    std::to_string(minor(terminal))
                              : "now " + now);
    }
    if (minor(device.number) == kConsoleMinor) {
        const std::vector<std::string> consoles = ConsoleNames(root);
        return "the kernel's console" +
               (consoles.empty() ? std::string() : ", now " + root.dev + "/" + consoles.back());
    }
    return "";
}

}  // namespace serial_ports
