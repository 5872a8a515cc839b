// SPDX-License-Identifier: MIT
#include "cli/ports/PortsCommand.h"

#include "cli/ports/PortsTable.h"

namespace cli {

int RunPortsCommand(const PortsOptions& options, std::ostream& out,
                    const serial_ports::SystemRoot& root) {
    const std::vector<PortsEntry> entries = PortsEntries(root);
    out << (options.json ? PortsJson(entries) : PortsTable(entries));
    out.flush();
    return out ? 0 : 1;  // a closed or full stdout is the one way to fail
}

}  // namespace cli
