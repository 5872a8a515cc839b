// SPDX-License-Identifier: MIT
// korvane-cli: flash from a terminal, a script or a production line; see --help.
#include <iostream>

#include "cli/CommandLine.h"
#include "cli/flash/FlashCommand.h"
#include "cli/output/Display.h"
#include "cli/output/Terminal.h"
#include "cli/ports/PortArgument.h"
#include "cli/ports/PortsCommand.h"
#include "cli/report/ReportCommand.h"
#include "cli/station/StationCommand.h"

// Hands the parsed command line to the subcommand it names and returns that subcommand's status as
// the process's own. A parser result of zero or more ends the program at once with that status; a
// negative one lets the dispatch go on.
int main(int argc, char** argv) {
    const cli::ConsoleSetup console;
    cli::Command command;
    const int status = cli::ParseCommandLine(argc, argv, &command);
    if (status >= 0)
        return status;
    if (command.kind == cli::CommandKind::kFlash)
        return cli::RunFlashCommand(command.flash);
    if (command.kind == cli::CommandKind::kStation)
        return cli::RunStationCommand(command.station);
    if (command.kind == cli::CommandKind::kReport)
        return command.report.db.empty() ? cli::RunReportCommand(command.report, stdout, stderr)
                                         : cli::RunDatabaseReport(command.report);
    if (command.kind == cli::CommandKind::kDatabase)
        return cli::RunDatabaseCommand(command.database);
    // Reached by every kind not taken above. The warnings go to standard error, so the list on
    // standard output stays clear of them.
    for (const std::string& warning : cli::IgnoredComVariableWarnings())
        cli::PrintMessage(stderr, warning);
    return cli::RunPortsCommand(cli::PortsOptions{command.portsJson}, std::cout);
}
