// SPDX-License-Identifier: MIT
// The IMAGE argument of flash and station, read and checked once, before any port is touched:
// a file, or "-" for standard input (but not a terminal, where nobody types an image in). A
// refusal goes to standard error and, with --json, as one object on standard output as well,
// so that a script reading the JSON learns why there is nothing else.
#ifndef KORVANE_CLI_OUTPUT_IMAGEARGUMENT_H
#define KORVANE_CLI_OUTPUT_IMAGEARGUMENT_H

#include <string>

#include "cli/image/FirmwareImage.h"

namespace cli {

// True with `image` filled; false once the refusal is told.
bool LoadImage(const std::string& path, bool json, FirmwareImage* image);

}  // namespace cli

#endif
