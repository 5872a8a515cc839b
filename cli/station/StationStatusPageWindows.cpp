// SPDX-License-Identifier: MIT
// The Windows build has no live page: its command line offers no --status-page, so this is
// never reached with an address.
#include "cli/station/StationStatusPage.h"

#include "cli/output/ExitCodes.h"

namespace cli {

std::unique_ptr<StationStatusPage> OpenStatusPage(const std::string&, int* status,
                                                  std::string* error) {
    *status = kExitUsage;
    *error = "the Windows build of korvane-cli has no status page";
    return nullptr;
}

}  // namespace cli
