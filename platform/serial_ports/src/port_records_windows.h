// SPDX-License-Identifier: MIT
// What Windows says of its COM ports, each as it says it (windows_ports.h turns them into
// ports).
#ifndef KORVANE_PLATFORM_SERIAL_PORTS_SRC_WINDOWS_RECORDS_H
#define KORVANE_PLATFORM_SERIAL_PORTS_SRC_WINDOWS_RECORDS_H

#include <vector>

#include "platform/serial_ports/src/windows_ports.h"

namespace serial_ports {

// Plug and Play's ports first, then those of the serial device map; a port may come twice.
std::vector<WindowsPortRecord> ReadWindowsPortRecords();

}  // namespace serial_ports

#endif
