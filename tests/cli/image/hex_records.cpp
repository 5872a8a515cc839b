// SPDX-License-Identifier: MIT
#include "tests/cli/image/hex_records.h"

#include <algorithm>
#include <cstdio>

namespace hextest {

// Writes Intel HEX as text: DataRecords cuts the bytes into pieces and hands each to Record, and
// EndRecord asks Record for an empty one of type 1. Record sums the bytes as it puts them and
// closes with the negated sum, so the end record's 00 00 00 01 gives 0xFF. The count keeps only 8
// bits and the address 16, so callers stay within 255 bytes a record.
std::string Record(unsigned address, unsigned type, const Bytes& data, const HexStyle& style,
                   int damage) {
    std::string text = ":";
    unsigned sum = 0;
    auto put = [&](unsigned byte) {
        char pair[3];
        std::snprintf(pair, sizeof pair, style.lowerCase ? "%02x" : "%02X", byte & 0xFF);
        text += pair;
        sum += byte & 0xFF;
    };
    put(static_cast<unsigned>(data.size()));
    put(address >> 8);
    put(address);
    put(type);
    for (uint8_t byte : data)
        put(byte);
    put(static_cast<unsigned>(-static_cast<int>(sum) + damage));
    return text + style.lineEnd;
}

std::string DataRecords(const Bytes& bytes, unsigned origin, size_t perRecord,
                        const HexStyle& style) {
    std::string text;
    // `perRecord` must be at least 1, or the loop never moves on; 4600 bytes at 255 make 18 full
    // records and one of 10.
    for (size_t at = 0; at < bytes.size(); at += perRecord) {
        const size_t count = std::min(perRecord, bytes.size() - at);
        const auto first = bytes.begin() + static_cast<long>(at);
        text += Record(origin + static_cast<unsigned>(at), 0x00,
                       Bytes(first, first + static_cast<long>(count)), style);
    }
    return text;
}

std::string EndRecord(const HexStyle& style) {
    return Record(0, 0x01, {}, style);
}

Bytes Run(size_t count, uint8_t first) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

}  // namespace hextest
