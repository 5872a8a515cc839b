// SPDX-License-Identifier: MIT
// COM ports carry no permissions of their own on Windows: no group could open one, and the
// open's own error (a port another program holds) says what there is to say.
#include "cli/ports/PortRefusals.h"

namespace cli {

DeviceAccess DeviceAccessOf(const std::string&) {
    return DeviceAccess{};
}

}  // namespace cli
