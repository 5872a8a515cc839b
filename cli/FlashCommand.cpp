// SPDX-License-Identifier: MIT
#include "cli/FlashCommand.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>

#include "cli/Display.h"
#include "cli/ExitCodes.h"
#include "cli/FirmwareImage.h"
#include "cli/FlashLoop.h"
#include "cli/JsonReport.h"
#include "cli/PortOpener.h"
#include "cli/SignalWatch.h"

namespace cli {
namespace {

// The device a PORT argument names.
bool ResolvePort(const std::string& spec, std::string* device, std::string* error) {
    *device = spec;
    (void)error;
    return true;
}

// The same board twice would be two runs fighting over one line.
bool ResolveAll(const FlashOptions& options, std::vector<PortSession>* sessions) {
    std::set<std::string> seen;
    for (const std::string& spec : options.ports) {
        PortSession session;
        session.report.port = spec;
        std::string error;
        if (!ResolvePort(spec, &session.report.device, &error)) {
            PrintMessage(stderr, spec + ": " + error);
            return false;
        }
        // realpath follows links, so a /dev/serial/by-id name and the /dev/ttyUSB0 it points to
        // give one key and count as the same port. It returns null for a path that does not exist;
        // the name itself then serves as the key, and OpenAll deals with the port.
        char* real = realpath(session.report.device.c_str(), nullptr);
        const std::string key = real ? real : session.report.device;
        // realpath allocated this buffer, as its second argument was null. free accepts a null
        // pointer.
        std::free(real);
        if (!seen.insert(key).second) {
            PrintMessage(stderr, spec + ": the same port is given twice");
            return false;
        }
        sessions->push_back(std::move(session));
    }
    return true;
}

void OpenAll(const FirmwareImage& image, const FlashOptions& options,
             std::vector<PortSession>* sessions) {
    for (PortSession& session : *sessions) {
        std::string error;
        session.link = OpenFlashPort(session.report.device, &error);
        // A port that does not open does not stop the others. Its session stays in the list for
        // the report, with run left null, which is what AnyOpen tests.
        if (!session.link) {
            session.report.cannotOpen = true;
            session.report.status.reason = error;
            continue;
        }
        session.run = std::make_unique<FlashRun>(image, options.timing, *session.link);
    }
}

bool AnyOpen(const std::vector<PortSession>& sessions) {
    for (const PortSession& session : sessions) {
        if (session.run)
            return true;
    }
    return false;
}

DisplayKind ChooseDisplay(const FlashOptions& options) {
    if (options.quiet)
        return DisplayKind::kQuiet;
    // Standard error is tested because the display writes there; redirecting standard output for
    // the JSON does not change the display.
    return isatty(STDERR_FILENO) ? DisplayKind::kTerminal : DisplayKind::kPlain;
}

void AskForPowerOn(const FlashOptions& options, const std::vector<PortSession>& sessions,
                   Display& display) {
    // With a reset pulse the line restarts the boards, and with no port open no board could
    // answer.
    if (options.timing.reset || !AnyOpen(sessions))
        return;
    display.Message(sessions.size() > 1
                        ? "switch the boards on now (or power-cycle them): the boot loader "
                          "listens only right after power-on"
                        : "switch the board on now (or power-cycle it): the boot loader "
                          "listens only right after power-on",
                    false);
}

int ExitStatus(int signal, const std::vector<PortReport>& reports) {
    // The shell's convention for a run ended by a signal: Ctrl+C is SIGINT, number 2, and gives
    // 130.
    if (signal > 0)
        return 128 + signal;
    if (signal < 0)
        return kExitInternal;
    return ExitCodeOf(reports);
}

}  // namespace

int RunFlashCommand(const FlashOptions& options) {
    FirmwareImage image;
    ImageError imageError;
    // Read before a port is opened, so a bad file leaves the boards alone.
    if (!ReadFirmwareImage(options.image, &image, &imageError)) {
        PrintMessage(stderr, imageError.Describe());
        return kExitBadImage;
    }
    std::vector<PortSession> sessions;
    if (!ResolveAll(options, &sessions))
        return kExitUsage;
    SignalWatch signals;
    OpenAll(image, options, &sessions);
    std::unique_ptr<Display> display = MakeDisplay(ChooseDisplay(options), stderr);
    AskForPowerOn(options, sessions, *display);
    std::string error;
    const int signal = RunAll(sessions, &signals, *display, &error);
    // Must be taken before sessions.clear(), which destroys the sessions the reports are made
    // from.
    const std::vector<PortReport> reports = Reports(sessions, Clock::now());
    sessions.clear();  // every port closed, its settings restored and its lock released
    display->Finish(reports);
    if (!error.empty())
        display->Message(error, true);
    // Goes to standard output, apart from the display and its messages on standard error.
    if (options.json)
        std::fputs(JsonReport(reports).c_str(), stdout);
    return ExitStatus(signal, reports);
}

}  // namespace cli
