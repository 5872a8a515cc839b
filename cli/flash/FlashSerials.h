// SPDX-License-Identifier: MIT
// Unit serials in `flash`: a stamp for every port's board, the facts of each port's record
// from it, and at the end every number that went out marked logged and every other given back.
// Numbers an earlier run reserved and never logged are reported first, as records of an
// unknown outcome, since flash keeps no log of its own.
#ifndef KORVANE_CLI_FLASH_FLASHSERIALS_H
#define KORVANE_CLI_FLASH_FLASHSERIALS_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/flash/FlashOptions.h"
#include "cli/output/BoardRecord.h"
#include "cli/run/PortReport.h"
#include "cli/serials/BoardSerial.h"

namespace cli {

class FlashSerials {
public:
    FlashSerials(const FlashOptions& options, const FirmwareImage& image,
                 std::unique_ptr<UnitSerialSource> source);

    // What is said of a number an earlier run left unlogged, and its record (outcome unknown).
    using UnloggedTeller =
        std::function<void(const std::string& message, const std::string& record)>;

    // The records of numbers left unlogged by an earlier run, each told; then they are logged.
    // False with `error` when the state cannot be saved.
    bool ReportUnlogged(const UnloggedTeller& tell, std::string* error);
    // The stamp of the board on `port` (its report as it stands before the run).
    BoardStamp* StampFor(const PortReport& port);
    // The unit serial, the record id and the digest of the bytes sent, for port `index`; a
    // number that never went out is given back.
    bool Fill(size_t index, const PortReport& report, RecordFacts* facts, std::string* error);
    // Every number that went out is logged now that its record is out.
    bool MarkLogged(std::string* error);

    bool UsedUp() const;  // a board found no number left
    bool Failed() const;  // a number could not be reserved

private:
    struct Board {
        std::unique_ptr<BoardSerial> stamp;
    };

    const FlashOptions& options_;
    const FirmwareImage& image_;
    std::unique_ptr<UnitSerialSource> source_;
    std::vector<Board> boards_;
    std::vector<uint64_t> sent_;
};

}  // namespace cli

#endif
