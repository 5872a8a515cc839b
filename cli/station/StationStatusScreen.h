// SPDX-License-Identifier: MIT
// A screen beside the operator's: it shows what the operator's screen shows, and hands the
// station's state to the live page a few times a second and at once after a board's outcome.
// The handing over is all the station does for the page; it never waits on a client.
#ifndef KORVANE_CLI_STATION_STATIONSTATUSSCREEN_H
#define KORVANE_CLI_STATION_STATIONSTATUSSCREEN_H

#include <functional>
#include <memory>

#include "cli/station/StationScreen.h"

namespace cli {

// `ended`: the station has stopped, and this is its last state.
using StatusPublisher = std::function<void(const StationView&, bool ended)>;

std::unique_ptr<StationScreen> MakeStatusScreen(std::unique_ptr<StationScreen> screen,
                                                StatusPublisher publish);

}  // namespace cli

#endif
