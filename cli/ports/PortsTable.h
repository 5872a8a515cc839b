// SPDX-License-Identifier: MIT
// The two renderings of the port list.
#ifndef KORVANE_CLI_PORTS_PORTSTABLE_H
#define KORVANE_CLI_PORTS_PORTSTABLE_H

#include <string>
#include <vector>

#include "platform/serial_ports/serial_ports.h"

namespace cli {

// One row a port, its by-id name on a line of its own below it; aligned columns.
std::string PortsTable(const std::vector<serial_ports::PortInfo>& ports);

// A JSON array, one object a port, pretty-printed, with a final newline.
std::string PortsJson(const std::vector<serial_ports::PortInfo>& ports);

}  // namespace cli

#endif
