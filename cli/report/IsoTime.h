// SPDX-License-Identifier: MIT
// ISO 8601 times as the log writes them and as a user types them for --since and --until:
// "2025-03-04", "2025-03-04T09:15", "2025-03-04T09:15:02.318Z", "2025-03-04 09:15+01:00".
// Without an offset a time is UTC.
#ifndef KORVANE_CLI_REPORT_ISOTIME_H
#define KORVANE_CLI_REPORT_ISOTIME_H

#include <optional>
#include <string>

#include "cli/report/LoggedBoard.h"

namespace cli {

std::optional<WallTime> ParseIsoTime(const std::string& text);

// "2025-03-04T09:00Z": the start of an hour, as the hourly figures name it.
std::string IsoHourUtc(WallTime hour);

}  // namespace cli

#endif
