// SPDX-License-Identifier: MIT
// The figures of a report, a plain struct: what the terminal, --json and the page show of a
// line. The report fills it from logs or the database; a running station can fill it from its
// own boards.
#ifndef KORVANE_CLI_REPORT_REPORTFIGURES_H
#define KORVANE_CLI_REPORT_REPORTFIGURES_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/report/LoggedBoard.h"
#include "cli/report/RecordSource.h"

namespace cli {

struct OutcomeCounts {
    long confirmed = 0;
    long failed = 0;
    long unknown = 0;  // the unit serial went out, the outcome was never recorded

    long Boards() const { return confirmed + failed + unknown; }
    long NotConfirmed() const { return failed + unknown; }
    // Confirmed boards of all boards; empty when there are none.
    std::optional<double> Yield() const;
    void Add(BoardOutcome outcome);
};

// A station and a port together: the place a board sits in.
struct FixtureFigures {
    std::string station;  // empty in logs older than the station's name
    std::string port;
    OutcomeCounts counts;
    std::optional<double> medianSeconds;  // of its confirmed boards
    bool standsOut = false;               // its failure rate, by the rule of ReportFigures
};

struct ReasonCount {
    std::string reason;
    long boards = 0;
};

struct HourFigures {
    WallTime start;  // the hour's first instant, UTC
    OutcomeCounts counts;
};

// Where a unit serial went: enough for a person to find the board.
struct SerialUse {
    std::string station;
    std::string port;
    std::optional<int> board;
    std::optional<WallTime> time;
    BoardOutcome outcome = BoardOutcome::kFailed;
};

struct DuplicateSerial {
    std::int64_t serial = 0;
    std::vector<SerialUse> uses;  // two or more
};

struct SerialFigures {
    long boards = 0;    // boards that carried a unit serial
    long distinct = 0;  // distinct serials among them
    std::optional<std::int64_t> lowest;
    std::optional<std::int64_t> highest;
    std::vector<DuplicateSerial> duplicates;  // the alarm: serials that went out twice
};

struct FirmwareCount {
    std::string sha256;  // empty: boards whose log did not record it
    long boards = 0;
};

// Boards whose run took from `fromSeconds` up to `toSeconds`.
struct TimeBin {
    double fromSeconds = 0;
    double toSeconds = 0;
    OutcomeCounts counts;
};

struct FailedBoard {
    std::optional<WallTime> time;
    std::string station;
    std::string port;
    std::optional<int> board;
    std::optional<std::int64_t> unitSerial;
    BoardOutcome outcome = BoardOutcome::kFailed;
    std::optional<int> blocksConfirmed;
    std::string reason;
};

struct ReportFigures {
    std::string title;                 // what the report is of: its logs, or the database
    std::vector<std::string> filters;  // "order 1234", "since 2025-03-04T00:00Z", ...
    OutcomeCounts totals;
    std::optional<WallTime> first;  // the earliest and latest outcome
    std::optional<WallTime> last;
    std::vector<FixtureFigures> fixtures;  // by station, then port
    std::string standOutRule;              // how a fixture's failure rate stands out, in words
    std::vector<ReasonCount> reasons;      // most boards first
    std::vector<HourFigures> hours;        // each hour from the first to the last, empty ones too
    long boardsWithoutTime = 0;            // in the totals, in no hour
    SerialFigures serials;
    std::vector<FirmwareCount> firmware;    // most boards first
    std::vector<TimeBin> boardTimes;        // the distribution of board times
    std::vector<FailedBoard> failedBoards;  // in the order of the source
    std::vector<SkippedLine> skipped;       // lines of the logs that are no records
};

}  // namespace cli

#endif
