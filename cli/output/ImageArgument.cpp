// SPDX-License-Identifier: MIT
#include "cli/output/ImageArgument.h"

#include <cstdio>

#include "cli/output/Display.h"
#include "cli/output/JsonReport.h"
#include "cli/output/TerminalStyle.h"

namespace cli {

// Turns away a terminal on standard input before any read, so the command does not sit waiting for
// typed image data. Both kinds of failure fill the same ImageError and then share one path that
// reports it and returns false.
bool LoadImage(const std::string& path, bool json, FirmwareImage* image) {
    ImageError error;
    if (path == kStandardInputArg && InspectTerminal(stdin).terminal) {
        error = {kStandardInputName, 0,
                 "standard input is a terminal; pipe the image in (objcopy -O ihex ... "
                 "/dev/stdout | korvane-cli flash - ...) or name its file"};
    } else if (ReadFirmwareImage(path, image, &error)) {
        return true;
    }
    PrintMessage(stderr, error.Describe());
    if (json) {
        std::fputs((JsonLine(error) + "\n").c_str(), stdout);
        std::fflush(stdout);
    }
    return false;
}

}  // namespace cli
