// SPDX-License-Identifier: MIT
// The station as its screen shows it: a line of totals and one row per port.
#ifndef KORVANE_CLI_STATION_STATIONVIEW_H
#define KORVANE_CLI_STATION_STATIONVIEW_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/run/FlashRun.h"
#include "cli/station/StationPort.h"

namespace cli {

// How the last board of a port came out.
struct LastBoard {
    int board = 0;
    bool confirmed = false;  // what the chip said; counted as confirmed only when logged too
    std::string reason;
    double seconds = 0;
    bool logged = true;  // its record reached the log (and standard output, with --json)
    std::optional<uint64_t> unitSerial;
};

struct StationRow {
    std::string port;
    PortState state = PortState::kSyncing;
    Phase phase = Phase::kIdle;          // of the run under way
    int board = 0;                       // the board under way: the number it will get
    int blocksConfirmed = 0;             // of the board under way
    std::optional<uint64_t> unitSerial;  // of the board under way, once it has one
    int confirmed = 0;
    int failed = 0;
    int notLogged = 0;  // boards whose record was lost, whatever the chip said
    std::optional<LastBoard> last;
    std::string awayReason;  // why the port is not there, while it is not
};

struct StationView {
    std::string image;   // the file as given
    std::string digest;  // SHA-256 of the bytes sent
    int confirmed = 0;   // every port together
    int failed = 0;
    int notLogged = 0;
    std::optional<int> wanted;            // --boards
    std::optional<long> databaseWaiting;  // with --db: records not yet in the database
    double boardsPerHour = 0;
    bool unitSerials = false;  // written into every board
    std::optional<uint64_t> nextSerial;
    uint64_t serialsLeft = 0;
    std::vector<StationRow> rows;
};

}  // namespace cli

#endif
