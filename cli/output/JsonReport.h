// SPDX-License-Identifier: MIT
// --json: one JSON object per port, one a line, on standard output once every run has ended:
//   {"port":"/dev/ttyUSB0","device":"/dev/ttyUSB0","outcome":"confirmed",
//    "blocks_confirmed":40,"seconds":2.71,"reason":null,"low_latency":true,"image":"fw.hex",
//    "image_sha256":"...","record_id":"...","order":null,"operator":null,"station":"bench-2",
//    "korvane_version":"1.0.0.1","unit_serial":null,"firmware_sha256":"..."}
#ifndef KORVANE_CLI_OUTPUT_JSONREPORT_H
#define KORVANE_CLI_OUTPUT_JSONREPORT_H

#include <string>
#include <vector>

#include "cli/image/FirmwareImage.h"
#include "cli/output/BoardRecord.h"
#include "cli/run/PortReport.h"

namespace cli {

// A port's report with its record's facts; `facts` holds one for each report.
std::string JsonLine(const PortReport& report, const RecordFacts& facts);
std::string JsonReport(const std::vector<PortReport>& reports,
                       const std::vector<RecordFacts>& facts);
// A station's board, as one line without its newline (BoardRecord.h).
std::string JsonLine(const BoardRecord& record);
// The record_id of a record's line; empty when it has none.
std::string RecordIdOf(const std::string& line);
// An image refused before any port was touched, as one line without its newline:
//   {"image":"fw.hex","outcome":"image-refused","line":12,"reason":"checksum is ..."}
// `line` is null when the file as a whole is concerned.
std::string JsonLine(const ImageError& error);

}  // namespace cli

#endif
