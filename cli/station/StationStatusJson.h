// SPDX-License-Identifier: MIT
// The station's state for its live page, as one line of JSON: the totals as the screen's header
// gives them, and each fixture's row in the words its terminal row shows.
#ifndef KORVANE_CLI_STATION_STATIONSTATUSJSON_H
#define KORVANE_CLI_STATION_STATIONSTATUSJSON_H

#include <string>

#include "cli/station/StationView.h"

namespace cli {

// `ended`: the station has stopped; the page then stops following it.
std::string StatusJson(const StationView& view, bool ended);

}  // namespace cli

#endif
