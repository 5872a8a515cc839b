// SPDX-License-Identifier: MIT
// `korvane-cli flash`: reads and checks the image, opens every port, flashes all boards at
// once and reports each; returns the exit status.
#ifndef KORVANE_CLI_FLASH_FLASHCOMMAND_H
#define KORVANE_CLI_FLASH_FLASHCOMMAND_H

#include "cli/flash/FlashOptions.h"

namespace cli {

int RunFlashCommand(const FlashOptions& options);

}  // namespace cli

#endif
