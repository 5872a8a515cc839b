// SPDX-License-Identifier: MIT
// The order ports are numbered in: USB adapters first, by by-id name, then the rest by kernel
// name with numbers compared as numbers (ttyS2 before ttyS10).
#ifndef KORVANE_PLATFORM_SERIAL_PORTS_SRC_PORT_ORDER_H
#define KORVANE_PLATFORM_SERIAL_PORTS_SRC_PORT_ORDER_H

#include <vector>

#include "platform/serial_ports/serial_ports.h"

namespace serial_ports {

void SortForNumbering(std::vector<PortInfo>* ports);

}  // namespace serial_ports

#endif
