// SPDX-License-Identifier: MIT
#include "cli/serials/UnitSerialFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace cli {
namespace {

constexpr unsigned kMostDigits = 19;  // 10^19 - 1 still fits in 64 bits

std::string HexAddress(uint64_t address) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%04llX", static_cast<unsigned long long>(address));
    return text;
}

bool AllAre(const uint8_t* bytes, size_t count, uint8_t value) {
    return std::all_of(bytes, bytes + count, [value](uint8_t b) { return b == value; });
}

}  // namespace

uint64_t UnitSerialFormat::Largest() const {
    if (kind != Kind::kAscii)
        return width == 2 ? 0xFFFFu : 0xFFFFFFFFu;
    uint64_t largest = 1;
    for (unsigned i = 0; i < width; ++i)
        largest *= 10;
    return largest - 1;
}

void UnitSerialFormat::Encode(uint64_t number, uint8_t* bytes) const {
    for (unsigned i = 0; i < width; ++i) {
        const unsigned from = kind == Kind::kLittleEndian ? i : width - 1 - i;
        if (kind == Kind::kAscii) {
            bytes[from] = static_cast<uint8_t>('0' + number % 10);
            number /= 10;
        } else {
            bytes[from] = static_cast<uint8_t>(number & 0xFF);
            number >>= 8;
        }
    }
}

bool ParseUnitSerialFormat(const std::string& text, UnitSerialFormat* format, std::string* error) {
    const struct {
        const char* name;
        UnitSerialFormat::Kind kind;
        unsigned width;
    } fixed[] = {
        {"u16le", UnitSerialFormat::Kind::kLittleEndian, 2},
        {"u16be", UnitSerialFormat::Kind::kBigEndian, 2},
        {"u32le", UnitSerialFormat::Kind::kLittleEndian, 4},
        {"u32be", UnitSerialFormat::Kind::kBigEndian, 4},
    };
    for (const auto& f : fixed) {
        if (text == f.name) {
            *format = {f.kind, f.width, text};
            return true;
        }
    }
    const std::string digits = text.compare(0, 6, "ascii:") == 0 ? text.substr(6) : "";
    char* end = nullptr;
    const long count = digits.empty() ? 0 : std::strtol(digits.c_str(), &end, 10);
    if (!digits.empty() && *end == '\0' && digits[0] != '+' && count >= 1 &&
        count <= long{kMostDigits}) {
        *format = {UnitSerialFormat::Kind::kAscii, static_cast<unsigned>(count), text};
        return true;
    }
    *error = "--unit-serial-format takes u16le, u16be, u32le, u32be or ascii:N (N digits, 1 to " +
             std::to_string(kMostDigits) + "), not '" + text + "'";
    return false;
}

bool ParseUnitSerialNumber(const std::string& text, uint64_t* number) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") !=
                              std::string::npos)
        return false;
    errno = 0;
    char* end = nullptr;
    *number = std::strtoull(digits.c_str(), &end, hex ? 16 : 10);
    return errno == 0 && *end == '\0';
}

std::string UnitSerialPlacementFault(const FirmwareImage& image, uint64_t address,
                                     const UnitSerialFormat& format, bool overwrite) {
    const std::string what =
        "the unit serial's " + std::to_string(format.width) + " bytes at " + HexAddress(address);
    if (address + format.width > uint64_t{IMAGE_MAX_BYTES})
        return what + " reach past the chip's " + std::to_string(IMAGE_MAX_BYTES) +
               " bytes (0x0000 to " + HexAddress(IMAGE_MAX_BYTES - 1) + ")";
    if (overwrite || address >= image.bytes.size())
        return "";
    const size_t inImage = std::min<size_t>(format.width, image.bytes.size() - address);
    const uint8_t* bytes = image.bytes.data() + address;
    if (AllAre(bytes, inImage, 0x00) || AllAre(bytes, inImage, 0xFF))
        return "";
    std::string found;
    for (size_t i = 0; i < inImage; ++i) {
        char pair[4];
        std::snprintf(pair, sizeof pair, i ? " %02X" : "%02X", bytes[i]);
        found += pair;
    }
    return what + " are not blank in the image: " + found +
           "; give --unit-serial-overwrite to write over them";
}

std::vector<uint8_t> ChipBytesWithSerial(const FirmwareImage& image, unsigned address,
                                         const UnitSerialFormat& format, uint64_t number) {
    std::vector<uint8_t> chip(size_t{IMAGE_MAX_BYTES}, 0);
    std::copy_n(image.bytes.begin(), std::min(image.bytes.size(), chip.size()), chip.begin());
    format.Encode(number, chip.data() + address);
    return chip;
}

}  // namespace cli
