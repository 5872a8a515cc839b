// SPDX-License-Identifier: MIT
#include "cli/station/StationCommand.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/image/ImageDigest.h"
#include "cli/output/Display.h"
#include "cli/output/ExitCodes.h"
#include "cli/output/ImageArgument.h"
#include "cli/output/TerminalStyle.h"
#include "cli/station/Station.h"
#include "cli/station/StationPorts.h"
#include "cli/station/StationStatusPage.h"
#include "cli/system/SignalWatch.h"

namespace cli {
namespace {

std::unique_ptr<StationScreen> ChooseScreen(const StationOptions& options,
                                            StationStatusPage* page) {
    const TerminalTraits traits = InspectTerminal(stderr);
    const ScreenKind kind = options.quiet        ? ScreenKind::kQuiet
                            : traits.cursorMoves ? ScreenKind::kTerminal
                                                 : ScreenKind::kPlain;
    std::unique_ptr<StationScreen> screen = MakeStationScreen(kind, stderr, traits.colour);
    if (!page)
        return screen;
    return page->Beside(std::move(screen),
                        "station " + options.tags.station + ", live: " + ImageName(options.image));
}

void Greet(const StationOptions& options, StationScreen& screen) {
    const size_t count = options.ports.size();
    const std::string ports = std::to_string(count) + (count == 1 ? " port" : " ports");
    screen.Message(
        "station on " + ports + ": " +
            (options.timing.reset
                 ? "the reset pulse starts each board, this one now, each next one once the "
                   "fixture's DSR or CD line says it was swapped"
                 : "put in a board and switch it on; each greeting is the next board") +
            "; Ctrl+C ends",
        false);
}

// Each board's line on standard output as well, for --json.
bool EchoToStandardOutput(const std::string& line, std::string* error) {
    if (std::fputs((line + "\n").c_str(), stdout) != EOF && std::fflush(stdout) == 0)
        return true;
    *error = std::string("cannot write standard output: ") + std::strerror(errno);
    return false;
}

int ExitStatus(int signal, const Station& station, long unsent) {
    if (signal > 0)
        return 128 + signal;
    if (signal < 0 || station.RecordLost())
        return kExitInternal;
    if (unsent > 0)
        return kExitDatabase;
    if (station.SerialsRanOut())
        return kExitSerialsUsedUp;
    return station.Failed() > 0 ? kExitRunFailed : kExitConfirmed;
}

// The records that wait get --db-drain seconds, or until a stop signal (a second Ctrl+C);
// what is left is said, with how to send it.
long FinishForwarding(const StationOptions& options, StationForwarding& forwarding,
                      StationScreen& screen, SignalWatch& signals) {
    const long waiting = forwarding.Waiting();
    if (waiting > 0)
        screen.Message(std::to_string(waiting) + " records wait for the database; sending them",
                       false);
    const auto drain = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(options.dbDrainSeconds));
    const auto deadline = std::chrono::steady_clock::now() + drain;
    constexpr std::chrono::milliseconds kSignalLook{100};
    while (!forwarding.Drain(std::min(deadline, std::chrono::steady_clock::now() + kSignalLook)) &&
           std::chrono::steady_clock::now() < deadline && signals.Take() == 0) {
    }
    for (const std::string& news : forwarding.TakeNews())
        screen.Message(news, true);
    const long unsent = forwarding.Stop();
    if (unsent > 0)
        screen.Message(std::to_string(unsent) + " records of " + options.log +
                           " are not in the database yet; the next station run with this log "
                           "sends them first, or korvane-cli upload " +
                           options.log + " --db with the same connection string does now",
                       true);
    return unsent;
}

// The pool's format into the plan; false, said, when the pool cannot be read.
bool PoolFormatInto(const StationOptions& options, UnitSerialOptions* serials) {
    std::string format, error;
    if (!PoolSerialFormat(options, &format, &error) ||
        !ParseUnitSerialFormat(format, &serials->plan->format, &error)) {
        PrintMessage(stderr, "the unit serial pool " + options.unitSerialPool +
                                 " cannot be used: " + error +
                                 "; the station does not start without its unit serials");
        return false;
    }
    return true;
}

}  // namespace

