// SPDX-License-Identifier: MIT
// The lines of a station's log, read from a byte offset on, for sending them on.
#ifndef KORVANE_CLI_DATABASE_LOGLINES_H
#define KORVANE_CLI_DATABASE_LOGLINES_H

#include <cstdint>
#include <string>
#include <vector>

namespace cli {

struct LogLine {
    std::string text;  // without its newline
    uint64_t start = 0;
    uint64_t end = 0;  // the offset after its newline
};

// Up to `most` lines from `from` on. A last line without its newline is one still being
// written, and is left for later unless `takeUnended` (a log whose station has ended). False
// with `error` when the file cannot be read.
bool ReadLogLines(const std::string& path, uint64_t from, size_t most, bool takeUnended,
                  std::vector<LogLine>* lines, std::string* error);

// Whether `offset` begins a line of the file: 0, or just after a newline, within the file.
bool BeginsLine(const std::string& path, uint64_t offset);

}  // namespace cli

#endif
