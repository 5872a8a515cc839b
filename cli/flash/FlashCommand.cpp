// SPDX-License-Identifier: MIT
#include "cli/flash/FlashCommand.h"

#include <cstdio>

#include "cli/flash/FlashPorts.h"
#include "cli/image/FirmwareImage.h"
#include "cli/output/Display.h"
#include "cli/output/ExitCodes.h"
#include "cli/output/ImageArgument.h"
#include "cli/output/JsonReport.h"
#include "cli/output/TerminalStyle.h"
#include "cli/run/FlashLoop.h"
#include "cli/system/SignalWatch.h"

namespace cli {
namespace {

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
    return InspectTerminal(stderr).terminal ? DisplayKind::kTerminal : DisplayKind::kPlain;
}

// A program that reads the port without a lock steals the chip's greeting: say so first.
void WarnAboutHolders(const std::vector<PortSession>& sessions, Display& display) {
    for (const PortSession& session : sessions) {
        if (!session.holderWarning.empty())
            display.Message(session.report.port + ": " + session.holderWarning, true);
    }
}

void AskForPowerOn(const FlashOptions& options, const std::vector<PortSession>& sessions,
                   Display& display) {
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
    if (signal > 0)
        return 128 + signal;
    if (signal < 0)
        return kExitInternal;
    return ExitCodeOf(reports);
}

}  // namespace

int RunFlashCommand(const FlashOptions& options) {
    FirmwareImage image;
    if (!LoadImage(options.image, options.json, &image))
        return kExitBadImage;
    std::vector<PortSession> sessions;
    std::vector<std::string> warnings;
    std::string error;
    const bool resolved = ResolveFlashPorts(options, &sessions, &warnings, &error);
    for (const std::string& warning : warnings)
        PrintMessage(stderr, warning);
    if (!resolved) {
        PrintMessage(stderr, error);
        return kExitUsage;
    }
    SignalWatch signals;
    OpenFlashPorts(image, options, &sessions);
    std::unique_ptr<Display> display = MakeDisplay(ChooseDisplay(options), stderr);
    WarnAboutHolders(sessions, *display);
    AskForPowerOn(options, sessions, *display);
    const auto show = [&display](const std::vector<PortReport>& ports) { display->Update(ports); };
    const int signal = RunAll(sessions, &signals, show, &error);
    const std::vector<PortReport> reports = Reports(sessions, Clock::now());
    sessions.clear();  // every port closed, its settings restored and its lock released
    display->Finish(reports);
    if (!error.empty())
        display->Message(error, true);
    std::vector<RecordFacts> facts;
    if (!RecordFactsOf(options, image, reports.size(), &facts, &error)) {
        display->Message(error, true);
        return kExitInternal;
    }
    if (options.json)
        std::fputs(JsonReport(reports, facts).c_str(), stdout);
    return ExitStatus(signal, reports);
}

}  // namespace cli
