// SPDX-License-Identifier: MIT
// The two renderings of the port list: the machine's ports, and after them every device a
// KORVANE_COMn names that is not one of them (a pseudo-terminal, a link, a device not there).
#ifndef KORVANE_CLI_PORTS_PORTSTABLE_H
#define KORVANE_CLI_PORTS_PORTSTABLE_H

#include <string>
#include <vector>

#include "platform/serial_ports/serial_ports.h"

namespace cli {

struct PortsEntry {
    serial_ports::PortInfo port;  // for a device only a variable names: its path alone
    std::string com;              // "COM1", or empty without a number
    std::string variable;         // "KORVANE_COM1" when that gave the number
    bool listed = true;           // one of the machine's ports
    bool present = true;          // the device is there
    std::string notAPort;         // why flash refuses what a variable names: "a directory", ...
};

// The machine's ports under `root` and the devices KORVANE_COMn names besides, in that order.
std::vector<PortsEntry> PortsEntries(const serial_ports::SystemRoot& root);

// One row an entry, with notes on lines of their own below it (its by-id name, the console,
// the variable); aligned columns.
std::string PortsTable(const std::vector<PortsEntry>& entries);

// A JSON array, one object an entry, pretty-printed, with a final newline.
std::string PortsJson(const std::vector<PortsEntry>& entries);

}  // namespace cli

#endif
