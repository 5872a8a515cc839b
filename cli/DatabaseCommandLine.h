// SPDX-License-Identifier: MIT
// The command line's part for the factory's database: `station --db`, `--db-drain`,
// `--db-optional`, `report --db`, and the commands `db init`, `db pool` and `upload`. Linux only
// (DatabaseCommandLinePosix.cpp); on Windows none of it is offered
// (DatabaseCommandLineWindows.cpp).
#ifndef KORVANE_CLI_DATABASECOMMANDLINE_H
#define KORVANE_CLI_DATABASECOMMANDLINE_H

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "cli/report/ReportOptions.h"
#include "cli/station/StationOptions.h"

namespace cli {

enum class DatabaseAction { kNone, kInit, kPool, kUpload };

struct DatabaseCommand {
    DatabaseAction action = DatabaseAction::kNone;
    std::string conninfo;
    std::vector<std::string> logs;  // upload
    std::string pool;               // db pool NAME
    std::string from, to, format;   // db pool, as given
};

struct StationDatabaseArguments {
    std::string drain;  // --db-drain as given
};

// Adds `db` and `upload` to `app`, filling `command` when one is given.
void AddDatabaseCommands(CLI::App& app, DatabaseCommand* command);
// Adds --db, --db-drain and --db-optional to `station`.
void AddStationDatabaseOptions(CLI::App* station, StationOptions* options,
                               StationDatabaseArguments* arguments);
// Adds --db to `report`: the database as the report's source.
void AddReportDatabaseOption(CLI::App* report, ReportOptions* options);
// Checks what was given together; false with `error`.
bool FinishDatabaseCommand(DatabaseCommand* command, std::string* error);
bool FinishStationDatabase(const StationDatabaseArguments& arguments, StationOptions* options,
                           std::string* error);
bool FinishReportDatabase(const ReportOptions& options, std::string* error);
// Runs the command; its exit status.
int RunDatabaseCommand(const DatabaseCommand& command);
// The report of the database of --db.
int RunDatabaseReport(const ReportOptions& options);

}  // namespace cli

#endif
