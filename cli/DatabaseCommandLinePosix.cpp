// SPDX-License-Identifier: MIT
#include <cerrno>
#include <cstdlib>

#include "cli/DatabaseCommandLine.h"
#include "cli/database/ConnInfo.h"
#include "cli/database/DatabaseCommands.h"
#include "cli/database/DatabaseRecords.h"
#include "cli/output/ExitCodes.h"

namespace cli {
namespace {

// Gives the command line its PostgreSQL side: the --db options of station and report, and the
// commands db init, db pool and upload. The Add functions bind the options, the Finish functions
// check them after the parse, and RunDatabaseCommand starts the work that the stored action names.
// The bounds of a pool travel as text in DatabaseCommand, and FinishPool parses them twice, once
// to check them and once to run. RunDatabaseCommand therefore counts on FinishDatabaseCommand
// having accepted the command before.
constexpr char kDbHelp[] =
    "the factory's PostgreSQL database: a libpq connection string (\"host=db.line dbname=korvane "
    "user=station7\") or a postgresql:// URI, without a password (the password file, "
    "PGPASSWORD or a service file gives it)";

// Returns the option so that the caller can make it required: db init, db pool and upload do,
// while station and report leave it optional.
CLI::Option* AddConnInfo(CLI::App* command, std::string* conninfo) {
    return command->add_option("--db", *conninfo, kDbHelp)->type_name("CONNINFO");
}

bool ParseInteger(const std::string& text, const char* option, int64_t* value, std::string* error) {
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good number fail.
    errno = 0;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    // The number must reach the end of the text: "12x" stops at x and is refused, and so is "0x10"
    // in base 10. The empty text is tested on its own, because there end points at the terminator
    // too.
    if (text.empty() || *end != '\0' || errno == ERANGE || number < 0) {
        *error = std::string(option) + " takes a whole number, 0 or more; not '" + text + "'";
        return false;
    }
    *value = number;
    return true;
}

// The largest unit serial `format` can hold; 0 when it is no format.
int64_t FormatLargest(const std::string& format) {
    // The byte order changes how a serial is written, not how large it can be.
    if (format == "u16le" || format == "u16be")
        return 0xFFFF;
    if (format == "u32le" || format == "u32be")
        return 0xFFFFFFFFLL;
    // rfind from position 0 can match at the very start only, which makes it a prefix test. For
    // "ascii:4" the six characters are then cut off and "4" is left.
    if (format.rfind("ascii:", 0) != 0)
        return 0;
    const std::string digits = format.substr(6);
    char* end = nullptr;
    const long count = std::strtol(digits.c_str(), &end, 10);
    if (digits.empty() || *end != '\0' || count < 1 || count > 18 + 1)
        return 0;
    int64_t largest = 0;
    for (long i = 0; i < count; ++i)
        largest = largest * 10 + 9;
    return largest;
}

// Turns the texts of db pool into a PoolSpec. *pool is filled step by step, so after false it may
// be half set and must not be used.
bool FinishPool(DatabaseCommand* command, PoolSpec* pool, std::string* error) {
    pool->name = command->pool;
    pool->format = command->format;
    if (!ParseInteger(command->from, "--from", &pool->from, error) ||
        !ParseInteger(command->to, "--to", &pool->to, error))
        return false;
    const int64_t largest = FormatLargest(pool->format);
    // Has to come before the comparison with --to: a largest of 0 means an unknown format, and a
    // --to of 1 would otherwise be reported as too big for it.
    if (largest == 0) {
        *error = "--format takes u16le, u16be, u32le, u32be or ascii:N (N digits, 1 to 19); not '" +
                 pool->format + "'";
        return false;
    }
    // Equal bounds pass and make a pool of one serial.
    if (pool->from > pool->to) {
        *error = "--from must not be above --to";
        return false;
    }
    // Checking --to is enough, since --from is not above it. With u16le, a --to of 70000 is
    // refused because the largest is 65535.
    if (pool->to > largest) {
        *error = "--to " + command->to + " does not fit " + pool->format + ", whose largest is " +
                 std::to_string(largest);
        return false;
    }
    return true;
}

}  // namespace

void AddDatabaseCommands(CLI::App& app, DatabaseCommand* command) {
    CLI::App* db = app.add_subcommand("db", "Make the factory's database ready for Korvane.");
    // Plain "db" is refused by the parser itself, unlike a missing subcommand at the top, which
    // ParseCommandLine checks after the parse.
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
    // Bound as text so that FinishPool can refuse a bad number in its own words.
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
}

void AddReportDatabaseOption(CLI::App* report, ReportOptions* options) {
    AddConnInfo(report, &options->db);
}

bool FinishReportDatabase(const ReportOptions& options, std::string* error) {
    // Without --db there is no connection string to check, and the report reads logs.
    return options.db.empty() || CheckConnInfo(options.db, error);
}

int RunDatabaseReport(const ReportOptions& options) {
    // Calls the overload with four arguments, not this function again.
    return RunDatabaseReport(options, options.db, stdout, stderr);
}

bool FinishDatabaseCommand(DatabaseCommand* command, std::string* error) {
    if (command->action == DatabaseAction::kPool) {
        // Only the verdict matters here; the parsed pool is dropped, and RunDatabaseCommand builds
        // it again from the same texts.
        PoolSpec ignored;
        if (!FinishPool(command, &ignored, error))
            return false;
    }
    return CheckConnInfo(command->conninfo, error);
}

bool FinishStationDatabase(const StationDatabaseArguments& arguments, StationOptions* options,
                           std::string* error) {
    // Both options change how --db behaves and mean nothing without it. When both were given, the
    // message names --db-optional.
    if (options->db.empty() && (!arguments.drain.empty() || options->dbOptional)) {
        *error = std::string(options->dbOptional ? "--db-optional" : "--db-drain") + " needs --db";
        return false;
    }
    if (!options->db.empty() && options->log.empty()) {
        *error = "--db needs --log: the records go to the database from the station's log";
        return false;
    }
    if (!arguments.drain.empty()) {
        char* end = nullptr;
        const double seconds = std::strtod(arguments.drain.c_str(), &end);
        // The range is written as a negated "inside" test so that "nan", which strtod accepts, is
        // refused: its comparisons are false. "1.5" passes, and "10s" fails at the s.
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
            // FinishPool takes a pointer to a command it may change, and this one is const.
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
    // Reached for kNone, when no database command was given.
    return kExitUsage;
}

}  // namespace cli
