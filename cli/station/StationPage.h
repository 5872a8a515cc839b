// SPDX-License-Identifier: MIT
// The live page itself (StationPage.html, built into the program): it follows the station's
// state over /events and draws each fixture as the terminal shows it.
#ifndef KORVANE_CLI_STATION_STATIONPAGE_H
#define KORVANE_CLI_STATION_STATIONPAGE_H

namespace cli {

const char* StationPageHtml();

}  // namespace cli

#endif
