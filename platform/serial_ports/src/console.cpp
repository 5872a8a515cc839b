// SPDX-License-Identifier: MIT
#include "platform/serial_ports/src/console.h"

#include <sys/sysmacros.h>

#include <algorithm>
#include <sstream>

#include "platform/serial_ports/src/device_identity.h"
#include "platform/serial_ports/src/sysfs_files.h"

namespace serial_ports {
namespace {

// /dev/console leads wherever the console is, whatever its name there.
constexpr unsigned kConsoleMajor = 5, kConsoleMinor = 1;

}  // namespace

// The kernel lists every console of its command line in one line, the main one last.
std::vector<std::string> ConsoleNames(const SystemRoot& root) {
    std::istringstream line(ReadAttribute(root.sysfs + "/class/tty/console/active"));
    std::vector<std::string> names;
    for (std::string name; line >> name;)
        names.push_back(name);
    return names;
}

void MarkConsoles(const SystemRoot& root, std::vector<PortInfo>* ports) {
    const std::vector<std::string> names = ConsoleNames(root);
    for (PortInfo& port : *ports)
        port.console = std::find(names.begin(), names.end(), port.name) != names.end();
}

bool IsKernelConsole(const std::string& path, const SystemRoot& root) {
    const DeviceIdentity device = IdentityOf(path);
    if (!device.known)
        return false;
    if (device.characterDevice && device.number == makedev(kConsoleMajor, kConsoleMinor))
        return true;
    for (const std::string& name : ConsoleNames(root)) {
        if (IdentityOf(root.dev + "/" + name) == device)
            return true;
    }
    return false;
}

}  // namespace serial_ports
