// SPDX-License-Identifier: MIT
// What Windows says of its COM ports, each as it says it (port_ids_windows.h turns them into
// ports).
#ifndef KORVANE_PLATFORM_SERIAL_PORTS_SRC_PORT_RECORDS_WINDOWS_H
#define KORVANE_PLATFORM_SERIAL_PORTS_SRC_PORT_RECORDS_WINDOWS_H

#include <vector>

#include "platform/serial_ports/src/port_ids_windows.h"

namespace serial_ports {

// Plug and Play's ports first, then those of the serial device map; a port may come twice.
std::vector<WindowsPortRecord> ReadWindowsPortRecords();

}  // namespace serial_ports

#endif
