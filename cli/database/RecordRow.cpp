// SPDX-License-Identifier: MIT
#include "cli/database/RecordRow.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

#include "cli/image/ImageDigest.h"
#include "cli/output/RecordText.h"

namespace cli {
namespace {

using nlohmann::json;

// Turns one JSON log line into the text values of a database row, or refuses it with a reason.
// RecordValues walks kFields, looks up each field's name in the parsed line and has ValueOf check
// it against its Kind, so that a value of the wrong type is caught before it is sent. Absent and
// null fields become NULL, a missing key is derived from the line's bytes, and the line itself
// goes last. kFields and kColumns have to stay in the same order, because values meet their
// columns by position alone.
enum class Kind { kText, kInteger, kBigInteger, kNumber, kTime, kUuid };

struct Field {
    const char* column;
    const char* name;  // in the line
    Kind kind;
};

// record_id first: it is handled apart, as the key.
constexpr Field kFields[] = {
    {"record_id", "record_id", Kind::kUuid},
    {"time", "time", Kind::kTime},
    {"station", "station", Kind::kText},
    {"work_order", "order", Kind::kText},
    {"operator", "operator", Kind::kText},
    {"unit_serial", "unit_serial", Kind::kBigInteger},
    {"outcome", "outcome", Kind::kText},
    {"reason", "reason", Kind::kText},
    {"port", "port", Kind::kText},
    {"device", "device", Kind::kText},
    {"adapter", "adapter", Kind::kText},
    {"board", "board", Kind::kInteger},
    {"blocks_confirmed", "blocks_confirmed", Kind::kInteger},
    {"seconds", "seconds", Kind::kNumber},
    {"image", "image", Kind::kText},
    {"image_sha256", "image_sha256", Kind::kText},
    {"firmware_sha256", "firmware_sha256", Kind::kText},
    {"korvane_version", "korvane_version", Kind::kText},
};
constexpr size_t kFieldCount = std::size(kFields);

// The names again as a plain array, since RecordColumns hands out a pointer to them. The check
// below compares the counts, 18 fields and the line making 19, but not the order: a new field goes
// into the same place in both.
constexpr const char* kColumns[] = {"record_id",
                                    "time",
                                    "station",
                                    "work_order",
                                    "operator",
                                    "unit_serial",
                                    "outcome",
                                    "reason",
                                    "port",
                                    "device",
                                    "adapter",
                                    "board",
                                    "blocks_confirmed",
                                    "seconds",
                                    "image",
                                    "image_sha256",
                                    "firmware_sha256",
                                    "korvane_version",
                                    "line"};
static_assert(std::size(kColumns) == kFieldCount + 1, "a column for every field and the line");

// Whether text has the shape given: 'x' a lower-case hex digit, '9' a decimal digit, any other
// character itself: a plain walk, for every record sent, where std::regex costs far more.
bool HasShape(const std::string& text, const std::string& shape) {
    if (text.size() != shape.size())
        return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        // std::isdigit is undefined for a negative char, which a byte above 127 can be, hence the
        // unsigned copy.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool fits = shape[i] == 'x'   ? std::isdigit(c) || (c >= 'a' && c <= 'f')
                          : shape[i] == '9' ? std::isdigit(c) != 0
                                            : text[i] == shape[i];
        if (!fits)
            return false;
    }
    return true;
}

// Upper-case hex digits do not fit the shape, so a record_id written with them is refused rather
// than folded.
bool IsUuid(const std::string& text) {
    return HasShape(text, "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx");
}

// 2025-03-04T09:15:02Z, with from 1 to 9 digits of a second after a point before the Z.
bool IsTime(const std::string& text) {
    const std::string second = "9999-99-99T99:99:99";
    if (text.size() < second.size() + 1 || text.back() != 'Z' ||
        !HasShape(text.substr(0, second.size()), second))
        return false;
    // What stands between the seconds and the Z: for 2025-03-04T09:15:02.25Z, 23 characters less
    // 19 and 1 leave the 3 of .25, whose digits are then held against the shape 99.
    const std::string fraction = text.substr(second.size(), text.size() - second.size() - 1);
    return fraction.empty() ||
           (fraction.size() >= 2 && fraction.size() <= 10 && fraction[0] == '.' &&
            HasShape(fraction.substr(1), std::string(fraction.size() - 1, '9')));
}

// The value as the column's text, checked so that the server takes it: a line the server
// refused would hold up every line after it.
bool ValueOf(const Field& field, const json& value, SqlValue* out, std::string* error) {
    if (value.is_null()) {
        *out = std::nullopt;
        return true;
    }
    switch (field.kind) {
        case Kind::kText:
            if (value.is_string()) {
                *out = value.get<std::string>();
                return true;
            }
            break;
        case Kind::kInteger:
            // Compared as a double, which holds every 32-bit integer exactly, so a larger number
            // is refused instead of wrapping into range. 2147483648 is one too many, and 3.0 is no
            // integer here.
            if (value.is_number_integer() && value.get<double>() >= INT32_MIN &&
                value.get<double>() <= INT32_MAX) {
                *out = value.dump();
                return true;
            }
            break;
        case Kind::kBigInteger:
            // The parser keeps non-negative integers unsigned, so they can exceed a bigint:
            // 9223372036854775808 is refused. A signed value has at most 64 bits and fits.
            if (value.is_number_integer() &&
                (value.is_number_unsigned() ? value.get<uint64_t>() <= INT64_MAX : true)) {
                *out = value.dump();
                return true;
            }
            break;
        case Kind::kNumber:
            if (value.is_number() && std::isfinite(value.get<double>())) {
                *out = value.dump();
                return true;
            }
            break;
        case Kind::kTime:
            if (value.is_string() && IsTime(value.get<std::string>())) {
                *out = value.get<std::string>();
                return true;
            }
            break;
        case Kind::kUuid:
            if (value.is_string() && IsUuid(value.get<std::string>())) {
                *out = value.get<std::string>();
                return true;
            }
            break;
    }
    *error = std::string("its ") + field.name + " is not what a record holds there";
    return false;
}

}  // namespace