int RunStationCommand(const StationOptions& options) {
    FirmwareImage image;
    if (!LoadImage(options.image, options.json, &image))
        return kExitBadImage;
    std::string error;
    // The page's address is taken before anything else, so that one it cannot have stops the
    // station before a log is written or a port touched.
    std::unique_ptr<StationStatusPage> page;
    if (!options.statusPage.empty()) {
        int status = kExitInternal;
        if (!(page = OpenStatusPage(options.statusPage, &status, &error))) {
            PrintMessage(stderr, error + "; the station does not start");
            return status;
        }
    }
    UnitSerialOptions serialOptions = options.serials;
    if (!options.unitSerialPool.empty() && !PoolFormatInto(options, &serialOptions))
        return kExitDatabase;
    error = UnitSerialRefusal(image, serialOptions);
    if (!error.empty()) {
        PrintMessage(stderr, error);
        return kExitBadImage;
    }
    std::unique_ptr<StationLog> log;
    if (!options.log.empty() &&
        !(log = OpenStationLog(options.log, ImageIdentity(options.image), &error))) {
        PrintMessage(stderr, error);
        return kExitInternal;
    }
    std::unique_ptr<UnitSerialSource> serials;
    if (serialOptions.plan &&
        !(serials = options.unitSerialPool.empty() ? OpenUnitSerials(serialOptions, &error)
                                                   : OpenPoolSerials(options, &error))) {
        PrintMessage(stderr, error + "; the station does not start without its unit serials");
        return kExitInternal;
    }
    SignalWatch signals;
    SignalWatch::IgnoreBrokenPipes();  // a reader of --json that went away is an error to report
    // After the watch: the forwarding thread keeps the stop signals blocked as the station does.
    std::unique_ptr<StationForwarding> forwarding;
    if (!options.db.empty()) {
        std::vector<std::string> messages;
        int status = 0;
        forwarding = StartForwarding(options, &messages, &status);
        for (const std::string& message : messages)
            PrintMessage(stderr, message);
        if (!forwarding)
            return status;
    }
    std::vector<OpenedPort> opened;
    std::vector<std::string> warnings;
    const int status = OpenStationPorts(options, &opened, &warnings, &error);
    for (const std::string& warning : warnings)
        PrintMessage(stderr, warning);
    if (status >= 0) {
        PrintMessage(stderr, error);
        return status;
    }

    StationSetup setup{ImageName(options.image),
                       ChipBytesSha256(image),
                       options.tags,
                       options.timing,
                       StationTiming{},
                       options.boards,
                       nullptr,
                       serialOptions.plan,
                       serials.get()};
    if (options.json)
        setup.echo = EchoToStandardOutput;
    std::unique_ptr<StationScreen> screen = ChooseScreen(options, page.get());
    Station station(image, setup, log.get(), forwarding.get(), *screen, StationReopener(options));
    if (!station.LogUnlogged(&error)) {
        PrintMessage(stderr, error);
        return kExitInternal;
    }
    Greet(options, *screen);
    // Served from here on, after the watch: the server's threads keep the stop signals
    // blocked as the station does.
    if (page)
        screen->Message("the station's live page is at " + page->Start(), false);
    for (size_t i = 0; i < opened.size(); ++i)
        station.AddPort(options.ports[i], std::move(opened[i]));
    const int signal = station.Run(&signals, &error);
    station.Finish(signal);
    if (!error.empty())
        PrintMessage(stderr, error);
    else if (signal == 0 && station.SerialsRanOut())
        PrintMessage(stderr, UnitSerialsUsedUpText(options, serialOptions));
    // Not killed: what is left of the numbers may go back (a pool's unused leases).
    if (const std::string ended = serials ? serials->EndInOrder() : ""; !ended.empty())
        PrintMessage(stderr, ended);
    const long unsent = forwarding ? FinishForwarding(options, *forwarding, *screen, signals) : 0;
    return ExitStatus(signal, station, unsent);
}

}  // namespace cli
