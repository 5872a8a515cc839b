// SPDX-License-Identifier: MIT
// The ports the kernel writes its console to, as it publishes them in sysfs.
#ifndef KORVANE_PLATFORM_SERIAL_PORTS_SRC_CONSOLE_H
#define KORVANE_PLATFORM_SERIAL_PORTS_SRC_CONSOLE_H

#include <string>
#include <vector>

#include "platform/serial_ports/serial_ports.h"

namespace serial_ports {

// The kernel names of the active consoles ("tty0", "ttyS0"); empty when sysfs has none.
std::vector<std::string> ConsoleNames(const SystemRoot& root);

// Marks the ports the console is on.
void MarkConsoles(const SystemRoot& root, std::vector<PortInfo>* ports);

}  // namespace serial_ports

#endif
