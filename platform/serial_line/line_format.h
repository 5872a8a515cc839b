// SPDX-License-Identifier: MIT
// The format of a serial line: rate, data bits, parity, stop bits and flow control.
#ifndef KORVANE_PLATFORM_SERIAL_LINE_LINE_FORMAT_H
#define KORVANE_PLATFORM_SERIAL_LINE_LINE_FORMAT_H

#include <cstdint>

namespace serial_line {

enum class Parity { kNone, kOdd, kEven, kMark, kSpace };
enum class StopBits { kOne, kOneAndHalf, kTwo };

// The rate has no default: every user of a line names the rate it runs at.
struct LineFormat {
    std::uint32_t baudRate = 0;
    int dataBits = 8;  // 5 to 8
    Parity parity = Parity::kNone;
    StopBits stopBits = StopBits::kOne;
    bool checkParity = false;    // drop received bytes whose parity is wrong
    bool rtsCts = false;         // hardware flow control, both directions
    bool xonXoffOutput = false;  // software flow control of what we send
    bool xonXoffInput = false;   // software flow control of what we receive
};

// A format a line can have: a rate above 0, 5 to 8 data bits, 1.5 stop bits only with 5 data
// bits and 2 only with more.
bool IsValidFormat(const LineFormat& format);

}  // namespace serial_line

#endif
