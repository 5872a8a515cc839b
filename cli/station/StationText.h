// SPDX-License-Identifier: MIT
// The station's words: what a port's row says, the line a board gets in a log or pipe, and
// the summary at the end. No escape sequences here; the screens add the looks.
#ifndef KORVANE_CLI_STATION_STATIONTEXT_H
#define KORVANE_CLI_STATION_STATIONTEXT_H

#include <string>
#include <vector>

#include "cli/output/BoardRecord.h"
#include "cli/station/StationView.h"

namespace cli {

// How a state word is to be shown: the outcome words must be seen from a step away.
enum class Tone { kPlain, kGood, kBad, kBusy, kAway };

struct RowLook {
    std::string word;  // CONFIRMED, FAILED, FLASHING, WAITING, UNPLUGGED, DONE
    Tone tone = Tone::kPlain;
    std::string detail;  // "board 7: block 23/40", "board 6 in 3.31 s: put in the next board"
};

RowLook LookOf(const StationRow& row);

// "3.31 s"
std::string SecondsText(double seconds);
// "41 s", "3 min 12 s", "2 h 05 min"
std::string DurationText(double seconds);

// The plain line of a board: "board 7 confirmed in 3.31 s (6 confirmed, 1 failed here)".
std::string BoardLine(const BoardRecord& record, int confirmed, int failed);

// The totals of the header: "37 confirmed, 2 failed, 412 boards per hour".
std::string TotalsText(const StationView& view);

// The lines printed at the end, the whole station first, then each port.
std::vector<std::string> SummaryLines(const StationView& view, double seconds);

}  // namespace cli

#endif
