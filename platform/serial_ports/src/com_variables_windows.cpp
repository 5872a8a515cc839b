// SPDX-License-Identifier: MIT
// korvane-cli on Windows takes COMn as the port Windows calls COMn: no variable renumbers it.
// The window's own KORVANE_COMn are the program's (serial/ComPortList.cpp).
#include "platform/serial_ports/src/com_variables.h"

namespace serial_ports {

ComVariables ReadComVariables() {
    return {};
}

}  // namespace serial_ports
