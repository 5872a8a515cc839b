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
    std::string word;  // CONFIRMED, FAILED, NOT LOGGED, FLASHING, WAITING, UNPLUGGED, DONE
    Tone tone = Tone::kPlain;
    std::string detail;  // "board 7: block 23/40", "board 6 in 3.31 s: put in the next board"
};

RowLook LookOf(const StationRow& row);

// "3.31 s"
std::string SecondsText(double seconds);
// "41 s", "3 min 12 s", "2 h 05 min"
std::string DurationText(double seconds);

// Whether a board's end is a problem to show even when quiet: it failed, or its record was lost.
bool IsProblem(const LastBoard& last);

// The plain line of a board, `row` being its port once it ended: "board 7 confirmed in 3.31 s
// (6 confirmed, 1 failed here)", or for a board whose record was lost "board 8 NOT LOGGED:
// confirmed by the chip, but its record did not reach the log (...)".
std::string BoardLine(const BoardRecord& record, const StationRow& row);

// The totals of the header: "37 confirmed, 2 failed, 412 boards per hour", with the boards not
// logged between when there are any, and with unit serials "; next unit serial 1018, 982 left".
std::string TotalsText(const StationView& view);

// The lines printed at the end, the whole station first, then each port.
std::vector<std::string> SummaryLines(const StationView& view, double seconds);

}  // namespace cli

#endif
