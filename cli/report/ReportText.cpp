// SPDX-License-Identifier: MIT
#include "cli/report/ReportText.h"

#include <algorithm>
#include <cstdio>

#include "cli/output/BoardRecord.h"
#include "cli/report/IsoTime.h"
#include "cli/report/Printed.h"

namespace cli {
namespace {

// `words` broken into lines of at most 96 characters, each after `indent`.
std::string Wrapped(const std::string& words, const std::string& indent) {
    constexpr size_t kWidth = 96;
    std::string text;
    std::string line = indent;
    size_t at = 0;
    // A word longer than the room left is never split: it gets a line of its own, which may then
    // exceed the width. Empty `words` skip the loop and give one line holding just the indent.
    while (at < words.size()) {
        size_t end = words.find(' ', at);
        if (end == std::string::npos)
            end = words.size();
        const std::string word = words.substr(at, end - at);
        // The width includes the indent. With 90 characters on the line, a word of 5 still fits
        // (90 + 1 + 5 = 96) and one of 6 starts a new line. The first test keeps an overlong first
        // word from leaving an empty line before it.
        if (line.size() > indent.size() && line.size() + 1 + word.size() > kWidth) {
            text += line + "\n";
            line = indent;
        }
        line += (line.size() > indent.size() ? " " : "") + word;
        // Steps over the space. After the last word this lands past the end of `words`, which ends
        // the loop.
        at = end + 1;
    }
    return text + line + "\n";
}

std::string CountsText(const OutcomeCounts& counts) {
    std::string text = Printed("%ld confirmed, %ld failed", counts.confirmed, counts.failed);
    // Unknown outcomes are named only when there are some, so the usual line stays short, as in
    // "11 confirmed, 1 failed".
    if (counts.unknown > 0)
        text += Printed(", %ld unknown", counts.unknown);
    return text;
}

void Totals(const ReportFigures& figures, std::string* text) {
    *text += "Report of " + figures.title + "\n";
    if (!figures.filters.empty()) {
        std::string words;
        for (const std::string& filter : figures.filters)
            words += (words.empty() ? "" : ", ") + filter;
        *text += "Boards of " + words + "\n";
    }
    *text += Printed("\nBoards: %ld", figures.totals.Boards());
    // Only `first` is tested, so whoever fills the figures must set `last` whenever `first` is
    // set.
    if (figures.first)
        *text += " from " + IsoTimeUtc(*figures.first) + " to " + IsoTimeUtc(*figures.last);
    *text += "\n  " + CountsText(figures.totals) + "; yield " + YieldText(figures.totals) + "\n";
}

void Fixtures(const ReportFigures& figures, std::string* text) {
    if (figures.fixtures.empty())
        return;
    // Starts at the length of the heading "FIXTURE", then grows to the longest name, so that
    // heading and rows share one column width. The names are measured with the same FixtureName
    // that prints them.
    size_t width = 7;
    for (const FixtureFigures& fixture : figures.fixtures)
        width = std::max(width, FixtureName(fixture.station, fixture.port).size());
    *text += "\nFixtures (a station and a port):\n";
    *text += Printed("  %-*s %7s %9s %14s\n", static_cast<int>(width), "FIXTURE", "BOARDS", "YIELD",
                     "MEDIAN TIME");
    for (const FixtureFigures& fixture : figures.fixtures) {
        const std::string median =
            fixture.medianSeconds ? Printed("%.2f s", *fixture.medianSeconds) : "-";
        *text += Printed("  %-*s %7ld %9s %14s%s\n", static_cast<int>(width),
                         FixtureName(fixture.station, fixture.port).c_str(),
                         fixture.counts.Boards(), YieldText(fixture.counts).c_str(), median.c_str(),
                         fixture.standsOut ? "  STANDS OUT" : "");
    }
    *text +=
        "  Median time: of the confirmed boards.\n" + Wrapped(figures.standOutRule + ".", "  ");
}

void Reasons(const ReportFigures& figures, std::string* text) {
    if (figures.reasons.empty())
        return;
    *text += "\nFailure reasons (boards not confirmed):\n";
    // The reason is joined on outside the format string, so a percent sign in it prints as it
    // stands.
    for (const ReasonCount& reason : figures.reasons)
        *text += Printed("  %7ld  ", reason.boards) + reason.reason + "\n";
}

void Hours(const ReportFigures& figures, std::string* text) {
    if (figures.hours.empty())
        return;
    *text += "\nBoards per hour (UTC):\n";
    for (const HourFigures& hour : figures.hours)
        *text += "  " + IsoHourUtc(hour.start) + Printed("  %6ld  ", hour.counts.Boards()) +
                 CountsText(hour.counts) + "\n";
    // These boards are in the totals' figures but in no line above, so the hours can add up to
    // less than the total.
    if (figures.boardsWithoutTime > 0)
        *text += Printed("  %ld boards without a time are in no hour\n", figures.boardsWithoutTime);
}

void Serials(const ReportFigures& figures, std::string* text) {
    const SerialFigures& serials = figures.serials;
    // Unlike the other lists, this section says so when it is empty. Past this check `lowest` and
    // `highest` are dereferenced untested: both must be set once any board has a serial.
    if (serials.boards == 0) {
        *text += "\nUnit serials: none recorded\n";
        return;
    }
    *text += Printed("\nUnit serials: %ld boards, %ld serials, from %lld to %lld\n", serials.boards,
                     serials.distinct, static_cast<long long>(*serials.lowest),
                     static_cast<long long>(*serials.highest));
    // The count in the alarm is the number of uses, and each use follows on its own line, so the
    // two agree.
    for (const DuplicateSerial& duplicate : serials.duplicates) {
        *text += Printed("  ALARM: UNIT SERIAL %lld WENT OUT %zu TIMES:\n",
                         static_cast<long long>(duplicate.serial), duplicate.uses.size());
        for (const SerialUse& use : duplicate.uses)
            *text += "    " + SerialUseText(use) + "\n";
    }
}

void Firmware(const ReportFigures& figures, std::string* text) {
    if (figures.firmware.empty())
        return;
    *text += "\nFirmware (SHA-256 before the unit serial):\n";
    // An empty hash stands for boards whose firmware was not recorded; they keep their own row and
    // count.
    for (const FirmwareCount& firmware : figures.firmware)
        *text += Printed("  %7ld  ", firmware.boards) +
                 (firmware.sha256.empty() ? "(not recorded)" : firmware.sha256) + "\n";
}

void Skipped(const ReportFigures& figures, std::string* text) {
    if (figures.skipped.empty())
        return;
    *text += Printed("\nLines that are no records: %zu\n", figures.skipped.size());
    for (const SkippedLine& line : figures.skipped)
        *text += "  " + line.file + Printed(" line %ld: ", line.line) + line.why + "\n";
}

}  // namespace

std::string YieldText(const OutcomeCounts& counts) {
    const std::optional<double> yield = counts.Yield();
    // The yield is a fraction: 0.9167 becomes 91.67 and prints as "91.7 %". A missing value gives
    // "-", which also fits the table's column.
    return yield ? Printed("%.1f %%", *yield * 100) : "-";
}

std::string FixtureName(const std::string& station, const std::string& port) {
    return station.empty() ? port : station + " " + port;
}

std::string SerialUseText(const SerialUse& use) {
    std::string text = FixtureName(use.station, use.port);
    // Board and time are each left out when missing; with no station either, just the port and the
    // outcome in brackets remain.
    if (use.board)
        text += Printed(" board %d", *use.board);
    if (use.time)
        text += " at " + IsoTimeUtc(*use.time);
    return text + " (" + OutcomeWord(use.outcome) + ")";
}

// Builds the text by letting each section append to one string, so the calls' order is the order
// on the terminal. Sections after the totals begin with their own blank line, so one that has
// nothing to show leaves no gap.
std::string ReportText(const ReportFigures& figures) {
    std::string text;
    Totals(figures, &text);
    Fixtures(figures, &text);
    Reasons(figures, &text);
    Hours(figures, &text);
    Serials(figures, &text);
    Firmware(figures, &text);
    Skipped(figures, &text);
    return text;
}

}  // namespace cli