const char* const* RecordColumns(size_t* count) {
    *count = std::size(kColumns);
    return kColumns;
}

std::string DerivedRecordId(const std::string& line) {
    Sha256Digest digest{};
    // The raw bytes are hashed, not the parsed record, so one more space or another field order
    // gives another key.
    Sha256(std::vector<uint8_t>(line.begin(), line.end()), &digest);
    return UuidText(digest.data(), 8);  // version 8: of the program's own making
}

bool RecordValues(const std::string& line, SqlRow* values, std::string* error) {
    // The server keeps no NUL in a text, and Korvane writes none.
    if (line.find("\\u0000") != std::string::npos) {
        *error = "it holds a NUL character";
        return false;
    }
    // With exceptions off, a line that does not parse comes back as a discarded value.
    const json record = json::parse(line, nullptr, false);
    if (record.is_discarded() || !record.is_object()) {
        *error = "it is not a JSON object";
        return false;
    }
    values->clear();
    for (const Field& field : kFields) {
        const auto found = record.find(field.name);
        SqlValue value;
        if (found != record.end() && !ValueOf(field, *found, &value, error))
            return false;
        values->push_back(std::move(value));
    }
    // record_id is the first entry of kFields, so its value is at index 0; it is empty when the
    // line lacks it or holds null.
    if (!(*values)[0])
        (*values)[0] = DerivedRecordId(line);
    // These two columns are NOT NULL in the table, and ValueOf lets a null pass.
    for (const char* required : {"time", "outcome"}) {
        if (!record.contains(required) || record[required].is_null()) {
            *error = std::string("it has no ") + required;
            return false;
        }
    }
    values->push_back(line);
    return true;
}

}  // namespace cli
