// SPDX-License-Identifier: MIT
// Opening a board's port for a run: exclusive (lock and all), raw 19200 baud 8N1 as the window
// opens it, on the program's one serial line layer. Closing the link restores the line's
// settings and releases the lock.
//
// Every subcommand that flashes opens its ports here, so a port that cannot serve the run is
// turned away before the first sync byte, with exit status 4 for the caller to give: a path
// that is no terminal (looked at before anything opens it), the kernel's console (unless the
// user insists), a port that is busy or not ours to open, and one without the modem line a
// --reset pulse needs.
#ifndef KORVANE_CLI_LINK_PORTOPENER_H
#define KORVANE_CLI_LINK_PORTOPENER_H

#include <memory>
#include <optional>
#include <string>

#include "cli/link/PortLink.h"

namespace cli {

// What a run will ask of its port beyond the line itself.
struct PortNeeds {
    std::optional<ModemLine> resetLine;  // the line --reset pulses: the port must have it
    bool consoleAllowed = false;         // --force: the kernel's console may be flashed
};

// Null with `error` in words when the port cannot serve the run; a port we may not open carries
// the hint about the group that may, when there is such a group.
std::unique_ptr<PortLink> OpenFlashPort(const std::string& device, const PortNeeds& needs,
                                        std::string* error);

}  // namespace cli

#endif
