// SPDX-License-Identifier: MIT
// One board's outcome on a station, as its log keeps it and --json prints it: one JSON object
// on one line,
//   {"time":"2025-03-04T09:15:02.318Z","port":"usb:A12","device":"/dev/ttyUSB0",
//    "adapter":"A12","board":7,"outcome":"confirmed","blocks_confirmed":40,"seconds":3.31,
//    "reason":null,"image":"fw.hex","image_sha256":"9f86d08..."}
#ifndef KORVANE_CLI_OUTPUT_BOARDRECORD_H
#define KORVANE_CLI_OUTPUT_BOARDRECORD_H

#include <chrono>
#include <string>

namespace cli {

struct BoardRecord {
    std::chrono::system_clock::time_point time;  // when the outcome was known
    std::string port;                            // as the user gave it
    std::string device;                          // the device it led to
    std::string adapter;                         // the USB serial number; empty when none
    int board = 0;                               // 1, 2, 3, ... on this port
    bool confirmed = false;                      // the chip confirmed all 40 blocks
    int blocksConfirmed = 0;
    double seconds = 0;  // from the greeting's run start to the outcome
    std::string reason;  // why it failed; empty when nothing went wrong
    std::string image;   // the image file as given
    std::string imageSha256;
};

// "2025-03-04T09:15:02.318Z": ISO 8601 in UTC, to the millisecond.
std::string IsoTimeUtc(std::chrono::system_clock::time_point time);

}  // namespace cli

#endif
