// SPDX-License-Identifier: MIT
#include "cli/station/StationPorts.h"

#include <sys/stat.h>

#include <set>

#include "cli/image/FirmwareImage.h"
#include "cli/link/PortOpener.h"
#include "cli/output/ExitCodes.h"
#include "cli/ports/PortArgument.h"

namespace cli {
namespace {

OpenedPort Unopened(const std::string& why) {
    OpenedPort opened;
    opened.error = why;
    return opened;
}

PortNeeds NeedsOf(const StationOptions& options) {
    PortNeeds needs;
    if (options.timing.reset)
        needs.resetLine = options.timing.reset->line;
    needs.consoleAllowed = options.force;
    return needs;
}

// Through the checks every flashing subcommand makes: a port with the modem lines a pulse
// needs has the status lines the station reads as well.
OpenedPort OpenResolved(const ResolvedPort& resolved, const PortNeeds& needs) {
    OpenedPort opened;
    opened.device = serial_ports::CanonicalDevice(resolved.device);
    if (resolved.port && resolved.port->usb)
        opened.adapter = resolved.port->serial;
    opened.warning = HolderWarning(resolved);
    opened.link = OpenFlashPort(resolved.device, needs, &opened.error);
    return opened;
}

}  // namespace

// A path that is not there yet is not worth a look through every port of the machine.
PortOpener StationReopener(const StationOptions& options) {
    return [needs = NeedsOf(options)](const std::string& portArg) {
        struct stat info {};
        if (portArg.find('/') != std::string::npos && stat(portArg.c_str(), &info) != 0)
            return Unopened("no device at " + portArg + " yet");
        const ResolvedPort resolved = ResolvePortArgument(portArg);
        if (!resolved.ok())
            return Unopened(resolved.message);
        return OpenResolved(resolved, needs);
    };
}

int OpenStationPorts(const StationOptions& options, std::vector<OpenedPort>* opened,
                     std::vector<std::string>* warnings, std::string* error) {
    const std::vector<ResolvedPort> all = ResolvePortArguments(options.ports);
    *warnings = ComVariableWarnings(options.ports);
    std::set<std::string> seen;
    for (size_t i = 0; i < all.size(); ++i) {
        const std::string& portArg = options.ports[i];
        if (all[i].error == PortArgumentError::kMalformed) {
            *error = portArg + ": " + all[i].message;
            return kExitUsage;
        }
        if (all[i].ok() && !seen.insert(serial_ports::CanonicalDevice(all[i].device)).second) {
            *error = portArg + ": the same port is given twice";
            return kExitUsage;
        }
    }
    for (size_t i = 0; i < all.size(); ++i) {
        const std::string& portArg = options.ports[i];
        OpenedPort port =
            all[i].ok() ? OpenResolved(all[i], NeedsOf(options)) : Unopened(all[i].message);
        if (!port.link) {
            opened->clear();  // every port closed again
            *error = portArg + ": cannot open: " + port.error;
            return kExitCannotOpen;
        }
        opened->push_back(std::move(port));
    }
    return -1;
}

std::unique_ptr<StationLog> OpenStationLog(const std::string& path,
                                           const std::optional<FileIdentity>& image,
                                           std::string* error) {
    std::unique_ptr<StationLog> log = StationLog::Open(path, image, error);
    if (!log)
        *error += "; the station does not start without its log";
    return log;
}

std::optional<FileIdentity> ImageIdentity(const std::string& image) {
    FileIdentity identity;
    const bool known = image == kStandardInputArg ? IdentityOfFile(0, &identity)
                                                  : IdentityOfPath(image, &identity);
    if (!known)
        return std::nullopt;
    return identity;
}

}  // namespace cli
