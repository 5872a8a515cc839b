// SPDX-License-Identifier: MIT
// `korvane-cli station`: a production line. Reads and checks the image, opens the log and every
// port (any refusal ends it before a sync byte goes out), then flashes board after board on
// each port until --boards or a signal; returns the exit status.
#ifndef KORVANE_CLI_STATION_STATIONCOMMAND_H
#define KORVANE_CLI_STATION_STATIONCOMMAND_H

#include "cli/station/StationOptions.h"

namespace cli {

int RunStationCommand(const StationOptions& options);

}  // namespace cli

#endif
