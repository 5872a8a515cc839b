// SPDX-License-Identifier: MIT
#include "platform/serial_line/line_format.h"

namespace serial_line {

// Rejects a zero rate and data sizes outside 5 to 8 before it looks at the stop bits, whose choice
// depends on the size: 5 data bits go with 1 or 1.5 stop bits, 6 to 8 with 1 or 2.
bool IsValidFormat(const LineFormat& format) {
    if (format.baudRate == 0 || format.dataBits < 5 || format.dataBits > 8)
        return false;
    switch (format.stopBits) {
        case StopBits::kOne:
            break;
        case StopBits::kOneAndHalf:
            return format.dataBits == 5;
        case StopBits::kTwo:
            return format.dataBits != 5;
        default:
            return false;
    }
    switch (format.parity) {
        case Parity::kNone:
        case Parity::kOdd:
        case Parity::kEven:
        case Parity::kMark:
        case Parity::kSpace:
            return true;
    }
    return false;
}

}  // namespace serial_line
