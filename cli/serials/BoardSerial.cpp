// SPDX-License-Identifier: MIT
#include "cli/serials/BoardSerial.h"

namespace cli {

bool BoardSerial::Stamp(std::vector<uint8_t>* chip, std::string* why) {
    uint64_t number = 0;
    std::string error;
    taken_ = source_.ReserveNext(record_, &number, &error);
    if (taken_ == SerialTake::kUsedUp) {
        *why = "the unit serials are used up";
        return false;
    }
    if (taken_ == SerialTake::kFailed) {
        *why = "it could not be reserved: " + error;
        return false;
    }
    number_ = number;
    plan_.format.Encode(number, chip->data() + plan_.address);
    return true;
}

}  // namespace cli
