// SPDX-License-Identifier: MIT
#include "cli/flash/FlashCommand.h"

#include <algorithm>
#include <cstdio>

#include "cli/flash/FlashPorts.h"
#include "cli/flash/FlashSerials.h"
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

int ExitStatus(int signal, const std::vector<PortReport>& reports, const FlashSerials* serials) {
    if (signal > 0)
        return 128 + signal;
    if (signal < 0 || (serials && serials->Failed()))
        return kExitInternal;
    const int status = ExitCodeOf(reports);
    return serials && serials->UsedUp() ? std::max<int>(status, kExitSerialsUsedUp) : status;
}

// The unit serials asked for, their numbers' source open and what an earlier run left
// unlogged reported; -1 when flashing may go on, else the exit status.
int PrepareSerials(const FlashOptions& options, const FirmwareImage& image,
                   std::unique_ptr<FlashSerials>* serials) {
    if (!options.serials.plan)
        return -1;
    const std::string refusal = UnitSerialRefusal(image, options.serials);
    if (!refusal.empty()) {
        PrintMessage(stderr, refusal);
        return kExitBadImage;
    }
    std::string error;
    std::unique_ptr<UnitSerialSource> source = OpenUnitSerials(options.serials, &error);
    if (source)
        *serials = std::make_unique<FlashSerials>(options, image, std::move(source));
    // On standard error, and with --json on standard output.
    const auto tell = [&options](const std::string& message, const std::string& record) {
        PrintMessage(stderr, message);
        if (options.json)
            std::fputs((record + "\n").c_str(), stdout);
    };
    const bool reported = *serials && (*serials)->ReportUnlogged(tell, &error);
    std::fflush(stdout);
    if (!reported) {
        PrintMessage(stderr, error);
        return kExitInternal;
    }
    return -1;
}

// Each port's record, its unit serial from its board's stamp.
bool FactsOf(const FlashOptions& options, const FirmwareImage& image,
             const std::vector<PortReport>& reports, FlashSerials* serials,
             std::vector<RecordFacts>* facts, std::string* error) {
    if (!RecordFactsOf(options, image, reports.size(), facts, error))
        return false;
    for (size_t i = 0; serials && i < reports.size(); ++i) {
        if (!serials->Fill(i, reports[i], &(*facts)[i], error))
            return false;
    }
    return true;
}

}  // namespace

int RunFlashCommand(const FlashOptions& options) {
    FirmwareImage image;
    if (!LoadImage(options.image, options.json, &image))
        return kExitBadImage;
    std::unique_ptr<FlashSerials> serials;
    if (const int status = PrepareSerials(options, image, &serials); status >= 0)
        return status;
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
    OpenFlashPorts(image, options, &sessions, serials.get());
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
    if (!FactsOf(options, image, reports, serials.get(), &facts, &error)) {
        display->Message(error, true);
        return kExitInternal;
    }
    if (options.json)
        std::fputs(JsonReport(reports, facts).c_str(), stdout);
    std::fflush(stdout);
    if (serials && !serials->MarkLogged(&error)) {
        display->Message(error, true);
        return kExitInternal;
    }
    return ExitStatus(signal, reports, serials.get());
}

}  // namespace cli
