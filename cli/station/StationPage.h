// SPDX-License-Identifier: MIT
// The live part of the page (StationPage.html, built into the program), for the head of the
// report's page: its looks and the script that follows the station's state over /events,
// draws each fixture as the terminal shows it, and puts each new report in place.
#ifndef KORVANE_CLI_STATION_STATIONPAGE_H
#define KORVANE_CLI_STATION_STATIONPAGE_H

namespace cli {

const char* StationPageHead();

}  // namespace cli

#endif
