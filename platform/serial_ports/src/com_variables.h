// SPDX-License-Identifier: MIT
// The KORVANE_COMn variables of the environment, read in one pass over it.
#ifndef KORVANE_PLATFORM_SERIAL_PORTS_SRC_COM_VARIABLES_H
#define KORVANE_PLATFORM_SERIAL_PORTS_SRC_COM_VARIABLES_H

#include <map>
#include <string>
#include <vector>

namespace serial_ports {

struct ComVariables {
    std::map<int, std::string> values;  // by COM number: the ones set and not empty
    std::vector<std::string> ignored;   // names of the form KORVANE_COM<digits> of no number
};

// What the environment holds now. On Windows, where COMn is Windows' own name, none.
ComVariables ReadComVariables();

}  // namespace serial_ports

#endif
