// SPDX-License-Identifier: MIT
// Where a station takes its unit serials from: a small interface, so that the station asks for
// numbers the same way whether they come from its own state file's range or from ranges leased
// out of a shared pool (which keep to the same state file, a range a lease).
//
// Every change a source reports done is on the disk: a number is reserved before the block that
// carries it goes out, marked logged once its record is, and given back only by a board that
// never sent it. Numbers reserved and never logged (a crash, a power cut) are handed to the
// station at the start, to be logged with the outcome unknown, and are never given again.
#ifndef KORVANE_CLI_SERIALS_UNITSERIALSOURCE_H
#define KORVANE_CLI_SERIALS_UNITSERIALSOURCE_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/serials/UnitSerialState.h"

namespace cli {

enum class SerialTake {
    kTaken,
    kUsedUp,  // none left to give
    kFailed,  // the state could not be saved: nothing was taken
};

// The record to keep with a reserved number: one line of JSON, the record of its board should
// the outcome never be known.
using RecordFor = std::function<std::string(uint64_t number)>;

class UnitSerialSource {
public:
    virtual ~UnitSerialSource() = default;

    // Takes the next number for a board and keeps it as reserved, with its record.
    virtual SerialTake ReserveNext(const RecordFor& record, uint64_t* number,
                                   std::string* error) = 0;
    // The number's record is logged: it is no longer under way.
    virtual bool MarkLogged(uint64_t number, std::string* error) = 0;
    // The number never went out: the next board gets it.
    virtual bool GiveBack(uint64_t number, std::string* error) = 0;
    // How many numbers are left to give; the next one, if any.
    virtual uint64_t Remaining() const = 0;
    virtual std::optional<uint64_t> Next() const = 0;
    // The numbers reserved by an earlier run and never logged, as the source was opened.
    virtual std::vector<ReservedSerial> Unlogged() const = 0;
    // The station ended in good order (not killed): what is left may go back where it came
    // from. What the operator should hear of it; empty for nothing.
    virtual std::string EndInOrder() { return ""; }
};

}  // namespace cli

#endif
