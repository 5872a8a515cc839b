// SPDX-License-Identifier: MIT
// Opening a board's port for a flash run: exclusive (lock and all), raw 19200 baud 8N1 as the
// window opens it, on the program's one serial line layer. Closing the link restores the
// line's settings and releases the lock.
#ifndef KORVANE_CLI_PORTOPENER_H
#define KORVANE_CLI_PORTOPENER_H

#include <memory>
#include <string>

#include "cli/PortLink.h"

namespace cli {

// Null with `error` in words when the port cannot be opened; a port we may not open carries
// the hint about the dialout group.
std::unique_ptr<PortLink> OpenFlashPort(const std::string& device, std::string* error);

}  // namespace cli

#endif
