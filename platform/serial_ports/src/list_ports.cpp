// SPDX-License-Identifier: MIT
#include "serial_ports/serial_ports.h"

#include "by_id_names.h"
#include "port_holders.h"
#include "port_order.h"
#include "tty_ports.h"

namespace serial_ports {

// Builds the port list from the tty ports, attaching by-id names before the sort; holders are
// searched for last, and only under Holders::kFind.
std::vector<PortInfo> ListSerialPorts(const SystemRoot& root, Holders holders) {
    std::vector<PortInfo> ports = ReadTtyPorts(root);
    AttachByIdNames(root.dev, &ports);
    SortForNumbering(&ports);
    if (holders == Holders::kFind)
        FindHolders(root, &ports);
    return ports;
}

}  // namespace serial_ports
