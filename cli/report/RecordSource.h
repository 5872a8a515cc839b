// SPDX-License-Identifier: MIT
// Where a report's boards come from: station logs or the factory's database, behind one face so
// that the figures, the page and the tables never know which.
#ifndef KORVANE_CLI_REPORT_RECORDSOURCE_H
#define KORVANE_CLI_REPORT_RECORDSOURCE_H

#include <functional>
#include <string>
#include <vector>

#include "cli/report/LoggedBoard.h"

namespace cli {

// A line of a log that is no board's record, named so that nobody wonders where a board went.
struct SkippedLine {
    std::string file;
    long line = 0;
    std::string why;  // "cut short: no end of line", "not JSON", ...
};

class RecordSource {
public:
    virtual ~RecordSource() = default;
    // Hands every board to `take`, in the source's order, and every line that is no record to
    // `skipped`. False with `error` when the source as a whole cannot be read or is no log.
    virtual bool Read(const std::function<void(LoggedBoard&&)>& take,
                      std::vector<SkippedLine>* skipped, std::string* error) = 0;
};

}  // namespace cli

#endif
