// SPDX-License-Identifier: MIT
// A screen beside the operator's: it shows what the operator's screen shows, and hands the
// station's state to the live page a few times a second and at once after a board's outcome.
// The handing over is all the station does for the page; it never waits on a client.
#ifndef KORVANE_CLI_STATION_STATIONSTATUSSCREEN_H
#define KORVANE_CLI_STATION_STATIONSTATUSSCREEN_H

#include <memory>

#include "cli/station/StationScreen.h"

namespace cli {

// Where the state goes.
class StatusSink {
public:
    virtual ~StatusSink() = default;
    // A board's outcome is known; `row` is its port as it stands now.
    virtual void Board(const BoardRecord& record, const StationRow& row) = 0;
    // The station as its screen shows it; `ended`: it has stopped, and this is its last state.
    virtual void State(const StationView& view, bool ended) = 0;
};

std::unique_ptr<StationScreen> MakeStatusScreen(std::unique_ptr<StationScreen> screen,
                                                StatusSink& sink);

}  // namespace cli

#endif
