// SPDX-License-Identifier: MIT
#include "cli/image/IntelHex.h"

#include <cstdio>
#include <optional>

#include "cli/image/IntelHexText.h"

namespace cli {
namespace {

enum RecordType : uint8_t {
    kData = 0x00,
    kEndOfFile = 0x01,
    kExtendedSegment = 0x02,
    kStartSegment = 0x03,
    kExtendedLinear = 0x04,
    kStartLinear = 0x05,
};

struct Record {
    uint8_t type = kData;
    uint16_t address = 0;
    std::vector<uint8_t> data;
};

std::string Hex(uint64_t value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

// A character as a reason shows it: itself when printable, else its code.
std::string Printable(char c) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 0x20 && code < 0x7F)
        return std::string("'") + c + "'";
    return "byte " + Hex(code, 2);
}

std::optional<uint8_t> HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<uint8_t>(c - 'a' + 10);
    return std::nullopt;
}

// A run of the line for a reason: up to 16 characters, each printable or as its code.
std::string Excerpt(const std::string& text) {
    std::string shown;
    for (size_t i = 0; i < text.size() && i < 16; ++i) {
        const auto code = static_cast<unsigned char>(text[i]);
        shown +=
            code >= 0x20 && code < 0x7F ? std::string(1, text[i]) : "\\x" + Hex(code, 2).substr(2);
    }
    return "'" + shown + (text.size() > 16 ? "...'" : "'");
}

// Whether `digits` pairs up into a record as long as its count byte says.
bool WholeRecord(const std::string& digits) {
    if (digits.size() < 10 || digits.size() % 2 != 0)
        return false;
    const unsigned count = *HexDigit(digits[0]) << 4 | *HexDigit(digits[1]);
    return digits.size() == 2 * (count + 5);
}

// Why a line's hex digits stop at `stop` before its end: a stray character, or blanks that
// either split the record or follow it with something else.
std::string WhyDigitsStop(const std::string& line, size_t stop) {
    const std::string column = " (column " + std::to_string(stop + 1) + ")";
    if (line[stop] != ' ' && line[stop] != '\t')
        return Printable(line[stop]) + " is not a hex digit" + column;
    if (WholeRecord(line.substr(1, stop - 1))) {
        const size_t rest = line.find_first_not_of(" \t", stop);
        return Excerpt(line.substr(rest)) + " follows the record's checksum";
    }
    return "a blank inside the record" + column;
}

// The bytes of one line after its record mark; false with the reason when they are not pairs
// of hex digits.
bool DecodeDigits(const std::string& line, std::vector<uint8_t>* bytes, std::string* reason) {
    size_t stop = 1;
    while (stop < line.size() && HexDigit(line[stop]))
        ++stop;
    if (stop < line.size()) {
        *reason = WhyDigitsStop(line, stop);
        return false;
    }
    if (line.size() % 2 == 0) {
        *reason = "odd number of hex digits";
        return false;
    }
    for (size_t i = 1; i < line.size(); i += 2)
        bytes->push_back(static_cast<uint8_t>(*HexDigit(line[i]) << 4 | *HexDigit(line[i + 1])));
    return true;
}

// Count, address, type, data, checksum: the record's own length and checksum must agree.
bool DecodeRecord(const std::string& line, Record* record, std::string* reason) {
    if (line[0] != ':') {
        *reason = "does not start with the record mark ':'";
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!DecodeDigits(line, &bytes, reason))
        return false;
    if (bytes.size() < 5) {
        *reason = "too short for a record";
        return false;
    }
    const size_t count = bytes[0];
    if (bytes.size() != count + 5) {
        *reason = "the record says " + std::to_string(count) + " data bytes but holds " +
                  std::to_string(bytes.size() - 5);
        return false;
    }
    unsigned sum = 0;
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        sum += bytes[i];
    const uint8_t expected = static_cast<uint8_t>(-sum);
    if (bytes.back() != expected) {
        *reason = "checksum is " + Hex(bytes.back(), 2) + ", the record's bytes call for " +
                  Hex(expected, 2);
        return false;
    }
    record->address = static_cast<uint16_t>(bytes[1] << 8 | bytes[2]);
    record->type = bytes[3];
    record->data.assign(bytes.begin() + 4, bytes.end() - 1);
    return true;
}

// Fills the image record by record and remembers which line gave each byte.
class HexImageBuilder {
public:
    explicit HexImageBuilder(size_t capacity) : capacity_(capacity), origin_(capacity, 0) {}

