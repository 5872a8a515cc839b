// SPDX-License-Identifier: MIT
#include "cli/station/StationOptions.h"

#include <cstdlib>

namespace cli {

bool ParseBoards(const std::string& text, std::optional<int>* boards, std::string* error) {
    constexpr long kMostBoards = 1000000;
    char* end = nullptr;
    const long count = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || count < 1 || count > kMostBoards) {
        *error = "--boards takes the number of boards after which the station ends, 1 to " +
                 std::to_string(kMostBoards) + "; not '" + text + "'";
        return false;
    }
    *boards = static_cast<int>(count);
    return true;
}

std::string UnitSerialsUsedUpText(const StationOptions& options, const UnitSerialOptions& serials) {
    if (!options.unitSerialPool.empty())
        return "the unit serial pool " + options.unitSerialPool +
               " is used up and the station's lease with it; the station ends (db pool makes "
               "another)";
    return "the unit serials up to " + std::to_string(serials.Last()) +
           " are used up; the station ends (give a higher --unit-serial-to to go on)";
}

}  // namespace cli
