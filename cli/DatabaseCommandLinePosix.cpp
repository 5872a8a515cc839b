// SPDX-License-Identifier: MIT
#include <cerrno>
#include <cstdlib>

#include "cli/DatabaseCommandLine.h"
#include "cli/database/ConnInfo.h"
#include "cli/database/DatabaseCommands.h"
#include "cli/database/DatabaseRecords.h"
#include "cli/database/SerialPool.h"
#include "cli/output/ExitCodes.h"
#include "cli/serials/UnitSerialFormat.h"

namespace cli {
namespace {

constexpr char kDbHelp[] =
    "the factory's PostgreSQL database: a libpq connection string (\"host=db.line dbname=korvane "
    "user=station7\") or a postgresql:// URI, without a password (the password file, "
    "PGPASSWORD or a service file gives it)";

CLI::Option* AddConnInfo(CLI::App* command, std::string* conninfo) {
    return command->add_option("--db", *conninfo, kDbHelp)->type_name("CONNINFO");
}

bool ParseInteger(const std::string& text, const char* option, int64_t* value, std::string* error) {
    char* end = nullptr;
    errno = 0;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE || number < 0) {
        *error = std::string(option) + " takes a whole number, 0 or more; not '" + text + "'";
        return false;
    }
    *value = number;
    return true;
}

bool CheckPoolName(const std::string& name, std::string* error) {
    if (IsPoolName(name))
        return true;
    *error = "a pool's name is 1 to 63 letters, digits, '-', '_' or '.'; not '" + name + "'";
    return false;
}

bool FinishPool(DatabaseCommand* command, PoolSpec* pool, std::string* error) {
    pool->name = command->pool;
    if (!CheckPoolName(pool->name, error))
        return false;
    pool->format = command->format;
    if (!ParseInteger(command->from, "--from", &pool->from, error) ||
        !ParseInteger(command->to, "--to", &pool->to, error))
        return false;
    UnitSerialFormat format;
    if (!ParseUnitSerialFormat(pool->format, &format, error)) {
        *error = "--format is how each unit serial is written into a board: " + *error;
        return false;
    }
    const uint64_t largest = format.Largest();
    if (pool->from > pool->to) {
        *error = "--from must not be above --to";
        return false;
    }
    if (static_cast<uint64_t>(pool->to) > largest) {
        *error = "--to " + command->to + " does not fit " + pool->format + ", whose largest is " +
                 std::to_string(largest);
        return false;
    }
    return true;
}

}  // namespace

void AddDatabaseCommands(CLI::App& app, DatabaseCommand* command) {
    CLI::App* db = app.add_subcommand("db", "Make the factory's database ready for Korvane.");
    db->require_subcommand(1);
    CLI::App* init = db->add_subcommand(
        "init",
        "Make Korvane's tables in the database, or bring older ones up to date, in one "
        "transaction; run again, it changes nothing.");
    AddConnInfo(init, &command->conninfo)->required();
    init->callback([command] { command->action = DatabaseAction::kInit; });
    CLI::App* pool = db->add_subcommand(
        "pool", "Make a pool of unit serials that stations on every machine lease from.");
    pool->add_option("NAME", command->pool, "the pool's name")->required();
    pool->add_option("--from", command->from, "the first unit serial")->required()->type_name("N");
    pool->add_option("--to", command->to, "the last unit serial")->required()->type_name("M");
    pool->add_option("--format", command->format,
                     "how each is written into a board: u16le, u16be, u32le, u32be or ascii:N")
        ->required()
        ->type_name("FMT");
    AddConnInfo(pool, &command->conninfo)->required();
    pool->callback([command] { command->action = DatabaseAction::kPool; });

    CLI::App* upload = app.add_subcommand(
        "upload", "Send station logs to the database, each record once however often it is sent.");
    upload->add_option("LOG", command->logs, "a station's log; repeat for more")->required();
    AddConnInfo(upload, &command->conninfo)->required();
    upload->callback([command] { command->action = DatabaseAction::kUpload; });
    for (CLI::App* part : {db, init, pool, upload})
        part->footer(DatabaseExitStatusHelp());
}

