// SPDX-License-Identifier: MIT
#include "tools/devsim/hex.h"

#include <cctype>

namespace devsim {

namespace {

// Turns bytes into lowercase hex text and reads such text back. The writers all go through
// AppendByte, and ParseHex finds digits in the same table through DigitValue, so both directions
// agree on the digits.
constexpr char kDigits[] = "0123456789abcdef";

void AppendByte(std::string* text, uint8_t value) {
    text->push_back(kDigits[value >> 4]);
    text->push_back(kDigits[value & 0x0F]);
}

int DigitValue(char digit) {
    // The cast matters because tolower is undefined for negative char values.
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(digit)));
    for (int value = 0; value < 16; ++value) {
        if (kDigits[value] == lower) {
            return value;
        }
    }
    return -1;
}

}  // namespace

std::string HexByte(uint8_t value) {
    std::string text = "0x";
    AppendByte(&text, value);
    return text;
}

std::string HexBytes(const Bytes& bytes) {
    std::string text;
    for (uint8_t value : bytes) {
        if (!text.empty()) {
            text.push_back(' ');
        }
        AppendByte(&text, value);
    }
    return text;
}

std::string HexString(const Bytes& bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t value : bytes) {
        AppendByte(&text, value);
    }
    return text;
}

std::optional<Bytes> ParseHex(const std::string& text) {
    Bytes bytes;
    // The first digit of a byte while its second is awaited, or -1 between bytes. Empty text
    // therefore parses to no bytes, not to a failure.
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == ':' || c == ',') {
            if (high >= 0) {
                return std::nullopt;  // a separator may not split a byte
            }
            continue;
        }
        const int value = DigitValue(c);
        if (value < 0) {
            return std::nullopt;
        }
        if (high < 0) {
            high = value;
        } else {
            // For "46", high is 4 and value is 6, which gives 0x46.
            bytes.push_back(static_cast<uint8_t>(high << 4 | value));
            high = -1;
        }
    }
    // An odd digit is left over, so the text ends in half a byte.
    if (high >= 0) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace devsim
