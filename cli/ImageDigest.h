// SPDX-License-Identifier: MIT
// The SHA-256 a station's log gives for the image: of the 5120 bytes every board receives,
// the image and the zeros after it, so that two files that put the same bytes into the chip
// (a .bin and the .hex made from it) have the same digest. On the system's hashing library.
#ifndef KORVANE_CLI_IMAGEDIGEST_H
#define KORVANE_CLI_IMAGEDIGEST_H

#include <string>

#include "cli/FirmwareImage.h"

namespace cli {

// 64 lower-case hex digits.
std::string ChipBytesSha256(const FirmwareImage& image);

}  // namespace cli

#endif
