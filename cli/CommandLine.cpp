// SPDX-License-Identifier: MIT
#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "cli/output/Display.h"
#include "cli/output/ExitCodes.h"
#include "cli/output/RecordText.h"
#include "cli/report/IsoTime.h"
#include "cli/serials/UnitSerialFormat.h"
#include "cli/system/SystemFacts.h"

namespace cli {
namespace {

// Turns the words of the command line into a filled Command, or into an exit status when nothing
// is to run. The Add functions register the subcommands with CLI11 and bind their options, some
// straight to fields of Command, others as text in FlashArguments or ReportArguments. Parsing
// stores the values, and a callback marks the subcommand that was given. The Finish functions then
// turn the texts into typed options and check how they combine, returning false with a message
// that Complain prints. They read an empty text as an option not given, which holds because
// RefuseEmptyValues rejects empty values during the parse.
constexpr char kIntro[] =
    "Writes a firmware image into microcontrollers through their serial boot loader, one "
    "board or many at once.";

constexpr char kFlashIntro[] =
    "Flash IMAGE (a raw .bin of 1 to 5120 bytes, or Intel HEX) into the board on each PORT, "
    "all at once.";

constexpr char kPortHelp[] =
    "serial port of a board: /dev/ttyUSB0, /dev/serial/by-id/..., COMn, usb:VID:PID[:SERIAL] "
    "or usb:SERIAL; repeat for more boards";

// Option values kept as typed until the parse is over, for flash and station alike. One object can
// serve both because at most one subcommand is accepted. Fields whose option a subcommand does not
// offer stay empty: wait and serialGiven for station, boards and database for flash. CLI11 keeps
// references to these fields, so the object must outlive the parse.
struct FlashArguments {
    std::string reset;
    bool resetInvert = false;
    std::string wait;
    std::string boards;
    std::string order;
    std::string operatorName;
    std::string stationName;
    std::string serialAt;
    std::string serialFormat;
    std::string serialState;
    std::string serialFrom;
    std::string serialTo;
    std::string serialGiven;
    bool serialOverwrite = false;
    StationDatabaseArguments database;
};

// A unit serial written into every board's image, from a state file.
void AddUnitSerials(CLI::App* command, FlashArguments* arguments) {
    // The values stay texts here because they depend on one another: the default of
    // --unit-serial-to, for one, follows from the format. FinishSerials hands them over together
    // once the parse is done.
    command
        ->add_option("--unit-serial-at", arguments->serialAt,
                     "write each board's unit serial at byte ADDR of the image (decimal or 0x hex)")
        ->type_name("ADDR");
    command
        ->add_option("--unit-serial-format", arguments->serialFormat,
                     "the unit serial's bytes: u16le, u16be, u32le, u32be or ascii:N (N digits)")
        ->type_name("FMT");
    command
        ->add_option("--unit-serial-state", arguments->serialState,
                     "keep the next unit serial and those under way in FILE (made when missing, "
                     "locked while in use)")
        ->type_name("FILE");
    command
        ->add_option("--unit-serial-from", arguments->serialFrom,
                     "the first unit serial of a new state file (default 1)")
        ->type_name("N");
    command
        ->add_option("--unit-serial-to", arguments->serialTo,
                     "the last unit serial allowed (default the format's largest)")
        ->type_name("M");
    command->add_flag("--unit-serial-overwrite", arguments->serialOverwrite,
                      "write the unit serial over image bytes that are not blank");
}

// Who flashed and where, for every record of the run.
void AddRecordTags(CLI::App* command, FlashArguments* arguments) {
    command->add_option("--order", arguments->order, "the work order every record names")
        ->type_name("TEXT");
    command->add_option("--operator", arguments->operatorName, "who flashes, for every record")
        ->type_name("TEXT");
    command
        ->add_option("--station-name", arguments->stationName,
                     "the station every record names (default: the host's name)")
        ->type_name("TEXT");
}

// What every flashing subcommand takes: the image, the ports and the reset pulse.
void AddImagePortsAndReset(CLI::App* command, std::string* image, std::vector<std::string>* ports,
                           FlashArguments* arguments, const char* resetHelp) {
    command
        ->add_option("IMAGE", *image,
                     "the image file (.bin, .hex, .ihx), or - to read it from standard input")
        ->required();
    // A vector option of CLI11 takes the words that follow it as further values by default.
    // Without allow_extra_args(false), "-p /dev/ttyUSB0 fw.bin" would take fw.bin for a second
    // port and leave IMAGE missing. A further board therefore needs its own -p.
    command->add_option("-p,--port", *ports, kPortHelp)
        ->required()
        ->allow_extra_args(false)
        ->type_name("PORT");
    command->add_option("--reset", arguments->reset, resetHelp)->type_name("dtr|rts[:MS]");
    command->add_flag("--reset-invert", arguments->resetInvert,
                      "the line rests raised and drops for the pulse");
}

// The image, the ports and the flags --force, --quiet and --json go straight into command->flash,
// the rest into the shared arguments for ParseCommandLine to finish. No value is read yet: the
// bindings take effect during app.parse, so command and arguments must still be alive then.
void AddFlash(CLI::App& app, Command* command, FlashArguments* arguments) {
    CLI::App* flash = app.add_subcommand("flash", kFlashIntro);
    FlashOptions& options = command->flash;
    AddImagePortsAndReset(flash, &options.image, &options.ports, arguments,
                          "pulse DTR or RTS for MS milliseconds (default 100) before syncing, "
                          "for boards whose power or reset hangs on that line");
    flash
        ->add_option("--wait", arguments->wait,
                     "give up on a chip that has not answered after SECONDS, above 0 and up to "
                     "a day (default: wait until Ctrl+C)")
        ->type_name("SECONDS");
    flash->add_flag("--force", options.force,
                    "flash a port that carries the kernel's console all the same");
    flash->add_flag("-q,--quiet", options.quiet, "show nothing but what went wrong");
    flash->add_flag("--json", options.json,
                    "print one JSON object per port on standard output at the end");
    AddRecordTags(flash, arguments);
    AddUnitSerials(flash, arguments);
    flash
        ->add_option("--unit-serial", arguments->serialGiven,
                     "write this unit serial (a reworked unit keeps its number), taking none "
                     "from a state file; one port only")
        ->type_name("N");
    flash->footer(ExitStatusHelp());
    // Runs during the parse, once this subcommand was given; without such a call kind stays kNone.
    // The pointer is captured by value because this function has returned by then.
    flash->callback([command] { command->kind = CommandKind::kFlash; });
}

constexpr char kStationIntro[] =
    "A production line: flash IMAGE into board after board on every PORT, each greeting the "
    "next board, until --boards N have an outcome or Ctrl+C; --log keeps a line per board.";

void AddStation(CLI::App& app, Command* command, FlashArguments* arguments) {
    CLI::App* station = app.add_subcommand("station", kStationIntro);
    // command->station has its own image and ports, so the options that flash and station have in
    // common do not write to the same fields there. The reset, tag and serial texts are shared
    // through arguments.
    StationOptions& options = command->station;
    AddImagePortsAndReset(station, &options.image, &options.ports, arguments,
                          "start each board with a pulse of DTR or RTS for MS milliseconds "
                          "(default 100), once the fixture's DSR or CD line says a new board is "
                          "in");
    station
        ->add_option("--log", options.log,
                     "append one JSON line per board to FILE, on the disk before the next")
        ->type_name("FILE");
    // Kept as text so that an absent count can be told from a given one: ParseBoards runs for a
    // non-empty text, and otherwise the default in StationOptions stands.
    station->add_option("--boards", arguments->boards, "end once N boards have an outcome")
        ->type_name("N");
    station->add_flag("--force", options.force,
                      "flash boards on a port that carries the kernel's console all the same");
    station->add_flag("-q,--quiet", options.quiet, "show nothing but failed boards and problems");
    station->add_flag("--json", options.json,
                      "print each board's line of the log on standard output as well");
    AddRecordTags(station, arguments);
    AddUnitSerials(station, arguments);
    // On Windows this call adds nothing, so the station has no --db options there.
    AddStationDatabaseOptions(station, &options, &arguments->database);
#ifndef _WIN32  // the Windows build has no HTTP server
    station
        ->add_option("--status-page", options.statusPage,
                     "serve a live page of the station on TCPPORT (of 127.0.0.1 unless HOST "
                     "is given; 0 for any free port), for any browser on the floor")
        ->type_name("[HOST:]TCPPORT");
#endif
    station->footer(StationExitStatusHelp());
    station->callback([command] { command->kind = CommandKind::kStation; });
}

void AddPorts(CLI::App& app, Command* command) {
    CLI::App* ports = app.add_subcommand("ports", "List the serial ports of this machine.");
    ports->add_flag("--json", command->portsJson,
                    "print the ports as one JSON array on standard output, an object per port");
    ports->footer(PortsExitStatusHelp());
    ports->callback([command] { command->kind = CommandKind::kPorts; });
}

constexpr char kReportIntro[] =
    "The figures of a line from its station logs: totals and yield, each fixture (a station and "
    "a port), the failure reasons, boards per hour, the unit serials and the firmware; as text, "
    "--json, --csv FILE (a row per board) and --html FILE (a page with charts).";

// Filter values as typed. FinishReport moves them into the report's filter, the times after
// parsing them and the two names as they are.
struct ReportArguments {
    std::string since;
    std::string until;
    std::string order;
    std::string station;
};

void AddReport(CLI::App& app, Command* command, ReportArguments* arguments) {
    CLI::App* report = app.add_subcommand("report", kReportIntro);
    ReportOptions& options = command->report;
    // Not marked required, since --db can take the place of the logs; FinishReport checks that
    // exactly one of the two sources was given. Being a vector, it takes several paths in a row.
    report->add_option("LOG", options.logs, "a station's log (--log FILE); several are one report")
        ->type_name("LOG");
    report->add_option("--order", arguments->order, "only the boards of this order")
        ->type_name("X");
    report->add_option("--station-name", arguments->station, "only the boards of this station")
        ->type_name("S");
    report
        ->add_option("--since", arguments->since,
                     "only boards whose outcome came at T or later (ISO 8601, UTC unless an "
                     "offset is given: 2025-03-04T08:00, 2025-03-04T08:00+01:00)")
        ->type_name("T");
    report->add_option("--until", arguments->until, "only boards whose outcome came before T")
        ->type_name("T");
    report->add_flag("--json", options.json,
                     "print the figures as one JSON object on standard output instead of text");
    report->add_option("--csv", options.csv, "write one row per board into FILE, for a spreadsheet")
        ->type_name("FILE");
    report
        ->add_option("--html", options.html,
                     "write the report with its charts into FILE, a page that needs nothing else")
        ->type_name("FILE");
    AddReportDatabaseOption(report, &options);
    report->footer(ReportExitStatusHelp());
    report->callback([command] { command->kind = CommandKind::kReport; });
}

// Succeeds and leaves *time alone when the option was not given, so an absent bound stays absent.
// A text that ParseIsoTime refuses leaves *time without a value, and the message names the option,
// since --since and --until share this function.
bool ParseTime(const char* option, const std::string& text, std::optional<WallTime>* time,
               std::string* error) {
    if (text.empty())
        return true;
    *time = ParseIsoTime(text);
    if (!*time)
        *error = std::string(option) +
                 " takes an ISO 8601 time, such as 2025-03-04, 2025-03-04T08:00 or "
                 "2025-03-04T08:00:00+01:00; not '" +
                 text + "'";
    return time->has_value();
}

// Checks the source first, then the time range, then copies the names. The first failure ends it
// with its message in *error. Filter fields set before that stay set, so the options are fit for
// use only after true.
bool FinishReport(const ReportArguments& arguments, ReportOptions* options, std::string* error) {
    if (options->logs.empty() && options->db.empty()) {
        *error = "a report needs a LOG, or --db";
        return false;
    }
    if (!options->logs.empty() && !options->db.empty()) {
        *error =
            "a report reads logs or the database, not both: the records of an uploaded log "
            "would count twice";
        return false;
    }
    if (!FinishReportDatabase(*options, error))
        return false;
    ReportFilter& filter = options->filter;
    // The || stops at the first bad time, so when both are wrong the message is about --since.
    if (!ParseTime("--since", arguments.since, &filter.since, error) ||
        !ParseTime("--until", arguments.until, &filter.until, error))
        return false;
    // The range takes in its start and leaves out its end, so equal times are refused too:
    // 2025-03-04T08:00 for both could match no board. With one bound missing there is nothing to
    // compare.
    if (filter.since && filter.until && *filter.since >= *filter.until) {
        *error = "--since must come before --until";
        return false;
    }
    // Assigned when given, so that an absent option leaves the field as it was instead of setting
    // it to an empty name.
    if (!arguments.order.empty())
        filter.order = arguments.order;
    if (!arguments.station.empty())
        filter.station = arguments.station;
    return true;
}

// The reset pulse and the wait, from the words into the run's timing.
bool Finish(const FlashArguments& arguments, RunTiming* timing, std::string* error) {
    if (!arguments.wait.empty()) {
        // Parsed into a local first, so greetingWait keeps its default if ParseWait fails. Station
        // has no --wait and skips this block.
        std::chrono::milliseconds wait{};
        if (!ParseWait(arguments.wait, &wait, error))
            return false;
        timing->greetingWait = wait;
    }
    // Without --reset the timing carries no pulse, which the flash command takes as its cue to ask
    // for power-on by hand. --reset-invert alone is refused, as it describes a pulse that was not
    // asked for.
    if (arguments.reset.empty()) {
        if (arguments.resetInvert) {
            *error = "--reset-invert needs --reset";
            return false;
        }
        return true;
    }
    ResetPulse pulse;
    if (!ParseResetPulse(arguments.reset, arguments.resetInvert, &pulse, error))
        return false;
    timing->reset = pulse;
    return true;
}

// An empty value is a mistake of the command line, never "none": a script whose $LOG is unset
// would otherwise run a station without its log. One check for every option that takes a
// value, the image included.
void RefuseEmptyValues(CLI::App& app) {
    // CLI11 takes an empty result from a validator as approval and other text as the error
    // message.
    const CLI::Validator notEmpty(
        [](std::string& value) { return value.empty() ? "the value is empty" : ""; }, "");
    for (CLI::Option* option : app.get_options()) {
        // Flags have type size 0 in CLI11: they take no value, so there is nothing to check.
        if (option->get_type_size() != 0)
            option->check(notEmpty);
    }
    // With an empty filter CLI11 returns the registered subcommands; the overload without
    // arguments returns those already parsed, of which there are none yet. The recursion goes down
    // to nested ones such as db init.
    for (CLI::App* subcommand : app.get_subcommands({}))
        RefuseEmptyValues(*subcommand);
}

// Both lines go to standard error, so a script reading the JSON from standard output does not find
// them there. Returning the status lets ParseCommandLine complain and leave in one statement.
int Complain(const std::string& text, const std::string& app) {
    PrintMessage(stderr, text);
    PrintMessage(stderr, "try '" + app + " --help'");
    return kExitUsage;
}

// What was wrong: an argument nobody takes comes first, since a missing part ("IMAGE is
// required") is often the mistyped option itself.
std::string Unexpected(const CLI::App& app, const CLI::ParseError& error) {
    // remaining(true) also gathers the leftovers of subcommands. For "flash fw.bin --prot X" CLI11
    // reports that --port is required, yet the leftovers start with --prot, and naming that one
    // points at the typing error. Other kinds of error keep CLI11's own text.
    const std::vector<std::string> extra = app.remaining(true);
    if (!extra.empty() && dynamic_cast<const CLI::RequiredError*>(&error))
        return "The following argument was not expected: " + extra.front();
    return error.what();
}

// "korvane-cli flash" once the subcommand was given, so that the hint leads to its options.
std::string CommandName(const CLI::App& app) {
    // Without arguments, get_subcommands gives the parsed subcommands of this level alone, so a
    // mistake in "db pool" leads to "korvane-cli db --help". The list is empty when the parse
    // failed before reaching one.
    const std::vector<CLI::App*> given = app.get_subcommands();
    return given.empty() ? "korvane-cli" : "korvane-cli " + given.front()->get_name();
}

// Who flashed and where, in the words of the command line's options.
bool FinishTags(const FlashArguments& arguments, RecordTags* tags, std::string* error) {
    return MakeRecordTags(arguments.order, arguments.operatorName, arguments.stationName, tags,
                          error);
}

// The unit serial options as typed.
UnitSerialTexts SerialTextsOf(const FlashArguments& arguments) {
    return UnitSerialTexts{arguments.serialAt,        arguments.serialFormat,
                           arguments.serialState,     arguments.serialFrom,
                           arguments.serialTo,        arguments.serialGiven,
                           arguments.serialOverwrite, !arguments.database.pool.empty()};
}

bool FinishSerials(const FlashArguments& arguments, size_t ports, UnitSerialOptions* serials,
                   std::string* error) {
    // The number of ports goes along because a serial given with --unit-serial is meant for one
    // port only.
    return ParseUnitSerialOptions(SerialTextsOf(arguments), ports, serials, error);
}

}  // namespace

int ParseCommandLine(int argc, const char* const* argv, Command* command) {
    CLI::App app(kIntro, "korvane-cli");
    // The same options on every system: on Windows, too, "/x" is a path and no option.
    app.allow_windows_style_options(false);
    // Adjacent string literals are joined here, so KORVANE_VERSION must be defined as a string
    // literal.
    app.set_version_flag("--version", "korvane-cli " KORVANE_VERSION);
    // At most one subcommand, and none is checked after parsing: an unknown option before it
    // is then named as such rather than taken for a missing subcommand.
    app.require_subcommand(0, 1);
    app.footer(ExitStatusHelp());
    FlashArguments arguments;
    AddFlash(app, command, &arguments);
    AddStation(app, command, &arguments);
    AddPorts(app, command);
    ReportArguments reportArguments;
    AddReport(app, command, &reportArguments);
    AddDatabaseCommands(app, &command->database);
    // Must follow the Add calls: it attaches its check to the options that exist now, and one
    // added later would accept an empty value.
    RefuseEmptyValues(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 throws for --help and --version as well, with exit code 0, and app.exit then
        // prints the text to standard output. The rest are mistakes and go through Complain.
        if (e.get_exit_code() == 0)
            return app.exit(e, std::cout, std::cerr);
        return Complain(Unexpected(app, e), CommandName(app));
    }
    std::string error;
    // The callbacks of db init, db pool and upload set the action and leave kind at kNone. This
    // must therefore come before the check for kNone, which would report a missing subcommand.
    if (command->database.action != DatabaseAction::kNone) {
        command->kind = CommandKind::kDatabase;
        if (!FinishDatabaseCommand(&command->database, &error))
            return Complain(error, CommandName(app));
        return -1;
    }
    if (command->kind == CommandKind::kNone)
        return Complain("a subcommand is required: flash, station, ports, report, db or upload",
                        "korvane-cli");
    // The || chain stops at the first failure, so error holds the message of that one step and the
    // later steps do not run.
    if (command->kind == CommandKind::kFlash &&
        (!Finish(arguments, &command->flash.timing, &error) ||
         !FinishTags(arguments, &command->flash.tags, &error) ||
         !FinishSerials(arguments, command->flash.ports.size(), &command->flash.serials, &error)))
        return Complain(error, "korvane-cli flash");
    // The same steps as for flash, then the count and the database. FinishStationDatabase also
    // reads the log and db fields, which the parse has filled by now.
    if (command->kind == CommandKind::kStation &&
        (!Finish(arguments, &command->station.timing, &error) ||
         !FinishTags(arguments, &command->station.tags, &error) ||
         !FinishSerials(arguments, command->station.ports.size(), &command->station.serials,
                        &error) ||
         (!arguments.boards.empty() &&
          !ParseBoards(arguments.boards, &command->station.boards, &error)) ||
         !FinishStationDatabase(arguments.database, &command->station, &error)))
        return Complain(error, "korvane-cli station");
    if (command->kind == CommandKind::kReport &&
        !FinishReport(reportArguments, &command->report, &error))
        return Complain(error, "korvane-cli report");
    // The ports subcommand arrives here with nothing to check, its one flag being already in
    // portsJson.
    return -1;
}

}  // namespace cli
