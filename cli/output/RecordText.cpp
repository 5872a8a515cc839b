// SPDX-License-Identifier: MIT
#include "cli/output/RecordText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "cli/system/SystemFacts.h"

namespace cli {
namespace {

// Checks the texts that go into records and makes the records' tags and ids. RecordTextFault walks
// a text one code point at a time through DecodeAt and stops at the first fault. MakeRecordTags
// runs the three option texts through it, and then the station's name once the host's name may
// have stood in. For an id, NewRecordId takes 16 random bytes from the system and UuidText stamps
// the version and variant on a copy of them.
std::optional<std::string> GivenOrNull(const std::string& text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

std::string Hex(const char* format, unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The length of the UTF-8 sequence `lead` begins and the smallest code point it may carry;
// 0 for a byte that begins none.
int SequenceLength(uint8_t lead, uint32_t* least) {
    if (lead < 0x80)
        return *least = 0, 1;
    if ((lead & 0xE0) == 0xC0)
        return *least = 0x80, 2;
    if ((lead & 0xF0) == 0xE0)
        return *least = 0x800, 3;
    if ((lead & 0xF8) == 0xF0)
        return *least = 0x10000, 4;
    return 0;
}

// The code point at `at`, its length in `length`; false for a sequence that is not UTF-8
// (cut short, overlong, a surrogate, past U+10FFFF).
bool DecodeAt(const std::string& text, size_t at, uint32_t* point, int* length) {
    const uint8_t lead = static_cast<uint8_t>(text[at]);
    uint32_t least = 0;
    *length = SequenceLength(lead, &least);
    // The length is checked against the text before a continuation byte is read, so a sequence cut
    // short at the end fails here instead of reading past it.
    if (*length == 0 || at + static_cast<size_t>(*length) > text.size())
        return false;
    *point = *length == 1 ? lead : lead & (0x7F >> *length);
    // Each continuation byte adds six bits: for E2 82 AC the point starts as 0x2, becomes 0x82 and
    // ends as 0x20AC.
    for (int i = 1; i < *length; ++i) {
        const uint8_t next = static_cast<uint8_t>(text[at + static_cast<size_t>(i)]);
        if ((next & 0xC0) != 0x80)
            return false;
        *point = (*point << 6) | (next & 0x3F);
    }
    const bool surrogate = *point >= 0xD800 && *point <= 0xDFFF;
    // The lower bound turns away overlong forms: C0 80 decodes to 0, below the 0x80 at which
    // two-byte sequences start.
    return *point >= least && *point <= 0x10FFFF && !surrogate;
}

bool IsControl(uint32_t point) {
    return point < 0x20 || (point >= 0x7F && point <= 0x9F);
}

}  // namespace

std::string RecordTextFault(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        uint32_t point = 0;
        int length = 0;
        // Positions count bytes from 1, not characters, so a fault after one two-byte letter is at
        // byte 3.
        const std::string where = "byte " + std::to_string(at + 1);
        if (!DecodeAt(text, at, &point, &length))
            return where + " is not UTF-8 (" + Hex("0x%02X", static_cast<uint8_t>(text[at])) + ")";
        if (IsControl(point))
            return where + " is a control character (" + Hex("U+%04X", point) + ")";
        at += static_cast<size_t>(length);
    }
    return "";
}

std::string NewRecordId() {
    uint8_t bytes[16];
    if (!SystemRandomBytes(bytes, sizeof bytes))
        return "";
    return UuidText(bytes, 4);  // version 4: random
}

std::string UuidText(const uint8_t* bytes, int version) {
    uint8_t copy[16];
    std::copy(bytes, bytes + 16, copy);
    // The low nibble stays and the version takes the high one: 0xAB with version 4 becomes 0x4B.
    copy[6] = static_cast<uint8_t>((copy[6] & 0x0F) | (version << 4));
    copy[8] = static_cast<uint8_t>((copy[8] & 0x3F) | 0x80);  // the variant of RFC 4122
    std::string id;
    for (size_t i = 0; i < sizeof copy; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            id += '-';
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", copy[i]);
        id += pair;
    }
    return id;
}

bool MakeRecordTags(const std::string& order, const std::string& operatorName,
                    const std::string& stationName, RecordTags* tags, std::string* error) {
    const struct {
        const char* option;
        const std::string& text;
    } given[] = {{"--order", order}, {"--operator", operatorName}, {"--station-name", stationName}};
    for (const auto& g : given) {
        const std::string fault = RecordTextFault(g.text);
        if (!fault.empty()) {
            *error =
                std::string(g.option) + " takes UTF-8 text without control characters: " + fault;
            return false;
        }
    }
    tags->order = GivenOrNull(order);
    tags->operatorName = GivenOrNull(operatorName);
    tags->station = stationName.empty() ? HostName() : stationName;
    // The host's name has not been through the loop above, so it is checked here. The tags are
    // filled before this test and can hold values even when the result is false.
    if (tags->station.empty() || !RecordTextFault(tags->station).empty()) {
        *error = "the host's name cannot name the station in its records; give --station-name";
        return false;
    }
    return true;
}

}  // namespace cli
