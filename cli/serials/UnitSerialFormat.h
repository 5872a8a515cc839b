// SPDX-License-Identifier: MIT
// Where and how a unit serial goes into the image: a byte offset in the 5120 bytes the chip
// receives, and one of the formats u16le, u16be, u32le, u32be or ascii:N (N decimal digits,
// zero-padded, N from 1 to 19).
#ifndef KORVANE_CLI_SERIALS_UNITSERIALFORMAT_H
#define KORVANE_CLI_SERIALS_UNITSERIALFORMAT_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/image/FirmwareImage.h"

namespace cli {

struct UnitSerialFormat {
    enum class Kind { kLittleEndian, kBigEndian, kAscii };
    Kind kind = Kind::kLittleEndian;
    unsigned width = 2;  // bytes it takes in the image
    std::string name;    // as the user gave it: "u32le", "ascii:8"

    // The largest number the format holds: 65535, 4294967295, 10^N - 1.
    uint64_t Largest() const;
    // Writes `number` (at most Largest()) into `bytes`, `width` of them.
    void Encode(uint64_t number, uint8_t* bytes) const;
};

// "u16le", "u32be", "ascii:8", ...; false with `error` for anything else.
bool ParseUnitSerialFormat(const std::string& text, UnitSerialFormat* format, std::string* error);

// A number as the command line gives it: decimal, or hex after 0x; false for anything else.
bool ParseUnitSerialNumber(const std::string& text, uint64_t* number);

// Why the unit serial cannot go at `address` of `image` ("the unit serial's 4 bytes at 0x0100
// are not blank: 12 34 00 00 ..."), checked before any port is touched: its bytes must lie
// inside the chip's 5120 and, unless `overwrite`, be blank in the image (all 0x00 or all 0xFF,
// or past the image's end). Empty when it can.
std::string UnitSerialPlacementFault(const FirmwareImage& image, uint64_t address,
                                     const UnitSerialFormat& format, bool overwrite);

// The 5120 bytes a board receives: the image, the zeros after it, and its unit serial.
std::vector<uint8_t> ChipBytesWithSerial(const FirmwareImage& image, unsigned address,
                                         const UnitSerialFormat& format, uint64_t number);

}  // namespace cli

#endif
