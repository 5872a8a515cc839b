// SPDX-License-Identifier: MIT
// Windows: no libpq for the cross build, so the database's options and commands are left out.
#include "cli/DatabaseCommandLine.h"
#include "cli/output/ExitCodes.h"

namespace cli {

void AddDatabaseCommands(CLI::App&, DatabaseCommand*) {}

void AddStationDatabaseOptions(CLI::App*, StationOptions*, StationDatabaseArguments*) {}

void AddReportDatabaseOption(CLI::App*, ReportOptions*) {}

bool FinishReportDatabase(const ReportOptions&, std::string*) {
    return true;
}

int RunDatabaseReport(const ReportOptions&) {
    return kExitUsage;
}

bool FinishDatabaseCommand(DatabaseCommand*, std::string*) {
    return true;
}

bool FinishStationDatabase(const StationDatabaseArguments&, StationOptions*, std::string*) {
    return true;
}

int RunDatabaseCommand(const DatabaseCommand&) {
    return kExitUsage;
}

}  // namespace cli
