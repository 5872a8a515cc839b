// SPDX-License-Identifier: MIT
#include "platform/serial_ports/src/com_variables.h"

#include <algorithm>
#include <string_view>

#include "platform/com_names/com_names.h"

// Sorts the environment's KORVANE_COM entries into ports by number and malformed names, in one
// pass over environ; nothing is cached, so each call sees the environment of that moment.
extern char** environ;

namespace serial_ports {
namespace {

// KORVANE_COM7 is "KORVANE_" and the COM name of its number.
constexpr std::string_view kPrefix = "KORVANE_";

}  // namespace

ComVariables ReadComVariables() {
    ComVariables variables;
    // environ itself can be null, as after clearenv().
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const size_t equals = text.find('=');
        if (equals == std::string_view::npos || text.compare(0, kPrefix.size(), kPrefix) != 0)
            continue;
        const std::string_view comName = text.substr(kPrefix.size(), equals - kPrefix.size());
        if (comName.compare(0, 3, "COM") != 0)
            continue;  // KORVANE_com7 is another variable: the names are upper case
        const std::string_view value = text.substr(equals + 1);
        // KORVANE_COM7=/dev/ttyUSB0 is stored under 7; with nothing after the '=' it is dropped,
        // and not reported as ignored either.
        if (const int number = com_names::ParseComName(comName)) {
            if (!value.empty())
                variables.values[number] = std::string(value);
        } else if (com_names::IsMalformedComName(comName)) {
            variables.ignored.emplace_back(text.substr(0, equals));
        }
    }
    // The environment has no order of its own; sorting makes the list independent of it.
    std::sort(variables.ignored.begin(), variables.ignored.end());
    return variables;
}

}  // namespace serial_ports
