// SPDX-License-Identifier: MIT
// What `korvane-cli station` was asked to do.
#ifndef KORVANE_CLI_STATION_STATIONOPTIONS_H
#define KORVANE_CLI_STATION_STATIONOPTIONS_H

#include <optional>
#include <string>
#include <vector>

#include "cli/output/BoardRecord.h"
#include "cli/run/FlashRun.h"
#include "cli/serials/UnitSerialOptions.h"

namespace cli {

struct StationOptions {
    std::string image;
    std::vector<std::string> ports;  // as given, as for flash
    std::string log;                 // the log file; empty for none
    std::optional<int> boards;       // end once this many boards have an outcome
    RunTiming timing;                // the reset pulse
    bool quiet = false;
    bool json = false;
    bool force = false;  // flash on the kernel's console too
    RecordTags tags;     // order, operator and station of every record
    UnitSerialOptions serials;
    std::string db;              // the database's connection string; empty for none (needs the log)
    double dbDrainSeconds = 10;  // at the end, how long the records that wait may take
    bool dbOptional = false;     // the line may start while the database cannot be reached
    std::string unitSerialPool;  // the pool of the database the unit serials come from
    int64_t unitSerialLease = 100;  // numbers a lease takes
    std::string statusPage;         // [HOST:]TCPPORT of the live page; empty for none
};

// "12": the number of boards after which the station ends, 1 to a million. False with `error`
// set for anything else.
bool ParseBoards(const std::string& text, std::optional<int>* boards, std::string* error);

// What the station says when it ends for want of unit serials (`serials` as it ran, the pool's
// format in).
std::string UnitSerialsUsedUpText(const StationOptions& options, const UnitSerialOptions& serials);

}  // namespace cli

#endif
