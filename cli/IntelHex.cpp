// SPDX-License-Identifier: MIT
#include "cli/IntelHex.h"

#include <cstdio>
#include <optional>

namespace cli {
namespace {

// Turns Intel HEX text into one flat run of bytes starting at address 0, or into a refusal with a
// line number and a reason. ParseIntelHex splits the content into lines, DecodeRecord checks and
// unpacks each one, and a single HexImageBuilder applies them in file order, which matters because
// an extended address record moves the data records after it. The first failure ends the parse.
// The caller's image is written only at the end, by Take, once an end-of-file record and some data
// have been seen.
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

// `digits` is a minimum width: Hex(0x1F, 4) gives "0x001F", and a larger value still shows in
// full. Even eight digits with the prefix and the null fit the buffer.
std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// A character as a reason shows it: itself when printable, else its code.
std::string Printable(char c) {
    // Where char is signed, a byte such as 0xE9 would be negative and print as 0xFFFFFFE9 without
    // this cast.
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

// The bytes of one line after its record mark; false with the reason when they are not pairs
// of hex digits.
bool DecodeDigits(const std::string& text, std::vector<uint8_t>* bytes, std::string* reason) {
    // An even length is what lets the loop below read text[i + 1]. Empty text passes here with no
    // bytes, and DecodeRecord then calls it too short.
    if (text.size() % 2 != 0) {
        *reason = "odd number of hex digits";
        return false;
    }
    for (size_t i = 0; i < text.size(); i += 2) {
        std::optional<uint8_t> high = HexDigit(text[i]);
        std::optional<uint8_t> low = HexDigit(text[i + 1]);
        // The reason shows the first bad character of the pair: 'G' for "G1", and also for "1G",
        // where the high digit is good and the index moves on by one.
        if (!high || !low) {
            *reason = Printable(text[high ? i + 1 : i]) + " is not a hex digit";
            return false;
        }
        bytes->push_back(static_cast<uint8_t>(*high << 4 | *low));
    }
    return true;
}

// Count, address, type, data, checksum: the record's own length and checksum must agree.
bool DecodeRecord(const std::string& line, Record* record, std::string* reason) {
    // Needs a line that is not empty; ParseIntelHex skips empty ones before calling.
    if (line[0] != ':') {
        *reason = "does not start with the record mark ':'";
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!DecodeDigits(line.substr(1), &bytes, reason))
        return false;
    if (bytes.size() < 5) {
        *reason = "too short for a record";
        return false;
    }
    // Five bytes surround the data: the count, two of address, the type and the checksum. In
    // :00000001FF the count is 0 and exactly those five are there.
    const size_t count = bytes[0];
    if (bytes.size() != count + 5) {
        *reason = "the record says " + std::to_string(count) + " data bytes but holds " +
                  std::to_string(bytes.size() - 5);
        return false;
    }
    // Sums everything but the checksum, which is the low byte of the negated sum. For :00000001FF
    // the sum is 1, and -1 cut to eight bits is 0xFF.
    unsigned sum = 0;
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        sum += bytes[i];
    const uint8_t expected = static_cast<uint8_t>(-sum);
    if (bytes.back() != expected) {
        *reason = "checksum is " + Hex(bytes.back(), 2) + ", the record's bytes call for " +
                  Hex(expected, 2);
        return false;
    }
    // The address comes high byte first: 01 then 20 is 0x0120.
    record->address = static_cast<uint16_t>(bytes[1] << 8 | bytes[2]);
    record->type = bytes[3];
    record->data.assign(bytes.begin() + 4, bytes.end() - 1);
    return true;
}

// The lines of the file without their line ends or trailing blanks.
std::vector<std::string> SplitLines(const std::vector<uint8_t>& content) {
    // Starts with one empty line so that back() is valid from the first byte. A newline at the end
    // of the file leaves an empty last line, which the parser skips.
    std::vector<std::string> lines(1);
    for (uint8_t byte : content) {
        if (byte == '\n')
            lines.emplace_back();
        else
            lines.back().push_back(static_cast<char>(byte));
    }
    for (std::string& line : lines) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
    }
    return lines;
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

    // Must stay declared before bytes_, whose initialiser reads it; members are initialised in
    // order of declaration.
    size_t capacity_;
    std::vector<int> origin_;  // the line that gave each byte, 0 for none yet
    std::vector<uint8_t> bytes_ = std::vector<uint8_t>(capacity_, 0);
    size_t end_ = 0;  // one past the highest byte given
    unsigned long base_ = 0;
    bool ended_ = false;
};

// Only data records put bytes into the image; the others change how later records are read or are
// refused. A false return always comes with a reason.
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
        // The two bases differ only in scale: 10 00 as a segment is 0x1000 << 4 = 0x10000, and 00
        // 01 as a linear base is 0x0001 << 16, the same address.
        case kExtendedSegment:
            return ApplyBase(record, 4, reason);
        case kExtendedLinear:
            return ApplyBase(record, 16, reason);
        case kStartSegment:
        case kStartLinear:
            *reason = "start address records (type " + Hex(record.type, 2) +
                      ") have no meaning for this boot loader";
            return false;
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
    // Replaces the earlier base, whichever kind set it, until the next such record. The cast comes
    // before the shift because 0xFFFF << 16 does not fit a 32-bit int.
    base_ = static_cast<unsigned long>(record.data[0] << 8 | record.data[1]) << shift;
    return true;
}

bool HexImageBuilder::ApplyData(const Record& record, int line, std::string* reason) {
    const unsigned long first = base_ + record.address;
    // The last address is inclusive: with a capacity of 5120, 16 bytes at 0x13F0 end at 0x13FF and
    // fit, while 17 end at 0x1400 and are refused. Without data this value means nothing, hence
    // the empty() tests here and below.
    const unsigned long last = first + record.data.size() - 1;
    if (!record.data.empty() && last >= capacity_) {
        *reason = "bytes " + Hex(static_cast<unsigned>(first), 4) + " to " +
                  Hex(static_cast<unsigned>(last), 4) + " reach past the chip's " +
                  std::to_string(capacity_) + " bytes (0x0000 to " +
                  Hex(static_cast<unsigned>(capacity_ - 1), 4) + ")";
        return false;
    }
    for (size_t i = 0; i < record.data.size(); ++i) {
        const size_t at = first + i;
        // Line numbers start at 1, so 0 can stand for a free byte. A second record for the same
        // byte is refused even when the value is equal. Bytes stored before the clash stay, but
        // the parser drops the builder on failure.
        if (origin_[at] != 0) {
            *reason = "byte " + Hex(static_cast<unsigned>(at), 4) +
                      " overlaps the record on line " + std::to_string(origin_[at]);
            return false;
        }
        origin_[at] = line;
        bytes_[at] = record.data[i];
    }
    // Records may come in any order, so only a higher end counts: 16 bytes at 0x0100 set 0x0110,
    // and a later record at 0x0000 leaves it there.
    if (!record.data.empty() && last + 1 > end_)
        end_ = last + 1;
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
    // Starts at address 0 whatever the first record's address, and addresses no record gave are 0.
    // Bytes after the highest one given are left out.
    image->assign(bytes_.begin(), bytes_.begin() + static_cast<long>(end_));
    return true;
}

}  // namespace

