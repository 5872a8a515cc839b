// SPDX-License-Identifier: MIT
// A line of a station's log as a row of korvane_records. Every field of the record has its
// column (`order` is work_order, a word SQL keeps for itself), the line itself is kept whole
// (`line`), and a field the line lacks (a log older than the field) is NULL.
//
// The key is the line's record_id. A line written before records had one gets a key derived
// from its own bytes: the first 16 bytes of the SHA-256 of the line (without its newline) as a
// UUID of version 8, so that the same line sent twice, from any copy of the log, is stored once.
#ifndef KORVANE_CLI_DATABASE_RECORDROW_H
#define KORVANE_CLI_DATABASE_RECORDROW_H

#include <string>

#include "cli/database/Connection.h"

namespace cli {

// The columns in the order RecordValues gives them.
const char* const* RecordColumns(size_t* count);

// The values of the line's row; false with `error` ("not JSON", "its board is not a
// number") when the line is no record: a line cut short by a power cut, say.
bool RecordValues(const std::string& line, SqlRow* values, std::string* error);

// "8c1f...-...": the key of a line without a record_id.
std::string DerivedRecordId(const std::string& line);

}  // namespace cli

#endif
