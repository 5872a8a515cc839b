// SPDX-License-Identifier: MIT
// Who else has a port: the owner of its LCK..<name> lock file and every process with the device
// open, found as fuser finds them, by the open files each process lists under /proc.
#ifndef KORVANE_PLATFORM_SERIAL_PORTS_SRC_PORT_HOLDERS_H
#define KORVANE_PLATFORM_SERIAL_PORTS_SRC_PORT_HOLDERS_H

#include <vector>

#include "platform/serial_ports/serial_ports.h"

namespace serial_ports {

// Fills the holders of every port, leaving out this process. A lock whose process is gone is
// stale and holds nothing. Processes whose files we may not see (another user's, when not
// root) are missed, as fuser misses them.
void FindHolders(const SystemRoot& root, std::vector<PortInfo>* ports,
                 HolderSearch search = HolderSearch::kEvery);

}  // namespace serial_ports

#endif
