// SPDX-License-Identifier: MIT
// The exit status of korvane-cli, each with the words --help and the manual page give it.
#ifndef KORVANE_CLI_OUTPUT_EXITCODES_H
#define KORVANE_CLI_OUTPUT_EXITCODES_H

#include <string>
#include <vector>

#include "cli/run/PortReport.h"

namespace cli {

enum ExitCode : int {
    kExitConfirmed = 0,        // every board confirmed every block
    kExitInternal = 1,         // the tool itself failed (out of descriptors, the wait failed)
    kExitUsage = 2,            // bad command line
    kExitBadImage = 3,         // the image file was refused
    kExitBadLog = 3,           // report: a log could not be read or is not a station's log
    kExitCannotOpen = 4,       // a port could not be opened, or cannot do what the run asks
    kExitNoGreeting = 5,       // a chip did not answer within --wait
    kExitRunFailed = 6,        // a run failed: refused or unconfirmed block, silence, hang-up
    kExitSerialsUsedUp = 7,    // the unit serials up to --unit-serial-to are used up
    kExitDatabase = 8,         // the database could not be reached, or records remain unsent
    kExitDuplicateSerial = 9,  // report: a unit serial went out more than once
    kExitInterrupted = 130,    // Ctrl+C; SIGTERM gives 143 and SIGHUP 129 (128 + the signal)
};

struct ExitCodeText {
    int code;
    const char* text;
};

// 0 for confirmed; the code of the outcome otherwise (interruptions are the caller's).
int ExitCodeOf(Outcome outcome);

// The exit status of the whole command: the highest code any port ended with.
int ExitCodeOf(const std::vector<PortReport>& reports);

// Every code in order, for --help and the manual page.
const ExitCodeText* ExitCodeTexts(size_t* count);

// The lines of --help's "Exit status" part.
std::string ExitStatusHelp();

// The same for `korvane-cli station`, which waits for boards without end and so never gives 5.
std::string StationExitStatusHelp();

// The same for `korvane-cli ports`, which flashes nothing and so ends with fewer codes.
std::string PortsExitStatusHelp();

// The same for `korvane-cli report`, which reads logs and flashes nothing.
std::string ReportExitStatusHelp();
// The same for `db init`, `db pool` and `upload`, which speak to the database alone.
std::string DatabaseExitStatusHelp();

}  // namespace cli

#endif
