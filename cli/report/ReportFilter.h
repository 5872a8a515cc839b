// SPDX-License-Identifier: MIT
// Which boards a report is of: --order, --station-name, --since (inclusive) and --until
// (exclusive). A board that lacks what a filter asks about (an older log's board has no order)
// is left out by that filter.
#ifndef KORVANE_CLI_REPORT_REPORTFILTER_H
#define KORVANE_CLI_REPORT_REPORTFILTER_H

#include <optional>
#include <string>
#include <vector>

#include "cli/report/LoggedBoard.h"

namespace cli {

struct ReportFilter {
    std::optional<std::string> order;
    std::optional<std::string> station;
    std::optional<WallTime> since;
    std::optional<WallTime> until;

    bool Takes(const LoggedBoard& board) const;
    // The filters in words, for the report's heading.
    std::vector<std::string> Words() const;
};

}  // namespace cli

#endif
