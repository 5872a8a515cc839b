// SPDX-License-Identifier: MIT
// One board's record, as a station's log keeps it and --json prints it: one JSON object on one
// line,
//   {"time":"2025-03-04T09:15:02.318Z","port":"usb:A12","device":"/dev/ttyUSB0",
//    "adapter":"A12","board":7,"outcome":"confirmed","blocks_confirmed":40,"seconds":3.31,
//    "reason":null,"image":"fw.hex","image_sha256":"9f86d08...",
//    "record_id":"0c9e2f4a-...","order":"1234","operator":"lin","station":"line3-a",
//    "korvane_version":"1.0.0.1","unit_serial":1017,"firmware_sha256":"5d41402..."}
// `flash --json` gives the same who, what and where beside each port's report.
#ifndef KORVANE_CLI_OUTPUT_BOARDRECORD_H
#define KORVANE_CLI_OUTPUT_BOARDRECORD_H

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace cli {

enum class RecordOutcome {
    kConfirmed,  // the chip confirmed all 40 blocks
    kFailed,
    kUnknown,  // its unit serial went out, but the station stopped before the outcome was known
};

// "confirmed", "failed", "unknown".
const char* RecordOutcomeId(RecordOutcome outcome);

// Who flashed and where, from the command line; stored as given.
struct RecordTags {
    std::optional<std::string> order;
    std::optional<std::string> operatorName;
    std::string station;  // never empty: the host's name unless given
};

// What every record says of itself and of the bytes the board was sent.
struct RecordFacts {
    std::string recordId;  // a random UUID (version 4), unique for every record
    RecordTags tags;
    std::optional<uint64_t> unitSerial;  // the unit serial written into the board
    std::string image;                   // the image file as given
    std::string firmwareSha256;          // of the 5120 bytes before a unit serial went in
    std::string imageSha256;             // of the 5120 bytes this board was sent
};

struct BoardRecord {
    std::chrono::system_clock::time_point time;  // when the outcome was known
    std::string port;                            // as the user gave it
    std::string device;                          // the device it led to
    std::string adapter;                         // the USB serial number; empty when none
    int board = 0;                               // 1, 2, 3, ... on this port
    RecordOutcome outcome = RecordOutcome::kFailed;
    int blocksConfirmed = 0;  // null in the record of an unknown outcome
    double seconds = 0;       // from the greeting's run start to the outcome; null when unknown
    std::string reason;       // why it failed; empty when nothing went wrong
    RecordFacts facts;

    bool Confirmed() const { return outcome == RecordOutcome::kConfirmed; }
};

// The reason a record of an unknown outcome gives.
constexpr char kUnknownOutcomeReason[] =
    "the station stopped before this board's outcome was recorded";

// "2025-03-04T09:15:02.318Z": ISO 8601 in UTC, to the millisecond.
std::string IsoTimeUtc(std::chrono::system_clock::time_point time);

// The version every record names.
const char* KorvaneVersion();

}  // namespace cli

#endif
