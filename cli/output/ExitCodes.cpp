// SPDX-License-Identifier: MIT
#include "cli/output/ExitCodes.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace cli {
namespace {

// Maps run outcomes to the process's exit status and writes the help text that explains those
// numbers. One table of codes and wordings feeds the flash and station help, while the ports,
// report and database commands word their own, since the same code can mean something else there.
// For several ports, the outcomes are first turned into codes and then the highest is taken.
constexpr ExitCodeText kTexts[] = {
    {kExitConfirmed, "every board confirmed every block"},
    {kExitInternal,
     "the tool itself failed, or the station's log or the unit serials' state was refused or "
     "could not be written"},
    {kExitUsage, "bad command line"},
    {kExitBadImage, "the image file was refused"},
    {kExitCannotOpen,
     "a port could not be opened (missing, busy, no permission, no serial device, the kernel's "
     "console, no modem line for --reset)"},
    {kExitNoGreeting, "a chip did not answer within --wait"},
    {kExitRunFailed, "a run failed (refused or unconfirmed block, silence, hang-up)"},
    {kExitSerialsUsedUp, "the unit serials were used up (--unit-serial-to)"},
    {kExitDatabase,
     "the database of --db could not be reached at the start, or records remain unsent at the "
     "end"},
    {kExitInterrupted, "interrupted by Ctrl+C (SIGTERM: 143, SIGHUP: 129)"},
};

}  // namespace

int ExitCodeOf(Outcome outcome) {
    switch (outcome) {
        case Outcome::kConfirmed:
            return kExitConfirmed;
        case Outcome::kCannotOpen:
            return kExitCannotOpen;
        case Outcome::kNoGreeting:
            return kExitNoGreeting;
        case Outcome::kFailed:
            return kExitRunFailed;
        case Outcome::kInterrupted:
            return kExitInterrupted;
        case Outcome::kRunning:
            break;
    }
    // A port still running when the status is asked for has no result to report, so it counts as a
    // failure of the tool itself.
    return kExitInternal;
}

// The numeric order of the codes is the order of precedence: with one port at 4 and another at 6,
// the result is 6. An empty list gives kExitConfirmed.
int ExitCodeOf(const std::vector<PortReport>& reports) {
    int code = kExitConfirmed;
    for (const PortReport& report : reports)
        code = std::max(code, ExitCodeOf(OutcomeOf(report)));
    return code;
}

// The caller gets a pointer into the static table, valid for the whole program and not to be
// freed; `count` must not be null.
const ExitCodeText* ExitCodeTexts(size_t* count) {
    *count = std::size(kTexts);
    return kTexts;
}

namespace {

// Lists the table in its own order, skipping the entry whose code is `leftOut`; -1 matches no
// entry and so keeps them all.
std::string ExitStatusLines(const char* heading, int leftOut) {
    std::string text = heading;
    for (const ExitCodeText& entry : kTexts) {
        if (entry.code == leftOut)
            continue;
        // Two spaces, a code padded to four, one space and the newline take 8 characters, which
        // leaves 151 for the text. A longer one would be cut and lose its newline, running into
        // the next entry.
        char line[160];
        std::snprintf(line, sizeof line, "  %-4d %s\n", entry.code, entry.text);
        text += line;
    }
    return text;
}

}  // namespace

std::string ExitStatusHelp() {
    return ExitStatusLines(
        "Exit status (with several ports, the highest of 4, 5, 6 and 7 that "
        "occurred):\n",
        -1);
}

std::string StationExitStatusHelp() {
    // A station has no --wait: a fixture without a board is waited on, not given up.
    return ExitStatusLines("Exit status (the highest of 4, 6 and 7 that occurred):\n",
                           kExitNoGreeting);
}

std::string PortsExitStatusHelp() {
    char text[160];
    std::snprintf(text, sizeof text,
                  "Exit status:\n  %-4d the list was written\n  %-4d standard output could not be "
                  "written\n  %-4d bad command line\n",
                  kExitConfirmed, kExitInternal, kExitUsage);
    return text;
}

std::string ReportExitStatusHelp() {
    // The codes are passed in the order of the lines in the format, so a new line needs its
    // argument at the same place, and room in the buffer.
    char text[480];
    std::snprintf(text, sizeof text,
                  "Exit status:\n  %-4d the report was written\n  %-4d the report or one of its "
                  "files could not be written\n  %-4d bad command line\n  %-4d a log could not "
                  "be read or is not a station's log\n  %-4d the database of --db could not be "
                  "reached or read\n  %-4d ALARM: a unit serial went out more than once (the "
                  "report is written all the same)\n",
                  kExitConfirmed, kExitInternal, kExitUsage, kExitBadLog, kExitDatabase,
                  kExitDuplicateSerial);
    return text;
}

std::string DatabaseExitStatusHelp() {
    char text[256];
    // kExitInternal stands for an unreadable log here, unlike its wording in the table.
    std::snprintf(text, sizeof text,
                  "Exit status:\n  %-4d done\n  %-4d a log could not be read\n  %-4d bad command "
                  "line\n  %-4d the database could not be reached, or refused\n",
                  kExitConfirmed, kExitInternal, kExitUsage, kExitDatabase);
    return text;
}

}  // namespace cli
