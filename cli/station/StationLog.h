// SPDX-License-Identifier: MIT
// The station's log: one line per board appended to a file and on the disk (fsync) before the
// station goes on, so that a power cut loses at most the board in progress.
//
// Only a regular file is a log, new or existing, and never the image itself: a FIFO, a terminal
// (the port, say), /dev/null or a file of the kernel's would swallow the records or fail only
// later, and a log that is the image would append records to the firmware. Each is refused
// before the log is opened, as far as the path tells it, and again on the open file.
//
// A log that exists is appended to and never rewritten. A line cut short (a power cut, a full
// disk) stays as it is, since other stations may append to the same file; the next one starts
// on a line of its own. A reader of the log takes it line by line, each line one JSON object,
// and skips a line that does not parse, saying so. A log that cannot be written, or whose path
// no longer names the file being written (removed or replaced), is an error the caller must
// stop for: boards flashed without a record are worse than none.
#ifndef KORVANE_CLI_STATION_STATIONLOG_H
#define KORVANE_CLI_STATION_STATIONLOG_H

#include <memory>
#include <optional>
#include <string>

#include "cli/station/LogFile.h"

namespace cli {

class StationLog {
public:
    // Opens `path` for appending, creating it when missing; `image` is the image file's
    // identity, when known. Null with `error` in words.
    static std::unique_ptr<StationLog> Open(const std::string& path,
                                            const std::optional<FileIdentity>& image,
                                            std::string* error);
    ~StationLog();
    StationLog(const StationLog&) = delete;
    StationLog& operator=(const StationLog&) = delete;

    // Writes `line` and a newline, and returns once both are on the disk in the file the path
    // still names; false with `error`.
    bool Append(const std::string& line, std::string* error);

    // Whether the log holds `text` anywhere (a record's id, after a crash); false as well when
    // the log cannot be read (opened for writing alone).
    bool Holds(const std::string& text) const;

private:
    StationLog(int fd, std::string path, FileIdentity identity)
        : fd_(fd), path_(std::move(path)), identity_(identity) {}

    bool StillNamed() const;

    int fd_;
    std::string path_;
    FileIdentity identity_;  // of the file opened
};

}  // namespace cli

#endif
