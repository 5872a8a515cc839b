// SPDX-License-Identifier: MIT
// Station logs as a report's source: each file line by line, one JSON object a line. A line
// that is no board's record (cut short by a power cut, not JSON, another kind of object) is
// skipped and named; a file that holds no record at all but other lines is not a log and is
// refused, as is one that cannot be read.
#ifndef KORVANE_CLI_REPORT_LOGSOURCE_H
#define KORVANE_CLI_REPORT_LOGSOURCE_H

#include <string>
#include <vector>

#include "cli/report/RecordSource.h"

namespace cli {

class LogSource : public RecordSource {
public:
    explicit LogSource(std::vector<std::string> paths) : paths_(std::move(paths)) {}
    bool Read(const std::function<void(LoggedBoard&&)>& take, std::vector<SkippedLine>* skipped,
              std::string* error) override;

private:
    std::vector<std::string> paths_;
};

// One line of a log: true with `board` filled, or false with why it is no board's record.
bool ParseLogLine(const std::string& line, LoggedBoard* board, std::string* why);

}  // namespace cli

#endif
