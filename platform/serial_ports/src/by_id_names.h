// SPDX-License-Identifier: MIT
// The stable names udev gives serial devices under /dev/serial/by-id.
#ifndef KORVANE_PLATFORM_SERIAL_PORTS_SRC_BY_ID_NAMES_H
#define KORVANE_PLATFORM_SERIAL_PORTS_SRC_BY_ID_NAMES_H

#include <string>
#include <vector>

#include "platform/serial_ports/serial_ports.h"

namespace serial_ports {

// Gives each port the by-id link that points at its device (the first by name when several
// do). Ports without one keep an empty name; a missing directory leaves every port so.
void AttachByIdNames(const std::string& devRoot, std::vector<PortInfo>* ports);

}  // namespace serial_ports

#endif
