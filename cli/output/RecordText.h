// SPDX-License-Identifier: MIT
// What a record is given on the command line (--order, --operator, --station-name) and how
// each record gets its id.
//
// A given text is stored as given, so it must be one a reader of the log can take back as it
// was: valid UTF-8 without control characters (C0, DEL, C1), which would break a line, move a
// terminal's cursor or hide in a report.
#ifndef KORVANE_CLI_OUTPUT_RECORDTEXT_H
#define KORVANE_CLI_OUTPUT_RECORDTEXT_H

#include <cstdint>
#include <string>

#include "cli/output/BoardRecord.h"

namespace cli {

// Why `text` cannot go into a record ("byte 4 is a control character (U+000A)"); empty when it
// can.
std::string RecordTextFault(const std::string& text);

// The tags of every record from the texts of --order, --operator and --station-name (each
// empty when not given; the station's name defaults to the host's). The texts go into every
// record as given, so they must read back the same: false with `error` in the options' words.
bool MakeRecordTags(const std::string& order, const std::string& operatorName,
                    const std::string& stationName, RecordTags* tags, std::string* error);

// A new random UUID, version 4, in lower case (8-4-4-4-12); empty when the system gives no
// random bytes.
std::string NewRecordId();

// 16 bytes as a UUID of `version` (its nibble and the RFC's variant set), in lower case.
std::string UuidText(const uint8_t* bytes, int version);

}  // namespace cli

#endif
