// SPDX-License-Identifier: MIT
// What the operator of a station sees on standard error.
//
// On a terminal: a line of totals and one row per port, redrawn in place at most ten times a
// second and at once when a board's outcome is known. A row gives the state in one word, to be
// read from a step away (CONFIRMED on green, FAILED on red, FLASHING on yellow; with NO_COLOR
// the outcome words in reverse video), then the board, its progress or the last one's result,
// and the port's counts. A failed board's reason is also printed above the picture, so that
// the last few stay in sight. More ports than the terminal has rows for are drawn as cells,
// several to a line.
//
// Elsewhere (a pipe, a file, a dumb terminal): one plain line per board, and the messages.
// Quiet: failed boards and problems only.
#ifndef KORVANE_CLI_STATION_STATIONSCREEN_H
#define KORVANE_CLI_STATION_STATIONSCREEN_H

#include <cstdio>
#include <memory>
#include <string>

#include "cli/output/BoardRecord.h"
#include "cli/station/StationView.h"

namespace cli {

class StationScreen {
public:
    virtual ~StationScreen() = default;
    // When Draw wants to be called next; max() when it never draws.
    virtual TimePoint NextDraw() const = 0;
    virtual void Draw(const StationView& view, TimePoint now) = 0;
    // A board's outcome is known; `row` is its port as it stands now.
    virtual void Board(const BoardRecord& record, const StationRow& row) = 0;
    // A line of its own; `problem` ones are shown even when quiet.
    virtual void Message(const std::string& text, bool problem) = 0;
    // The last picture, before the summary.
    virtual void Finish(const StationView& view) = 0;
};

enum class ScreenKind { kTerminal, kPlain, kQuiet };

std::unique_ptr<StationScreen> MakeStationScreen(ScreenKind kind, FILE* out, bool colour);

}  // namespace cli

#endif
