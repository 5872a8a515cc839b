// SPDX-License-Identifier: MIT
// What a unit serial state file holds, and its text. The file is lines of text, `#` starting a
// comment:
//
//   korvane-unit-serials 1
//   range local 1 65535 1018
//   reserved 1016 {"time":...,"outcome":"unknown","unit_serial":1016,...}
//   returned 1009
//
// - `range SOURCE FIRST LAST NEXT`: the numbers FIRST to LAST are this station's to give, and
//   NEXT is the next one not yet given (LAST + 1 once all are). SOURCE says where the range came
//   from: `local` for the file's own range (--unit-serial-from, --unit-serial-to), `pool:NAME`
//   for a lease taken from a shared pool. Numbers are taken from the first range that has any
//   left; a used-up lease may be dropped once a later one is there.
// - `reserved NUMBER RECORD`: a number given to a board whose record is not logged yet, with
//   the record to log for it (outcome unknown) should the station stop before it is.
// - `returned NUMBER`: given back by a board whose run ended before the number went out; it is
//   given again before any new one.
#ifndef KORVANE_CLI_SERIALS_UNITSERIALSTATE_H
#define KORVANE_CLI_SERIALS_UNITSERIALSTATE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cli {

struct SerialRange {
    std::string source = "local";  // "local", or "pool:NAME" for a lease
    uint64_t first = 1;
    uint64_t last = 1;
    uint64_t next = 1;  // last + 1 once every number of the range is given

    uint64_t Remaining() const { return next > last ? 0 : last - next + 1; }
};

struct ReservedSerial {
    uint64_t number = 0;
    std::string record;  // one line of JSON: the record of an unknown outcome
};

struct UnitSerialState {
    std::vector<SerialRange> ranges;
    std::vector<ReservedSerial> reserved;
    std::vector<uint64_t> returned;

    uint64_t Remaining() const;
};

// The changes every source makes to its state: the next number to give (the lowest given back,
// else the next of the first range with any left), taken; a reserved number dropped (false when
// it was not reserved); the next number without taking it.
bool TakeSerialNumber(UnitSerialState* state, uint64_t* number);
bool DropReservedSerial(UnitSerialState* state, uint64_t number);
std::optional<uint64_t> NextSerialNumber(const UnitSerialState& state);

// The file's text, its header comment first.
std::string FormatUnitSerialState(const UnitSerialState& state);

// Reads the text back; false with `error` ("line 3: ...") for a file that is not one.
bool ParseUnitSerialState(const std::string& text, UnitSerialState* state, std::string* error);

}  // namespace cli

#endif
