// SPDX-License-Identifier: MIT
// The usb:VID:PID[:SERIAL] and usb:SERIAL matches of a PORT argument.
#ifndef KORVANE_CLI_PORTS_USBMATCH_H
#define KORVANE_CLI_PORTS_USBMATCH_H

#include <optional>
#include <string>
#include <vector>

#include "platform/serial_ports/serial_ports.h"

namespace cli {

struct UsbMatch {
    std::string vendorId;   // four lower-case hex digits, or empty: any
    std::string productId;  // the same
    std::string serial;     // letter case aside, exact; or empty: any
};

// The match after "usb:" ("0403:6001", "0403:6001:A12345", "A12345"); nothing when the ids are
// no hex numbers of up to four digits or the text is empty. A serial may itself hold colons.
std::optional<UsbMatch> ParseUsbMatch(const std::string& text);

bool Matches(const UsbMatch& match, const serial_ports::PortInfo& port);

// "/dev/ttyUSB0 (0403:6001 FTDI FT232R USB UART, serial A12345)": how a candidate is listed.
std::string DescribeCandidate(const serial_ports::PortInfo& port);

}  // namespace cli

#endif
