// SPDX-License-Identifier: MIT
#include "cli/flash/FlashCommand.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "cli/flash/FlashSerials.h"
#include "cli/image/FirmwareImage.h"
#include "cli/image/ImageDigest.h"
#include "cli/link/PortOpener.h"
#include "cli/output/Display.h"
#include "cli/output/ExitCodes.h"
#include "cli/output/ImageArgument.h"
#include "cli/output/JsonReport.h"
#include "cli/output/RecordText.h"
#include "cli/output/TerminalStyle.h"
#include "cli/ports/PortArgument.h"
#include "cli/run/FlashLoop.h"
#include "cli/system/SignalWatch.h"

namespace cli {
namespace {

// Every PORT argument to its device. An argument that cannot mean any port is bad usage; one that
// names no adapter, or several, only keeps its own board from being flashed.
bool ResolveAll(const FlashOptions& options, std::vector<PortSession>* sessions) {
    std::set<std::string> seen;
    const std::vector<ResolvedPort> all = ResolvePortArguments(options.ports);
    for (const std::string& warning : ComVariableWarnings(options.ports))
        PrintMessage(stderr, warning);
    for (size_t i = 0; i < all.size(); ++i) {
        const std::string& portArg = options.ports[i];
        const ResolvedPort& resolved = all[i];
        PortSession session;
        session.report.port = portArg;
        if (resolved.error == PortArgumentError::kMalformed) {
            PrintMessage(stderr, portArg + ": " + resolved.message);
            return false;
        }
        session.report.device = resolved.ok() ? resolved.device : "";
        session.report.cannotOpen = !resolved.ok();
        session.report.status.reason = resolved.message;
        session.holderWarning = HolderWarning(resolved);
        // The same board twice would be two runs fighting over one line.
        if (resolved.ok() && !seen.insert(serial_ports::CanonicalDevice(resolved.device)).second) {
            PrintMessage(stderr, portArg + ": the same port is given twice");
            return false;
        }
        sessions->push_back(std::move(session));
    }
    return true;
}

PortNeeds NeedsOf(const FlashOptions& options) {
    PortNeeds needs;
    if (options.timing.reset)
        needs.resetLine = options.timing.reset->line;
    needs.consoleAllowed = options.force;
    return needs;
}

void OpenAll(const FirmwareImage& image, const FlashOptions& options, FlashSerials* serials,
             std::vector<PortSession>* sessions) {
    for (PortSession& session : *sessions) {
        BoardStamp* stamp = serials ? serials->StampFor(session.report) : nullptr;
        if (session.report.cannotOpen)
            continue;
        std::string error;
        session.link = OpenFlashPort(session.report.device, NeedsOf(options), &error);
        if (!session.link) {
            session.report.cannotOpen = true;
            session.report.status.reason = error;
            continue;
        }
        session.report.lowLatency = session.link->LowLatency();
        session.run =
            std::make_unique<FlashRun>(image, options.timing, *session.link, nullptr, stamp);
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

// Each port's record: who, what and where, the bytes its board was sent, its unit serial. False
// with `error` when the system gives no random bytes for the ids or a number cannot be given
// back.
bool FactsOf(const FlashOptions& options, const FirmwareImage& image,
             const std::vector<PortReport>& reports, FlashSerials* serials,
             std::vector<RecordFacts>* all, std::string* error) {
    const std::string digest = ChipBytesSha256(image);
    for (size_t i = 0; i < reports.size(); ++i) {
        RecordFacts facts;
        facts.recordId = NewRecordId();
        facts.tags = options.tags;
        facts.image = ImageName(options.image);
        facts.firmwareSha256 = digest;
        facts.imageSha256 = digest;
        if (serials && !serials->Fill(i, reports[i], &facts, error))
            return false;
        if (facts.recordId.empty()) {
            *error = "the system gives no random bytes for the records' ids";
            return false;
        }
        all->push_back(std::move(facts));
    }
    return true;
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
    if (!*serials || !(*serials)->ReportUnlogged(&error)) {
        PrintMessage(stderr, error);
        return kExitInternal;
    }
    return -1;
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
    if (!ResolveAll(options, &sessions))
        return kExitUsage;
    SignalWatch signals;
    OpenAll(image, options, serials.get(), &sessions);
    std::unique_ptr<Display> display = MakeDisplay(ChooseDisplay(options), stderr);
    WarnAboutHolders(sessions, *display);
    AskForPowerOn(options, sessions, *display);
    std::string error;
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
