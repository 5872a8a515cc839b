// SPDX-License-Identifier: MIT
// `station --db`: the station's records forwarded to the factory's database from its log
// (cli/database/Forwarder.h). Linux only (StationDatabasePosix.cpp): Windows has no libpq in
// Debian's cross tools, so there the option is not offered (StationDatabaseWindows.cpp).
#ifndef KORVANE_CLI_STATION_STATIONDATABASE_H
#define KORVANE_CLI_STATION_STATIONDATABASE_H

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "cli/station/StationOptions.h"

namespace cli {

class StationForwarding {
public:
    virtual ~StationForwarding() = default;
    // A record was added to the log and is on the disk.
    virtual void LogGrew() = 0;
    // Records of the log not yet in the database.
    virtual long Waiting() const = 0;
    // Lines for the operator.
    virtual std::vector<std::string> TakeNews() = 0;
    // Waits for the records that wait, until `deadline`.
    virtual void Drain(std::chrono::steady_clock::time_point deadline) = 0;
    // Ends the forwarding; the records still unsent.
    virtual long Stop() = 0;
};

// Connects to the database of --db and starts forwarding the log of --log. When the database
// cannot be reached, or holds no Korvane schema, the station does not start (null, with
// `status` the database's exit code), unless --db-optional lets it run: then the records wait
// and go once it answers. `messages` get what the operator should read before the line starts.
std::unique_ptr<StationForwarding> StartForwarding(const StationOptions& options,
                                                   std::vector<std::string>* messages, int* status);

}  // namespace cli

#endif
