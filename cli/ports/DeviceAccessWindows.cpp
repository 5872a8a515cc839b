// SPDX-License-Identifier: MIT
// COM ports carry no permissions of their own on Windows: no group could open one, and the
// open's own error (a port another program holds) says what there is to say, since Windows
// names no holder and keeps no flag after the holder's end.
#include "cli/ports/PortRefusals.h"

namespace cli {

DeviceAccess DeviceAccessOf(const std::string&) {
    return DeviceAccess{};
}

BusyFacts BusyFactsOf(const std::string&, int) {
    return BusyFacts{};
}

}  // namespace cli
