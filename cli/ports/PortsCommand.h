// SPDX-License-Identifier: MIT
// korvane-cli ports [--json]: the serial ports of this machine, with what is known of each, the
// COM number the window gives it, and the other programs that have it.
#ifndef KORVANE_CLI_PORTS_PORTSCOMMAND_H
#define KORVANE_CLI_PORTS_PORTSCOMMAND_H

#include <ostream>

#include "platform/serial_ports/serial_ports.h"

namespace cli {

struct PortsOptions {
    bool json = false;  // one JSON array on `out` instead of the table
};

// Lists the ports under `root`, then the devices KORVANE_COMn names besides, on `out`: a table
// for a person, or with json a JSON array of objects (device, name, by_id, driver, usb,
// vendor_id, product_id, manufacturer, product, serial, com, com_variable, console, listed,
// present, not_a_port, holders [{pid, command, lock, open}]), absent strings as null. Returns the
// exit code: 0, also when there is no port; 1 when `out` could not be written.
int RunPortsCommand(const PortsOptions& options, std::ostream& out,
                    const serial_ports::SystemRoot& root = serial_ports::SystemRoot{});

}  // namespace cli

#endif
