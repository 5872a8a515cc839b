// SPDX-License-Identifier: MIT
// What `korvane-cli flash` was asked to do.
#ifndef KORVANE_CLI_FLASHOPTIONS_H
#define KORVANE_CLI_FLASHOPTIONS_H

#include <optional>
#include <string>
#include <vector>

#include "cli/FlashRun.h"

namespace cli {

struct FlashOptions {
    std::string image;
    std::vector<std::string> ports;  // as given: paths, by-id names, COMn, usb:... matches
    RunTiming timing;                // reset pulse and the wait for the greeting
    bool quiet = false;
    bool json = false;
};

// "dtr", "rts", "dtr:50": the line and the pulse's length in ms. False with `error` set for
// anything else.
bool ParseResetPulse(const std::string& text, bool inverted, ResetPulse* pulse, std::string* error);

}  // namespace cli

#endif