bool LooksLikeIntelHex(const std::vector<uint8_t>& content) {
    size_t i = 0;
    while (i < content.size() &&
           (content[i] == ' ' || content[i] == '\t' || content[i] == '\r' || content[i] == '\n'))
        ++i;
    if (i == content.size() || content[i] != ':')
        return false;
    // A binary file may happen to begin with the byte of ':', so one byte that is not plain text
    // anywhere in the content rules HEX out.
    for (uint8_t byte : content) {
        const bool text =
            (byte >= 0x20 && byte < 0x7F) || byte == '\n' || byte == '\r' || byte == '\t';
        if (!text)
            return false;
    }
    return true;
}

bool ParseIntelHex(const std::vector<uint8_t>& content, size_t capacity,
                   std::vector<uint8_t>* image, HexRefusal* refusal) {
    HexImageBuilder builder(capacity);
    const std::vector<std::string> lines = SplitLines(content);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Blank lines are counted too, so the number matches what an editor shows.
        const int number = static_cast<int>(i + 1);
        const std::string& line = lines[i];
        if (line.empty())
            continue;
        // Blank lines after the end-of-file record were skipped above; anything else there is
        // refused before it is decoded.
        if (builder.Ended()) {
            *refusal = {number, "a record after the end-of-file record"};
            return false;
        }
        Record record;
        std::string reason;
        if (!DecodeRecord(line, &record, &reason) || !builder.Apply(record, number, &reason)) {
            *refusal = {number, reason};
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
