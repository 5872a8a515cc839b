// SPDX-License-Identifier: MIT
#include "cli/serials/UnitSerialOptions.h"

#include <algorithm>

#include "cli/serials/LocalSerialSource.h"

namespace cli {
namespace {

bool ParseSerialNumber(const char* option, const std::string& text, std::optional<uint64_t>* number,
                       std::string* error) {
    if (text.empty())
        return true;
    uint64_t value = 0;
    if (!ParseUnitSerialNumber(text, &value)) {
        *error =
            std::string(option) + " takes a number (decimal, or hex after 0x), not '" + text + "'";
        return false;
    }
    *number = value;
    return true;
}

}  // namespace

// The unit serial options that go together; what the image and the format decide is the
// command's to check once the image is read.
bool ParseUnitSerialOptions(const UnitSerialTexts& arguments, size_t ports,
                            UnitSerialOptions* serials, std::string* error) {
    // From a pool the numbers and their format are the pool's (the format is read at the start).
    const bool pooled = arguments.pooled;
    std::optional<uint64_t> at, from;
    if (!ParseSerialNumber("--unit-serial-at", arguments.at, &at, error) ||
        !ParseSerialNumber("--unit-serial-from", arguments.from, &from, error) ||
        !ParseSerialNumber("--unit-serial-to", arguments.to, &serials->to, error) ||
        !ParseSerialNumber("--unit-serial", arguments.given, &serials->given, error))
        return false;
    const bool any = !arguments.format.empty() || !arguments.state.empty() || from || serials->to ||
                     serials->given || arguments.overwrite || pooled;
    if (!at) {
        if (any)
            *error = "the unit serial options need --unit-serial-at, the address to write it at";
        return !any;
    }
    UnitSerialPlan plan;
    if (pooled && (!arguments.format.empty() || from || serials->to))
        *error =
            "--unit-serial-pool takes the numbers and their format from the pool: "
            "--unit-serial-format, --unit-serial-from and --unit-serial-to are for numbers of "
            "the station's own";
    else if (pooled && arguments.state.empty())
        *error = "--unit-serial-pool needs --unit-serial-state, the file that keeps the lease";
    else if (pooled)
        ;  // the format comes from the pool
    else if (arguments.format.empty())
        *error = "--unit-serial-at needs --unit-serial-format";
    else if (!ParseUnitSerialFormat(arguments.format, &plan.format, error))
        return false;
    else if (serials->given && !arguments.state.empty())
        *error =
            "--unit-serial writes the number given and takes none from "
            "--unit-serial-state: give one of them";
    else if (serials->given && (from || serials->to))
        *error =
            "--unit-serial writes the number given: --unit-serial-from and --unit-serial-to "
            "are for a state file";
    else if (serials->given && ports > 1)
        *error = "--unit-serial writes one number, into one board: give one --port";
    else if (!serials->given && arguments.state.empty())
        *error = "--unit-serial-at needs --unit-serial-state, the file that keeps the numbers";
    else if (from && serials->to && *from > *serials->to)
        *error = "--unit-serial-from " + std::to_string(*from) + " is above --unit-serial-to " +
                 std::to_string(*serials->to);
    if (!error->empty())
        return false;
    plan.address = static_cast<unsigned>(std::min<uint64_t>(*at, IMAGE_MAX_BYTES));
    serials->plan = plan;
    serials->state = arguments.state;
    serials->from = from.value_or(1);
    serials->overwrite = arguments.overwrite;
    return true;
}

std::string UnitSerialRefusal(const FirmwareImage& image, const UnitSerialOptions& options) {
    if (!options.plan)
        return "";
    const UnitSerialFormat& format = options.plan->format;
    const std::string placement =
        UnitSerialPlacementFault(image, options.plan->address, format, options.overwrite);
    if (!placement.empty())
        return placement;
    const uint64_t largest = format.Largest();
    const struct {
        const char* option;
        std::optional<uint64_t> number;
    } numbers[] = {{"--unit-serial-to", options.to},
                   {"--unit-serial-from", options.from},
                   {"--unit-serial", options.given}};
    for (const auto& n : numbers) {
        if (n.number && *n.number > largest)
            return std::string(n.option) + " " + std::to_string(*n.number) + " does not fit in " +
                   format.name + ", whose largest number is " + std::to_string(largest);
    }
    return "";
}

std::unique_ptr<UnitSerialSource> OpenUnitSerials(const UnitSerialOptions& options,
                                                  std::string* error) {
    if (options.given)
        return std::make_unique<GivenSerialSource>(*options.given);
    return LocalSerialSource::Open(options.state, options.from, options.Last(), error);
}

}  // namespace cli