    bool Apply(const Record& record, int line, std::string* reason);
    bool Ended() const { return ended_; }
    bool Take(std::vector<uint8_t>* image, std::string* reason);

private:
    bool ApplyData(const Record& record, int line, std::string* reason);
    bool ApplyBase(const Record& record, unsigned shift, std::string* reason);
    static bool CheckStart(const Record& record, std::string* reason);

    size_t capacity_;
    std::vector<int> origin_;  // the line that gave each byte, 0 for none yet
    std::vector<uint8_t> bytes_ = std::vector<uint8_t>(capacity_, 0);
    size_t end_ = 0;     // one past the highest byte given
    uint64_t base_ = 0;  // wide enough that no 32-bit address plus a record wraps round
    bool ended_ = false;
};

bool HexImageBuilder::Apply(const Record& record, int line, std::string* reason) {
    switch (record.type) {
        case kData:
            return ApplyData(record, line, reason);
        case kEndOfFile:
            if (!record.data.empty()) {
                *reason = "the end-of-file record carries data";
                return false;
            }
            ended_ = true;
            return true;
        case kExtendedSegment:
            return ApplyBase(record, 4, reason);
        case kExtendedLinear:
            return ApplyBase(record, 16, reason);
        case kStartSegment:
        case kStartLinear:
            return CheckStart(record, reason);
        default:
            *reason = "unknown record type " + Hex(record.type, 2);
            return false;
    }
}

bool HexImageBuilder::ApplyBase(const Record& record, unsigned shift, std::string* reason) {
    if (record.data.size() != 2) {
        *reason = "an extended address record carries 2 data bytes, this one " +
                  std::to_string(record.data.size());
        return false;
    }
    base_ = static_cast<uint64_t>(record.data[0] << 8 | record.data[1]) << shift;
    return true;
}

// The entry point a linker records (CS:IP or a linear address) means nothing to a boot loader
// that always starts the image at 0; the record is still held to its shape.
bool HexImageBuilder::CheckStart(const Record& record, std::string* reason) {
    if (record.data.size() == 4)
        return true;
    *reason = "a start address record carries 4 data bytes, this one " +
              std::to_string(record.data.size());
    return false;
}

bool HexImageBuilder::ApplyData(const Record& record, int line, std::string* reason) {
    const uint64_t first = base_ + record.address;
    const uint64_t last = first + record.data.size() - 1;
    if (!record.data.empty() && last >= capacity_) {
        *reason = "bytes " + Hex(first, 4) + " to " + Hex(last, 4) + " reach past the chip's " +
                  std::to_string(capacity_) + " bytes (0x0000 to " + Hex(capacity_ - 1, 4) + ")";
        return false;
    }
    for (size_t i = 0; i < record.data.size(); ++i) {
        const size_t at = static_cast<size_t>(first) + i;
        if (origin_[at] != 0) {
            *reason = "byte " + Hex(at, 4) + " overlaps the record on line " +
                      std::to_string(origin_[at]);
            return false;
        }
        origin_[at] = line;
        bytes_[at] = record.data[i];
    }
    if (!record.data.empty() && last + 1 > end_)
        end_ = static_cast<size_t>(last) + 1;
    return true;
}

bool HexImageBuilder::Take(std::vector<uint8_t>* image, std::string* reason) {
    if (!ended_) {
        *reason = "no end-of-file record (:00000001FF); the file may be cut short";
        return false;
    }
    if (end_ == 0) {
        *reason = "no data records";
        return false;
    }
    image->assign(bytes_.begin(), bytes_.begin() + static_cast<long>(end_));
    return true;
}

}  // namespace

bool LooksLikeIntelHex(const std::vector<uint8_t>& content) {
    return HexTextOf(content) != HexText::kNone;
}

bool ParseIntelHex(const std::vector<uint8_t>& content, size_t capacity,
                   std::vector<uint8_t>* image, HexRefusal* refusal) {
    if (HexTextOf(content) == HexText::kUtf16) {
        *refusal = {0, "the file is UTF-16 text; save it as ASCII (or UTF-8) to flash it"};
        return false;
    }
    HexImageBuilder builder(capacity);
    for (const HexLine& line : HexLines(content)) {
        if (builder.Ended()) {
            *refusal = {line.number, line.text[0] == ':'
                                         ? "a record after the end-of-file record"
                                         : Excerpt(line.text) + " after the end-of-file record"};
            return false;
        }
        Record record;
        std::string reason;
        if (!DecodeRecord(line.text, &record, &reason) ||
            !builder.Apply(record, line.number, &reason)) {
            *refusal = {line.number, reason};
            return false;
        }
    }
    std::string reason;
    if (!builder.Take(image, &reason)) {
        *refusal = {0, reason};
        return false;
    }
    return true;
}

}  // namespace cli
