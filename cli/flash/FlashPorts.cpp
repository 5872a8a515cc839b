// SPDX-License-Identifier: MIT
#include "cli/flash/FlashPorts.h"

#include <set>

#include "cli/image/ImageDigest.h"
#include "cli/link/PortOpener.h"
#include "cli/output/RecordText.h"
#include "cli/ports/PortArgument.h"

namespace cli {
namespace {

PortNeeds NeedsOf(const FlashOptions& options) {
    PortNeeds needs;
    if (options.timing.reset)
        needs.resetLine = options.timing.reset->line;
    needs.consoleAllowed = options.force;
    return needs;
}

}  // namespace

bool ResolveFlashPorts(const FlashOptions& options, std::vector<PortSession>* sessions,
                       std::vector<std::string>* warnings, std::string* error) {
    std::set<std::string> seen;
    const std::vector<ResolvedPort> all = ResolvePortArguments(options.ports);
    *warnings = ComVariableWarnings(options.ports);
    for (size_t i = 0; i < all.size(); ++i) {
        const std::string& portArg = options.ports[i];
        const ResolvedPort& resolved = all[i];
        PortSession session;
        session.report.port = portArg;
        if (resolved.error == PortArgumentError::kMalformed) {
            *error = portArg + ": " + resolved.message;
            return false;
        }
        session.report.device = resolved.ok() ? resolved.device : "";
        session.report.cannotOpen = !resolved.ok();
        session.report.status.reason = resolved.message;
        session.holderWarning = HolderWarning(resolved);
        // The same board twice would be two runs fighting over one line.
        if (resolved.ok() && !seen.insert(serial_ports::CanonicalDevice(resolved.device)).second) {
            *error = portArg + ": the same port is given twice";
            return false;
        }
        sessions->push_back(std::move(session));
    }
    return true;
}

void OpenFlashPorts(const FirmwareImage& image, const FlashOptions& options,
                    std::vector<PortSession>* sessions, FlashSerials* serials) {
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

bool RecordFactsOf(const FlashOptions& options, const FirmwareImage& image, size_t ports,
                   std::vector<RecordFacts>* all, std::string* error) {
    const std::string digest = ChipBytesSha256(image);
    for (size_t i = 0; i < ports; ++i) {
        RecordFacts facts;
        facts.recordId = NewRecordId();
        facts.tags = options.tags;
        facts.image = ImageName(options.image);
        facts.firmwareSha256 = digest;
        facts.imageSha256 = digest;
        if (facts.recordId.empty()) {
            *error = "the system gives no random bytes for the records' ids";
            return false;
        }
        all->push_back(std::move(facts));
    }
    return true;
}

}  // namespace cli
