// SPDX-License-Identifier: MIT
#include "cli/station/StationText.h"

#include <cmath>
#include <cstdio>

#include "cli/output/Display.h"

namespace cli {
namespace {

// Puts the station's data into plain words: the look of a port's row, the line for a board, the
// totals and the summary. LookOf chooses by the port's state and, unless the port is flashing or
// unplugged, goes through LastOutcome, so a board's result stays in view together with the next
// step. A lost record outranks what the chip said: LastText, LastOutcome and BoardLine all test
// `logged` before `confirmed`. Nothing is kept between calls, so the same data gives the same
// text.
std::string Number(double value, const char* format) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// What the chip said of a board whose record is lost: "confirmed by the chip" or "failed:
// refused ...".
std::string ChipOutcome(const LastBoard& last) {
    return last.confirmed ? "confirmed by the chip" : "failed: " + last.reason;
}

constexpr char kNotInTheLog[] = ", but its record did not reach the log";

// "board 6", with its unit serial when it has one: "board 6 (unit serial 1017)".
std::string BoardName(int board, const std::optional<uint64_t>& unitSerial) {
    const std::string name = "board " + std::to_string(board);
    return unitSerial ? name + " (unit serial " + std::to_string(*unitSerial) + ")" : name;
}

// What the last board came to: "board 6 in 3.31 s" or "board 6: refused ...".
std::string LastText(const LastBoard& last) {
    const std::string board = BoardName(last.board, last.unitSerial);
    if (!last.logged)
        return board + " " + ChipOutcome(last) + kNotInTheLog;
    if (last.confirmed)
        return board + " in " + SecondsText(last.seconds);
    return board + ": " + last.reason;
}

// `next` is what happens now or what the operator has to do, put after the last result: "board 6
// in 3.31 s; put in the next board". A port that has had no board shows `next` alone under
// WAITING.
RowLook LastOutcome(const StationRow& row, const std::string& next) {
    if (!row.last)
        return {"WAITING", Tone::kPlain, next};
    const LastBoard& last = *row.last;
    if (!last.logged)
        return {"NOT LOGGED", Tone::kBad, LastText(last) + "; " + next};
    return {last.confirmed ? "CONFIRMED" : "FAILED", last.confirmed ? Tone::kGood : Tone::kBad,
            LastText(last) + "; " + next};
}

// "13 confirmed, 0 failed here", with the boards not logged when there are any.
std::string CountsText(int confirmed, int failed, int notLogged, const std::string& where) {
    std::string text =
        std::to_string(confirmed) + " confirmed, " + std::to_string(failed) + " failed";
    if (notLogged > 0)
        text += ", " + std::to_string(notLogged) + " not logged";
    return where.empty() ? text : text + " " + where;
}

RowLook Flashing(const StationRow& row) {
    const std::string board = BoardName(row.board, row.unitSerial) + ": ";
    // No block count during the handshake; every other phase shows the blocks and the bar.
    if (row.phase == Phase::kHandshake)
        return {"FLASHING", Tone::kBusy, board + "handshake"};
    return {"FLASHING", Tone::kBusy,
            board + "block " + std::to_string(row.blocksConfirmed) + "/" +
                std::to_string(BLOCK_COUNT) + " " +
                ProgressBar(row.blocksConfirmed, BLOCK_COUNT, 20)};
}

}  // namespace

RowLook LookOf(const StationRow& row) {
    switch (row.state) {
        case PortState::kFlashing:
            return Flashing(row);
        case PortState::kUnplugged:
            return {"UNPLUGGED", Tone::kAway,
                    "waiting for the port to come back: " + row.awayReason};
        case PortState::kDone: {
            RowLook look = LastOutcome(row, "done");
            // LastOutcome says WAITING for a port that never had a board, but a port that is done
            // waits for nothing.
            if (!row.last)
                look.word = "DONE";
            return look;
        }
        case PortState::kSwapping:
            return LastOutcome(row, "take it out and put in the next board");
        case PortState::kSyncing:
            // Goes on below the switch, where the phase tells a board being reset from a port
            // waiting for one.
            break;
    }
    if (row.phase == Phase::kResetting)
        return LastOutcome(row, "resetting the board");
    return LastOutcome(row, row.last ? "put in the next board" : "put in a board");
}

std::string SecondsText(double seconds) {
    return Number(seconds, "%.2f s");
}

std::string DurationText(double seconds) {
    // Rounded before the unit is chosen, so 59.6 gives "1 min 0 s" and not "60 s". From an hour on
    // the seconds are dropped: 7512 is 2 h and 312 s left over, "2 h 05 min".
    const long whole = std::lround(seconds);
    if (whole < 60)
        return std::to_string(whole) + " s";
    if (whole < 3600)
        return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
    char text[48];
    std::snprintf(text, sizeof text, "%ld h %02ld min", whole / 3600, whole % 3600 / 60);
    return text;
}

bool IsProblem(const LastBoard& last) {
    return !last.confirmed || !last.logged;
}

std::string BoardLine(const BoardRecord& record, const StationRow& row) {
    std::string line = BoardName(record.board, record.facts.unitSerial);
    // A row without a last board counts as logged, which also keeps the branch below from reading
    // an empty `last`.
    const bool logged = !row.last || row.last->logged;
    if (!logged)
        line += " NOT LOGGED: " + ChipOutcome(*row.last) + kNotInTheLog;
    else if (record.Confirmed())
        line += " confirmed in " + SecondsText(record.seconds);
    else
        line += " FAILED: " + record.reason;
    // A confirmed board can carry a reason too, and it is added here; the failed line already has
    // it.
    if (logged && record.Confirmed() && !record.reason.empty())
        line += "; " + record.reason;
    return line + " (" + CountsText(row.confirmed, row.failed, row.notLogged, "here") + ")";
}

// "next unit serial 1018, 982 left", or that there are none left.
std::string SerialsText(const StationView& view) {
    // No next serial means none are left. TotalsText asks only when the station writes unit
    // serials, so a station without them does not claim they are used up.
    if (!view.nextSerial)
        return "unit serials used up";
    return "next unit serial " + std::to_string(*view.nextSerial) + ", " +
           std::to_string(view.serialsLeft) + " left";
}

std::string TotalsText(const StationView& view) {
    // Records that wait come before the pace: a line's width may cut off the end.
    std::string text = CountsText(view.confirmed, view.failed, view.notLogged, "") + ", ";
    // Neither a station without a database nor one with nothing waiting gets this part.
    if (view.databaseWaiting && *view.databaseWaiting > 0)
        text += std::to_string(*view.databaseWaiting) + " waiting for the database, ";
    text += Number(view.boardsPerHour, "%.0f") + " boards per hour";
    if (view.unitSerials)
        text += "; " + SerialsText(view);
    if (!view.wanted)
        return text;
    // Boards not logged count towards the number wanted, though not as confirmed: 37 confirmed, 2
    // failed and 1 not logged of 50 read "40 of 50 boards: ...".
    return std::to_string(view.confirmed + view.failed + view.notLogged) + " of " +
           std::to_string(*view.wanted) + " boards: " + text;
}

std::vector<std::string> SummaryLines(const StationView& view, double seconds) {
    std::vector<std::string> lines = {"station ran " + DurationText(seconds) + ": " +
                                      TotalsText(view)};
    for (const StationRow& row : view.rows) {
        // The port's name leads the line, so the counts go without the "here" that BoardLine adds.
        lines.push_back(row.port + ": " + CountsText(row.confirmed, row.failed, row.notLogged, ""));
    }
    return lines;
}

}  // namespace cli
