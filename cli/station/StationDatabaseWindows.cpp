// SPDX-License-Identifier: MIT
// Windows: --db is not offered (no libpq for the cross build), so nothing starts here.
#include "cli/output/ExitCodes.h"
#include "cli/station/StationDatabase.h"

namespace cli {

std::unique_ptr<StationForwarding> StartForwarding(const StationOptions&,
                                                   std::vector<std::string>* messages,
                                                   int* status) {
    messages->push_back("this korvane-cli was built without the database");
    *status = kExitUsage;
    return nullptr;
}

}  // namespace cli
