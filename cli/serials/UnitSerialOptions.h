// SPDX-License-Identifier: MIT
// What `flash` and `station` were asked to do with unit serials.
#ifndef KORVANE_CLI_SERIALS_UNITSERIALOPTIONS_H
#define KORVANE_CLI_SERIALS_UNITSERIALOPTIONS_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "cli/serials/BoardSerial.h"

namespace cli {

struct UnitSerialOptions {
    std::optional<UnitSerialPlan> plan;  // --unit-serial-at and --unit-serial-format; none: off
    std::string state;                   // --unit-serial-state
    uint64_t from = 1;                   // the first number of a new state file
    std::optional<uint64_t> to;          // the last one allowed; default the format's largest
    bool overwrite = false;              // write over image bytes that are not blank
    std::optional<uint64_t> given;       // flash --unit-serial N

    uint64_t Last() const { return to ? *to : plan->format.Largest(); }
};

// The unit serial options as given, each text empty when not given: --unit-serial-at, -format,
// -state, -from, -to, --unit-serial (flash), --unit-serial-overwrite, and whether the numbers
// come from a database's pool (--unit-serial-pool).
struct UnitSerialTexts {
    std::string at, format, state, from, to, given;
    bool overwrite = false;
    bool pooled = false;
};

// The options that go together, for `ports` ports; false with `error` (bad usage) when they do
// not. What the image and the format decide is checked once the image is read
// (UnitSerialRefusal).
bool ParseUnitSerialOptions(const UnitSerialTexts& texts, size_t ports, UnitSerialOptions* serials,
                            std::string* error);

// Why the unit serials cannot be written into `image` as asked (exit status 3, before any port
// is touched): the bytes lie outside the chip or are not blank, or the format cannot hold the
// numbers. Empty when they can, or when no unit serial is asked for.
std::string UnitSerialRefusal(const FirmwareImage& image, const UnitSerialOptions& options);

// Where the numbers come from: the state file, locked, or the one number given. Null with
// `error` when the state file cannot be had (another station holds it, it cannot be read or
// made).
std::unique_ptr<UnitSerialSource> OpenUnitSerials(const UnitSerialOptions& options,
                                                  std::string* error);

}  // namespace cli

#endif
