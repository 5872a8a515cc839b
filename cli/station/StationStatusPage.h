// SPDX-License-Identifier: MIT
// `station --status-page [HOST:]TCPPORT`: the station's live page, served while it runs.
// Not part of the Windows build, whose command line has no such option.
#ifndef KORVANE_CLI_STATION_STATIONSTATUSPAGE_H
#define KORVANE_CLI_STATION_STATIONSTATUSPAGE_H

#include <memory>
#include <string>

#include "cli/station/StationScreen.h"

namespace cli {

class StationStatusPage {
public:
    virtual ~StationStatusPage() = default;
    // Serves from now on; the page's address, to tell the operator.
    virtual std::string Start() = 0;
    // The screen that shows what `screen` shows and hands the station's state to the page,
    // whose report is headed `title`.
    virtual std::unique_ptr<StationScreen> Beside(std::unique_ptr<StationScreen> screen,
                                                  const std::string& title) = 0;
};

// Listens on `address`. On failure null, the exit status in `status` (2 for text that names no
// address, 1 for an address it cannot listen on) and the reason in `error`.
std::unique_ptr<StationStatusPage> OpenStatusPage(const std::string& address, int* status,
                                                  std::string* error);

}  // namespace cli

#endif
