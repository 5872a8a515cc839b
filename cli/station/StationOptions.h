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
    bool force = false;          // flash on the kernel's console too
    RecordTags tags;             // order, operator and station of every record
    std::string db;              // the database's connection string; empty for none (needs the log)
    double dbDrainSeconds = 10;  // at the end, how long the records that wait may take
    bool dbOptional = false;     // the line may start while the database cannot be reached
    std::string statusPage;      // [HOST:]TCPPORT of the live page; empty for none
    UnitSerialOptions serials;
};

// "12": the number of boards after which the station ends, 1 to a million. False with `error`
// set for anything else.
bool ParseBoards(const std::string& text, std::optional<int>* boards, std::string* error);

}  // namespace cli

#endif
