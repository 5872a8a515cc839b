// SPDX-License-Identifier: MIT
// The station's log: one line per board appended to a file and on the disk (fsync) before the
// station goes on, so that a power cut loses at most the board in progress.
//
// A log that exists is appended to and never rewritten. A line cut short by a power cut stays
// as it is; the next one starts on a line of its own. A log that cannot be written is an error
// the caller must stop for: boards flashed without a record are worse than none.
#ifndef KORVANE_CLI_STATION_STATIONLOG_H
#define KORVANE_CLI_STATION_STATIONLOG_H

#include <memory>
#include <string>

namespace cli {

class StationLog {
public:
    // Opens `path` for appending, creating it when missing. Null with `error` in words.
    static std::unique_ptr<StationLog> Open(const std::string& path, std::string* error);
    ~StationLog();
    StationLog(const StationLog&) = delete;
    StationLog& operator=(const StationLog&) = delete;

    // Writes `line` and a newline, and returns once both are on the disk; false with `error`.
    bool Append(const std::string& line, std::string* error);

private:
    StationLog(int fd, std::string path, bool syncable)
        : fd_(fd), path_(std::move(path)), syncable_(syncable) {}

    int fd_;
    std::string path_;
    bool syncable_;  // a regular file; a pipe or a terminal has no disk to wait for
};

}  // namespace cli

#endif
