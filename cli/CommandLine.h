// SPDX-License-Identifier: MIT
// The command line of korvane-cli: `flash IMAGE --port PORT...`, `station IMAGE --port PORT...`,
// `ports`, and on Linux `db init`, `db pool` and `upload`, with --help on each and --version,
// parsed by CLI11.
#ifndef KORVANE_CLI_COMMANDLINE_H
#define KORVANE_CLI_COMMANDLINE_H

#include "cli/DatabaseCommandLine.h"
#include "cli/flash/FlashOptions.h"
#include "cli/report/ReportOptions.h"
#include "cli/station/StationOptions.h"

namespace cli {

enum class CommandKind { kNone, kFlash, kStation, kPorts, kReport, kDatabase };

struct Command {
    CommandKind kind = CommandKind::kNone;
    FlashOptions flash;
    StationOptions station;
    ReportOptions report;
    bool portsJson = false;
    DatabaseCommand database;  // db init, db pool, upload
};

// Fills `command` and returns -1 when a command is to run; otherwise the exit status, after
// the help or version text went to standard output or the complaint to standard error.
int ParseCommandLine(int argc, const char* const* argv, Command* command);

}  // namespace cli

#endif
