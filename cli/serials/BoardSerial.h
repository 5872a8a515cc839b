// SPDX-License-Identifier: MIT
// One board's unit serial: the stamp its run asks right before the first data block that
// carries the number goes out. Only then is a number taken from the source, reserved on the
// disk with the record to log should the board's outcome never be known, and written into the
// board's bytes; so with several ports the numbers go out in the order the boards reach that
// block, and a board that never reaches it takes none.
#ifndef KORVANE_CLI_SERIALS_BOARDSERIAL_H
#define KORVANE_CLI_SERIALS_BOARDSERIAL_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "cli/run/FlashRun.h"
#include "cli/serials/UnitSerialFormat.h"
#include "cli/serials/UnitSerialSource.h"

namespace cli {

// Where and how every board's unit serial goes.
struct UnitSerialPlan {
    unsigned address = 0;
    UnitSerialFormat format;
};

class BoardSerial : public BoardStamp {
public:
    // `recordId` is the id of the board's record, kept with the number as it is reserved.
    BoardSerial(UnitSerialSource& source, const UnitSerialPlan& plan, RecordFor record,
                std::string recordId)
        : source_(source),
          plan_(plan),
          record_(std::move(record)),
          recordId_(std::move(recordId)) {}

    unsigned FirstByte() const override { return plan_.address; }
    bool Stamp(std::vector<uint8_t>* chip, std::string* why) override;

    // The number the board got, once it got one.
    const std::optional<uint64_t>& Number() const { return number_; }
    const std::string& RecordId() const { return recordId_; }
    // None were left, or the state could not be saved: the station has to know which.
    bool UsedUp() const { return taken_ == SerialTake::kUsedUp; }
    bool Failed() const { return taken_ == SerialTake::kFailed; }

private:
    UnitSerialSource& source_;
    UnitSerialPlan plan_;
    RecordFor record_;
    std::string recordId_;
    std::optional<uint64_t> number_;
    SerialTake taken_ = SerialTake::kTaken;
};

}  // namespace cli

#endif
