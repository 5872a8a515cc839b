// SPDX-License-Identifier: MIT
// What a path is, before anything opens it: opening a device can start things (a watchdog
// counts down from its open), so a port argument that names no terminal is turned away first.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "platform/serial_ports/serial_ports.h"
#include "platform/serial_ports/src/sysfs_files.h"

namespace serial_ports {
namespace {

// The class sysfs files a character device under ("tty", "mem", "misc"); empty for a device
// it does not list, such as a pseudo-terminal.
std::string DeviceClass(const SystemRoot& root, dev_t number) {
    const std::string node = root.sysfs + "/dev/char/" + std::to_string(major(number)) + ":" +
                             std::to_string(minor(number));
    return LinkTargetName(node + "/subsystem");
}

}  // namespace

std::string WhyNotATerminal(const std::string& path, const SystemRoot& root) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return "";
    if (S_ISDIR(info.st_mode))
        return "a directory";
    if (S_ISREG(info.st_mode))
        return "a regular file";
    if (S_ISFIFO(info.st_mode))
        return "a FIFO";
    if (S_ISSOCK(info.st_mode))
        return "a socket";
    if (S_ISBLK(info.st_mode))
        return "a block device";
    const std::string deviceClass = DeviceClass(root, info.st_rdev);
    return deviceClass.empty() || deviceClass == "tty" ? "" : "a " + deviceClass + " device";
}

}  // namespace serial_ports
