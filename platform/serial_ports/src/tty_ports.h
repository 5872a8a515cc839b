// SPDX-License-Identifier: MIT
// The ttys that sysfs shows with a device behind them, with their driver and USB identity.
#ifndef KORVANE_PLATFORM_SERIAL_PORTS_SRC_TTY_PORTS_H
#define KORVANE_PLATFORM_SERIAL_PORTS_SRC_TTY_PORTS_H

#include <vector>

#include "platform/serial_ports/serial_ports.h"

namespace serial_ports {

// Every real port under root.sysfs/class/tty, in no particular order; by-id names and holders
// are left empty. Virtual ttys (no device link) and UART ports without a UART are left out.
std::vector<PortInfo> ReadTtyPorts(const SystemRoot& root);

}  // namespace serial_ports

#endif
