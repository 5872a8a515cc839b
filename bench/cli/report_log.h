// SPDX-License-Identifier: MIT
// A station's log of many boards for korvane-report-bench: a day on a line of 16 fixtures at
// two stations, in the records the station writes, one board in 20 failing for one of a few
// reasons and one in 500 with its outcome unknown, each board with a unit serial of its own.
#ifndef KORVANE_BENCH_CLI_REPORT_LOG_H
#define KORVANE_BENCH_CLI_REPORT_LOG_H

#include <string>

namespace bench {

// Writes `boards` records into `path`; false when it cannot.
bool WriteReportLog(const std::string& path, long boards);

}  // namespace bench

#endif
