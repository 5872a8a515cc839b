// SPDX-License-Identifier: MIT
// The SHA-256 a station's log gives for the image: of the 5120 bytes every board receives,
// the image and the zeros after it, so that two files that put the same bytes into the chip
// (a .bin and the .hex made from it) have the same digest. On the system's hashing library:
// Nettle on Linux (ImageDigestPosix.cpp), Windows' CNG there (ImageDigestWindows.cpp).
#ifndef KORVANE_CLI_IMAGE_IMAGEDIGEST_H
#define KORVANE_CLI_IMAGE_IMAGEDIGEST_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/image/FirmwareImage.h"

namespace cli {

// 64 lower-case hex digits; empty when the system's library failed.
std::string ChipBytesSha256(const FirmwareImage& image);
// The same for bytes as they are: a board's own 5120, its unit serial in them.
std::string Sha256Hex(const std::vector<uint8_t>& bytes);

using Sha256Digest = std::array<uint8_t, 32>;

// The system library's SHA-256 of `data`; false when it failed.
bool Sha256(const std::vector<uint8_t>& data, Sha256Digest* digest);

}  // namespace cli

#endif
