// SPDX-License-Identifier: MIT
#include "cli/serials/UnitSerialState.h"

#include <algorithm>
#include <sstream>

#include "cli/serials/UnitSerialFormat.h"

namespace cli {
namespace {

constexpr char kMagic[] = "korvane-unit-serials 1";

constexpr char kHeader[] =
    "# Unit serials of korvane-cli: which numbers this station may still give, and which it\n"
    "# gave to boards whose record is not logged yet. Do not edit it while a station uses it.\n"
    "#\n"
    "# It is never written in place: each change is written whole to a new file beside it,\n"
    "# saved to the disk (fsync), renamed over this one and the folder saved too, so that a\n"
    "# crash or a power cut leaves the old file or the new one, never a mix. A station holds a\n"
    "# lock on FILE.lock while it uses the file (flock on Linux, an exclusive open on Windows),\n"
    "# so no two stations share it. A number is reserved here, on the disk, before the data\n"
    "# block that carries it goes out; numbers reserved and never logged are logged with the\n"
    "# outcome unknown at the next start, so a number never reaches two boards.\n"
    "#\n"
    "# range SOURCE FIRST LAST NEXT   numbers FIRST..LAST, NEXT the next one not yet given;\n"
    "#                                SOURCE is local, or pool:NAME for a leased range\n"
    "# reserved NUMBER RECORD         given to a board, its record not logged yet\n"
    "# returned NUMBER                given back before it went out; given again first\n";

bool ReadNumber(std::istringstream& in, uint64_t* number) {
    std::string word;
    return static_cast<bool>(in >> word) && ParseUnitSerialNumber(word, number);
}

bool ParseRange(std::istringstream& in, SerialRange* range) {
    return static_cast<bool>(in >> range->source) && ReadNumber(in, &range->first) &&
           ReadNumber(in, &range->last) && ReadNumber(in, &range->next) &&
           range->last < UINT64_MAX && range->last + 1 >= range->first &&
           range->next >= range->first && range->next <= range->last + 1 &&
           (range->source == "local" || range->source.compare(0, 5, "pool:") == 0);
}

bool ParseLine(const std::string& line, UnitSerialState* state) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "range") {
        SerialRange range;
        if (!ParseRange(in, &range))
            return false;
        state->ranges.push_back(range);
        return in.eof() || (in >> std::ws).eof();
    }
    uint64_t number = 0;
    if (!ReadNumber(in, &number))
        return false;
    if (kind == "returned") {
        state->returned.push_back(number);
        return (in >> std::ws).eof();
    }
    if (kind != "reserved")
        return false;
    std::string record;
    std::getline(in >> std::ws, record);
    state->reserved.push_back({number, record});
    return !record.empty();
}

}  // namespace

uint64_t UnitSerialState::Remaining() const {
    uint64_t remaining = returned.size();
    for (const SerialRange& range : ranges)
        remaining += range.Remaining();
    return remaining;
}

std::string FormatUnitSerialState(const UnitSerialState& state) {
    std::string text = kHeader;
    text += std::string(kMagic) + "\n";
    for (const SerialRange& range : state.ranges)
        text += "range " + range.source + " " + std::to_string(range.first) + " " +
                std::to_string(range.last) + " " + std::to_string(range.next) + "\n";
    for (const ReservedSerial& reserved : state.reserved)
        text += "reserved " + std::to_string(reserved.number) + " " + reserved.record + "\n";
    for (uint64_t number : state.returned)
        text += "returned " + std::to_string(number) + "\n";
    return text;
}

bool ParseUnitSerialState(const std::string& text, UnitSerialState* state, std::string* error) {
    std::istringstream in(text);
    std::string line;
    bool magic = false;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#')
            continue;
        if (!magic) {
            magic = line == kMagic;
            if (magic)
                continue;
        }
        if (!magic || !ParseLine(line, state)) {
            *error = "line " + std::to_string(number) +
                     " is not a line of a unit serial state: " + line.substr(0, 60);
            return false;
        }
    }
    if (!magic || state->ranges.empty()) {
        *error = "it holds no unit serial state (no '" + std::string(kMagic) + "' and range)";
        return false;
    }
    return true;
}

bool TakeSerialNumber(UnitSerialState* state, uint64_t* number) {
    if (!state->returned.empty()) {
        const auto lowest = std::min_element(state->returned.begin(), state->returned.end());
        *number = *lowest;
        state->returned.erase(lowest);
        return true;
    }
    for (SerialRange& range : state->ranges) {
        if (range.Remaining() > 0) {
            *number = range.next++;
            return true;
        }
    }
    return false;
}

bool DropReservedSerial(UnitSerialState* state, uint64_t number) {
    auto& reserved = state->reserved;
    const auto it = std::find_if(reserved.begin(), reserved.end(),
                                 [number](const ReservedSerial& r) { return r.number == number; });
    if (it == reserved.end())
        return false;
    reserved.erase(it);
    return true;
}

std::optional<uint64_t> NextSerialNumber(const UnitSerialState& state) {
    if (!state.returned.empty())
        return *std::min_element(state.returned.begin(), state.returned.end());
    for (const SerialRange& range : state.ranges) {
        if (range.Remaining() > 0)
            return range.next;
    }
    return std::nullopt;
}

}  // namespace cli
