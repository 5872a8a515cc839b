// SPDX-License-Identifier: MIT
#include "tools/devsim/cli.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tools/devsim/exit_codes.h"
#include "tools/devsim/hex.h"

namespace devsim {

namespace {

// Turns the simulator's command line into a ProgramOptions and its help text, both from the single
// table FlagTable. AddFlags registers the table's rows with a CLI11 parser, whose callbacks write
// each value straight into the caller's options through the Parse helpers. ParseCommandLine then
// runs CheckCombination for rules that span several flags and maps CLI11's exceptions to a
// CliOutcome. HelpText builds a second parser from the same table, and FlagNames walks the table
// too, so a new row reaches the parser, the help and the name list together.
constexpr int kMaxReplyNumber = 1000000;
// One hour, 3,600,000 ms, the upper bound of the flags that take milliseconds; it fits an int,
// which ParseMs relies on.
constexpr int kMaxMs = 3600 * 1000;

// Accepts a decimal number within low and high, both included, and leaves *value untouched on
// failure. A number too big for long comes back from strtol clamped to the limit of long, which
// lies outside the bounds used here, so the range check rejects overflow as well.
bool ParseInt(const std::string& text, int low, int high, int* value, std::string* error) {
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // The empty text needs its own test: strtol returns 0 for it and leaves end on the terminator,
    // which would pass as a valid 0. The test of *end rejects trailing characters, as in "12ms".
    if (text.empty() || *end != '\0' || parsed < low || parsed > high) {
        *error = "'" + text + "' is not a number from " + std::to_string(low) + " to " +
                 std::to_string(high);
        return false;
    }
    *value = static_cast<int>(parsed);
    return true;
}

// Takes a lower bound for the flag where 0 is not allowed: --chatter-period passes 1.
bool ParseMs(const std::string& text, int low, std::chrono::milliseconds* value,
             std::string* error) {
    int ms = 0;
    if (!ParseInt(text, low, kMaxMs, &ms, error)) {
        return false;
    }
    *value = std::chrono::milliseconds(ms);
    return true;
}

// The common case, where a delay of 0 is allowed.
bool ParseMs(const std::string& text, std::chrono::milliseconds* value, std::string* error) {
    return ParseMs(text, 0, value, error);
}

// An empty list is refused like unreadable text, so --chatter and --noise-bytes cannot be set to
// nothing.
bool ParseBytes(const std::string& text, Bytes* value, std::string* error) {
    const std::optional<Bytes> bytes = ParseHex(text);
    if (!bytes || bytes->empty()) {
        *error = "'" + text + "' is not a list of hex bytes";
        return false;
    }
    *value = *bytes;
    return true;
}

// "all", or numbers and ranges separated by commas: "3", "3,7", "9-12".
bool ParseSelection(const std::string& text, int high, Selection* selection, std::string* error) {
    // "all" is kept as a flag rather than expanded to 0..high, and it counts only as the whole
    // text: in "all,3" the first item goes to ParseInt and fails.
    if (text == "all") {
        selection->all = true;
        return true;
    }
    std::stringstream items(text);
    std::string item;
    // getline yields no item after a final comma, so "3," reads as "3", while the gap in "3,,7" is
    // an empty item that ParseInt refuses.
    while (std::getline(items, item, ',')) {
        // The search starts at 1 so that a leading minus is not taken for a range: "-3" reaches
        // ParseInt whole and fails as below 0. In "9-12" the dash is at 1, which gives "9" and
        // "12".
        const size_t dash = item.find('-', 1);
        int first = 0;
        int last = 0;
        // Without a dash, both calls parse the whole item and last equals first. With one, first
        // is the lower bound for last, so the order of the two calls matters, and "12-9" fails
        // because 9 is not in 12..high.
        if (!ParseInt(item.substr(0, dash), 0, high, &first, error) ||
            !ParseInt(dash == std::string::npos ? item.substr(0, dash) : item.substr(dash + 1),
                      first, high, &last, error)) {
            return false;
        }
        // Both ends belong to the range: "9-12" adds 9, 10, 11 and 12. Numbers are added to those
        // already there, so "--split 3 --split 7" selects both.
        for (int number = first; number <= last; ++number) {
            selection->numbers.insert(number);
        }
    }
    if (selection->numbers.empty()) {
        *error = "empty list";
        return false;
    }
    return true;
}

using Apply = bool (*)(const std::string& value, ProgramOptions* options, std::string* error);

// One row of the table. The apply member is a plain function pointer, so its lambda can capture
// nothing and reaches the options only through its parameter.
struct Flag {
    const char* name;
    const char* value;  // nullptr for a flag without a value
    const char* help;
    Apply apply;
};

// Makes a row's apply function from an expression over value, o and error whose result means
// success. Hence the form (x = value, true): a string assignment is no bool, and an assignment of
// false would read as a failure. The outer parentheses keep the comma from splitting the macro's
// argument.
#define DEVSIM_SET(expression)                                                    \
    [](const std::string& value, ProgramOptions* o, std::string* error) -> bool { \
        (void)value;                                                              \
        (void)error;                                                              \
        return expression;                                                        \
    }

// Built on the first call and kept until the program ends, so pointers to its rows stay valid.
// Block lists end at kBlockCount - 1, reply and board lists at kMaxReplyNumber. The --pace row
// keeps a rate that is already set, so --pace and --baud N together give N in either order.
const std::vector<Flag>& FlagTable() {
    static const std::vector<Flag> kFlags = {
        {"--link", "PATH", "also make a symbolic link PATH to the pty's other end",
         DEVSIM_SET((o->simulator.link = value, true))},
        {"--device", "PATH", "act on the serial device PATH instead of a pty",
         DEVSIM_SET((o->simulator.device = value, true))},
        {"--report", "FILE", "write the JSON report to FILE after each download and at exit",
         DEVSIM_SET((o->report_path = value, true))},
        {"--print-report", nullptr, "print the JSON report on standard output at exit",
         DEVSIM_SET(o->print_report = true)},
        {"--serve", nullptr, "serve downloads until stopped (default: exit after the first one)",
         DEVSIM_SET(o->serve = true)},
        {"--timeout", "SECONDS", "give up after SECONDS",
         DEVSIM_SET(ParseInt(value, 1, 86400, &o->timeout_s, error))},
        {"--expect-image", "FILE", "compare the image received with FILE, zero padded",
         DEVSIM_SET((o->expect_image_path = value, true))},
        {"--verbose", nullptr, "log every frame and reply on standard error",
         DEVSIM_SET(o->verbose = true)},
        {"--quiet", nullptr, "log nothing but errors", DEVSIM_SET(o->quiet = true)},
        {"--boot-delay", "MS", "ignore sync bytes for MS after a download's first byte",
         DEVSIM_SET(ParseMs(value, &o->simulator.boot_delay, error))},
        {"--syncs", "N", "greet after N sync bytes (default 1)",
         DEVSIM_SET(ParseInt(value, 1, 100000, &o->simulator.syncs_before_greeting, error))},
        {"--reply-delay", "MS", "wait MS before every reply (processing time)",
         DEVSIM_SET(ParseMs(value, &o->simulator.reply_delay, error))},
        {"--refuse-block", "LIST", "answer data blocks LIST with status 0x81, not storing them",
         DEVSIM_SET(ParseSelection(value, kBlockCount - 1, &o->simulator.refuse_blocks, error))},
        {"--wrong-sum", "LIST", "echo a wrong block sum (sum + 1) for data blocks LIST",
         DEVSIM_SET(ParseSelection(value, kBlockCount - 1, &o->simulator.wrong_sum_blocks, error))},
        {"--bad-checksum", "LIST", "damage the checksum of replies LIST",
         DEVSIM_SET(ParseSelection(value, kMaxReplyNumber, &o->simulator.bad_checksum, error))},
        {"--bad-end", "LIST", "damage the end byte of replies LIST",
         DEVSIM_SET(ParseSelection(value, kMaxReplyNumber, &o->simulator.bad_end, error))},
        {"--split", "LIST", "write replies LIST in pieces",
         DEVSIM_SET(ParseSelection(value, kMaxReplyNumber, &o->simulator.split, error))},
        {"--split-bytes", "N", "size of a piece (default 4)",
         DEVSIM_SET(ParseInt(value, 1, 1024, &o->simulator.split_bytes, error))},
        {"--split-at", "N", "cut each of them in two after N bytes instead",
         DEVSIM_SET(ParseInt(value, 1, 1024, &o->simulator.split_at, error))},
        {"--split-gap", "MS", "gap between two pieces (default 5)",
         DEVSIM_SET(ParseMs(value, &o->simulator.split_gap, error))},
        {"--double", "LIST", "write replies LIST twice in one write",
         DEVSIM_SET(ParseSelection(value, kMaxReplyNumber, &o->simulator.doubled, error))},
        {"--noise", "LIST", "put the noise bytes before replies LIST, in the same write",
         DEVSIM_SET(ParseSelection(value, kMaxReplyNumber, &o->simulator.noisy, error))},
        {"--noise-bytes", "HEX", "the noise (default 00ff55aa; a 46 in it hides the reply)",
         DEVSIM_SET(ParseBytes(value, &o->simulator.noise, error))},
        {"--greet-again", "LIST", "send the greeting instead of replies LIST",
         DEVSIM_SET(ParseSelection(value, kMaxReplyNumber, &o->simulator.greet_again, error))},
        {"--silent-after", "N", "send no reply numbered above N (0: only the greeting)",
         DEVSIM_SET(ParseInt(value, 0, kMaxReplyNumber, &o->simulator.silent_after, error))},
        {"--stall", "LIST", "hold replies LIST back for the stall time, then send them",
         DEVSIM_SET(ParseSelection(value, kMaxReplyNumber, &o->simulator.stall, error))},
        {"--stall-time", "MS", "how long a stalled reply is held back (default 11000)",
         DEVSIM_SET(ParseMs(value, &o->simulator.stall_time, error))},
        {"--no-final-frame", nullptr, "send nothing after the last echo",
         DEVSIM_SET((o->simulator.final_frame = false, true))},
        {"--final-delay", "MS", "wait MS before the frame after the last echo (default 100)",
         DEVSIM_SET(ParseMs(value, &o->simulator.final_delay, error))},
        {"--pace", nullptr, "pace every byte both ways at the line's rate (19200 baud)",
         DEVSIM_SET(
             (o->simulator.pace_baud = o->simulator.pace_baud ? o->simulator.pace_baud : 19200,
              true))},
        {"--baud", "N", "pace at N baud instead",
         DEVSIM_SET(ParseInt(value, 50, 4000000, &o->simulator.pace_baud, error))},
        {"--boards", "N", "play N boards one after another, as on a production line",
         DEVSIM_SET(ParseInt(value, 1, kMaxReplyNumber, &o->simulator.boards, error))},
        {"--gap", "MS", "between a board's end and the next board (default 500)",
         DEVSIM_SET(ParseMs(value, &o->simulator.gap, error))},
        {"--misbehaving-boards", "LIST", "boards the misbehaviours apply to (default: all)",
         DEVSIM_SET(
             ParseSelection(value, kMaxReplyNumber, &o->simulator.misbehaving_boards, error))},
        {"--chatter", "HEX", "what a flashed board's program sends while it is in",
         DEVSIM_SET(ParseBytes(value, &o->simulator.chatter, error))},
        {"--chatter-period", "MS", "how often it sends it (default 100)",
         DEVSIM_SET(ParseMs(value, 1, &o->simulator.chatter_period, error))},
    };
    return kFlags;
}

#undef DEVSIM_SET

// Holds the rules no single flag can check. It needs the complete options, so that the order of
// flags on the command line makes no difference.
bool CheckCombination(const ProgramOptions& options, std::string* error) {
    if (!options.simulator.device.empty() && !options.simulator.link.empty()) {
        *error = "--link makes a link to a pty; it does not go with --device";
        return false;
    }
    const Options& simulator = options.simulator;
    const bool board_flags = !simulator.misbehaving_boards.Empty() || !simulator.chatter.empty();
    // A boards value of 0 means no production line; --boards itself accepts nothing below 1.
    if (simulator.boards == 0 && board_flags) {
        *error = "--misbehaving-boards and --chatter are about a production line: add --boards N";
        return false;
    }
    return true;
}

// Heads the help as the parser's description. Its 5120 bytes are the 40 blocks of 128 bytes each.
constexpr char kIntro[] =
    "Plays a microcontroller's serial boot loader for Korvane: answers the sync byte 0x7f\n"
    "with a greeting, each host frame with a device frame and each data frame with its\n"
    "block sum, stores the 5120 bytes received and checks every byte against the wire\n"
    "format. Without --device it opens a pseudo-terminal and prints the path of its other\n"
    "end on the first line of standard output (19200 baud, 8N1, raw). It runs until the\n"
    "first download is complete, or with --serve until SIGINT or SIGTERM, then writes\n"
    "its report.";

// Block lists and reply lists count differently: eight host frames come before the data, so block
// b is answered by reply b + 9, block 0 by 9 and block 39 by 48. The text must end with the "Exit
// status:" heading, because Footer appends the table directly after it.
constexpr char kHelpNumbering[] =
    "LIST is 'all' or numbers and ranges: 3  or  3,7  or  9-12.\n"
    "Replies count the device frames of one download: 0 is the greeting, reply k answers\n"
    "the host's k-th frame (1 setup1, 2 setup2, 3-7 the repeats, 8 prepare, 9-48 the data\n"
    "blocks 0-39), 49 is the frame after the last echo, left out when the host closes\n"
    "first. Blocks are numbered 0-39 (address / 128). The closing frame gets no answer.\n"
    "A greeting sent again makes the host start over with setup1; the device then\n"
    "expects only the repeats still missing from the five, as the host keeps its count.\n"
    "In place of the last echo it carries the last block's sum, and the host closes.\n"
    "A stalled reply goes out late, whatever the host did meanwhile.\n"
    "\n"
    "A download begins with the first byte after the line opens and ends with the closing\n"
    "frame, when the host closes the pty, or when sync bytes come after a second of\n"
    "silence (a host starting over on a real line). A damaged host frame gets no answer;\n"
    "one out of order is answered and reported. --pace gives a pty line time: each byte\n"
    "written takes 10 bit times, and a byte received counts as arriving 10 bit times\n"
    "after the one before, the device acting on it only then.\n"
    "\n"
    "--boards N plays a production line: N boards one after another, the first in at\n"
    "the start. A board's boot loader takes one download, which ends with the closing\n"
    "frame, when the host goes back to sync bytes, or when the line closes after it\n"
    "began; the board stays for the gap, its program sending the --chatter if it took\n"
    "its image, and sync bytes meanwhile reach no boot loader. Boards are numbered from 1.\n"
    "The program exits once the last board's download has ended (with --serve, when\n"
    "stopped); the report lists the boards.\n"
    "\n"
    "Exit status:\n";

std::string Footer() {
    std::string text = kHelpNumbering;
    for (const ExitCodeInfo& info : kExitCodeTable) {
        // snprintf cuts a longer row to fit, and the cut would take the newline with it, running
        // the next row on. A much longer sentence in kExitCodeTable needs a larger buffer.
        char line[160];
        std::snprintf(line, sizeof line, "  %-4d %s\n", info.code, info.text);
        text += line;
    }
    return text;
}

// The parser and its help from the one table, in the way korvane-cli's are made: every flag
// applies its value in turn, as often as it is given (validators run in the order of the
// command line).
void AddFlags(CLI::App& app, ProgramOptions* options) {
    // Given on the command line, --version makes parse throw CallForVersion, which
    // ParseCommandLine catches.
    app.set_version_flag("--version", VersionText());
    app.footer(Footer());
    for (const Flag& flag : FlagTable()) {
        // Points at the row inside the static table, so the lambdas below can keep it after the
        // loop has moved on.
        const Flag* entry = &flag;
        if (flag.value == nullptr) {
            app.add_flag_callback(
                flag.name,
                [entry, options] {
                    // The result and the error text are dropped: the rows without a value only
                    // assign, and their expressions yield true.
                    std::string unused;
                    entry->apply("", options, &unused);
                },
                flag.help);
            continue;
        }
        // The validator does the setting itself, as a side effect of the check. CLI11 reads an
        // empty string as accepted and other text as the error to report. Its own description is
        // left empty to keep it out of the help.
        const CLI::Validator applying(
            [entry, options](std::string& value) {
                std::string error;
                return entry->apply(value, options, &error) ? std::string() : error;
            },
            "");
        // No variable is bound, since the validator has already stored the value. TakeAll lets a
        // flag be repeated; CLI11's default policy would refuse the second one.
        app.add_option(flag.name, flag.help)
            ->type_name(flag.value)
            ->check(applying)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    }
}

}  // namespace

// The callbacks fill result.options while parse runs. Help, version and parse errors return a
// fresh result instead, so half-applied settings do not get out.
CliResult ParseCommandLine(const std::vector<std::string>& args) {
    CliResult result;
    CLI::App app(kIntro, "korvane-devsim");
    AddFlags(app, &result.options);
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them so
    // CallForHelp and CallForVersion derive from ParseError, so their handlers must stay ahead of
    // the general one, or --help would come out as an error.
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        return {CliOutcome::kHelp, {}, {}};
    } catch (const CLI::CallForVersion&) {
        return {CliOutcome::kVersion, {}, {}};
    } catch (const CLI::ParseError& e) {
        return {CliOutcome::kError, {}, e.what()};
    }
    // The message goes straight into result.error; the outcome is kRun until this check fails.
    if (!CheckCombination(result.options, &result.error)) {
        result.outcome = CliOutcome::kError;
    }
    return result;
}

// AddFlags needs options to bind its callbacks to, but nothing is parsed here, so they stay at
// their defaults.
std::string HelpText() {
    CLI::App app(kIntro, "korvane-devsim");
    ProgramOptions unused;
    AddFlags(app, &unused);
    return app.help();
}

// KORVANE_VERSION must expand to a string literal, as it is joined to the name by literal
// concatenation.
std::string VersionText() {
    return "korvane-devsim " KORVANE_VERSION;
}

// The first two names are written out because they have no row in the table: CLI11 supplies
// --help, and AddFlags adds --version separately.
std::vector<std::string> FlagNames() {
    std::vector<std::string> names = {"--help", "--version"};
    for (const Flag& flag : FlagTable()) {
        names.push_back(flag.name);
    }
    return names;
}

}  // namespace devsim
