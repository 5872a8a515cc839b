// SPDX-License-Identifier: MIT
// The station's picture on a terminal: the lines, and the screen that keeps them in place.
#ifndef KORVANE_CLI_STATION_STATIONTERMINAL_H
#define KORVANE_CLI_STATION_STATIONTERMINAL_H

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/output/TerminalStyle.h"
#include "cli/station/StationScreen.h"

namespace cli {

// The picture for a terminal of `size`, each line narrower than it, with the escape sequences
// of the looks: colours, or bold and reverse video only when `colour` is false.
std::vector<std::string> PictureLines(const StationView& view, TerminalSize size, bool colour);

std::unique_ptr<StationScreen> MakeTerminalScreen(FILE* out, bool colour);

}  // namespace cli

#endif
