// SPDX-License-Identifier: MIT
#include "cli/serials/UnitSerialOptions.h"

#include "cli/serials/LocalSerialSource.h"

namespace cli {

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