void AddStationDatabaseOptions(CLI::App* station, StationOptions* options,
                               StationDatabaseArguments* arguments) {
    AddConnInfo(station, &options->db);
    station
        ->add_option("--db-drain", arguments->drain,
                     "at the end, wait at most SECONDS for the records still to be sent "
                     "(default 10)")
        ->type_name("SECONDS");
    station->add_flag("--db-optional", options->dbOptional,
                      "start the line even when the database cannot be reached; the records wait "
                      "in the log");
    station
        ->add_option("--unit-serial-pool", arguments->pool,
                     "lease the unit serials, and their format, from this pool of the database "
                     "(db pool), in place of --unit-serial-format, -from and -to")
        ->type_name("NAME");
    station
        ->add_option("--unit-serial-lease", arguments->lease,
                     "numbers a lease from the pool takes, 1 to 1000000 (default 100)")
        ->type_name("N");
}

void AddReportDatabaseOption(CLI::App* report, ReportOptions* options) {
    AddConnInfo(report, &options->db);
}

bool FinishReportDatabase(const ReportOptions& options, std::string* error) {
    return options.db.empty() || CheckConnInfo(options.db, error);
}

int RunDatabaseReport(const ReportOptions& options) {
    return RunDatabaseReport(options, options.db, stdout, stderr);
}

bool FinishDatabaseCommand(DatabaseCommand* command, std::string* error) {
    if (command->action == DatabaseAction::kPool) {
        PoolSpec ignored;
        if (!FinishPool(command, &ignored, error))
            return false;
    }
    return CheckConnInfo(command->conninfo, error);
}

bool FinishStationDatabase(const StationDatabaseArguments& arguments, StationOptions* options,
                           std::string* error) {
    if (options->db.empty() && (!arguments.drain.empty() || options->dbOptional)) {
        *error = std::string(options->dbOptional ? "--db-optional" : "--db-drain") + " needs --db";
        return false;
    }
    if (!arguments.pool.empty() && options->db.empty()) {
        *error = "--unit-serial-pool needs --db, the database that holds the pool";
        return false;
    }
    if (!arguments.lease.empty() && arguments.pool.empty()) {
        *error = "--unit-serial-lease needs --unit-serial-pool";
        return false;
    }
    if (!arguments.pool.empty() && !CheckPoolName(arguments.pool, error))
        return false;
    options->unitSerialPool = arguments.pool;
    if (!arguments.lease.empty()) {
        int64_t lease = 0;
        if (!ParseInteger(arguments.lease, "--unit-serial-lease", &lease, error))
            return false;
        if (lease < 1 || lease > 1000000) {
            *error =
                "--unit-serial-lease takes 1 to 1000000 numbers; not '" + arguments.lease + "'";
            return false;
        }
        options->unitSerialLease = lease;
    }
    // Every port may wait for a number at once: a lease must serve them all.
    if (!arguments.pool.empty() &&
        options->unitSerialLease < static_cast<int64_t>(options->ports.size())) {
        *error = "--unit-serial-lease " + std::to_string(options->unitSerialLease) +
                 " is below the " + std::to_string(options->ports.size()) +
                 " ports, which may all wait for a number at once";
        return false;
    }
    if (!options->db.empty() && options->log.empty()) {
        *error = "--db needs --log: the records go to the database from the station's log";
        return false;
    }
    if (!arguments.drain.empty()) {
        char* end = nullptr;
        const double seconds = std::strtod(arguments.drain.c_str(), &end);
        if (*end != '\0' || !(seconds >= 0 && seconds <= 3600)) {
            *error =
                "--db-drain takes the seconds to wait for the database at the end, 0 to 3600; "
                "not '" +
                arguments.drain + "'";
            return false;
        }
        options->dbDrainSeconds = seconds;
    }
    return options->db.empty() || CheckConnInfo(options->db, error);
}

int RunDatabaseCommand(const DatabaseCommand& command) {
    switch (command.action) {
        case DatabaseAction::kInit:
            return RunDbInit(command.conninfo);
        case DatabaseAction::kPool: {
            DatabaseCommand copy = command;
            PoolSpec pool;
            std::string error;
            FinishPool(&copy, &pool, &error);
            return RunDbPool(command.conninfo, pool);
        }
        case DatabaseAction::kUpload:
            return RunUpload(command.conninfo, command.logs);
        case DatabaseAction::kNone:
            break;
    }
    return kExitUsage;
}

}  // namespace cli
