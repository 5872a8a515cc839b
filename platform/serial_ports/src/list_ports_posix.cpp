// SPDX-License-Identifier: MIT
#include "platform/serial_ports/serial_ports.h"

#include "platform/serial_ports/com_numbers.h"
#include "platform/serial_ports/src/by_id_names.h"
#include "platform/serial_ports/src/console.h"
#include "platform/serial_ports/src/port_holders.h"
#include "platform/serial_ports/src/port_order.h"
#include "platform/serial_ports/src/tty_ports.h"

namespace serial_ports {

std::vector<PortInfo> ListSerialPorts(const SystemRoot& root, Holders holders) {
    std::vector<PortInfo> ports = ReadTtyPorts(root);
    AttachByIdNames(root.dev, &ports);
    SortForNumbering(&ports);
    MarkConsoles(root, &ports);
    if (holders == Holders::kFind)
        FindHolders(root, &ports);
    return ports;
}

// Linux names its ports ttyS0, ttyUSB0: a COM name is a number of the window's.
bool ComNamesArePortNames() {
    return false;
}

}  // namespace serial_ports
