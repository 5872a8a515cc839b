// SPDX-License-Identifier: MIT
// What `korvane-cli flash` was asked to do.
#ifndef KORVANE_CLI_FLASH_FLASHOPTIONS_H
#define KORVANE_CLI_FLASH_FLASHOPTIONS_H

#include <optional>
#include <string>
#include <vector>

#include "cli/output/BoardRecord.h"
#include "cli/run/FlashRun.h"
#include "cli/serials/UnitSerialOptions.h"

namespace cli {

struct FlashOptions {
    std::string image;
    std::vector<std::string> ports;  // as given: paths, by-id names, COMn, usb:... matches
    RunTiming timing;                // reset pulse and the wait for the greeting
    bool quiet = false;
    bool json = false;
    bool force = false;  // flash the kernel's console too
    RecordTags tags;     // order, operator and station of every record
    UnitSerialOptions serials;
};

// "5", "0.5": the wait for the chip's greeting, above 0 s and up to a day, rounded up to whole
// milliseconds. False with `error` set for anything else ("0", "-1", "abc", "inf").
bool ParseWait(const std::string& text, std::chrono::milliseconds* wait, std::string* error);

// "dtr", "rts", "dtr:50": the line and the pulse's length in ms. False with `error` set for
// anything else.
bool ParseResetPulse(const std::string& text, bool inverted, ResetPulse* pulse, std::string* error);

}  // namespace cli

#endif
