// SPDX-License-Identifier: MIT
// A report as a person reads it on a terminal: totals and yield, each fixture, the failure
// reasons, boards per hour, the unit serials (a serial that went out twice said loudly), the
// firmware and the lines that were no records.
#ifndef KORVANE_CLI_REPORT_REPORTTEXT_H
#define KORVANE_CLI_REPORT_REPORTTEXT_H

#include <string>

#include "cli/report/ReportFigures.h"

namespace cli {

std::string ReportText(const ReportFigures& figures);

// "91.7 %", or "-" when there were no boards.
std::string YieldText(const OutcomeCounts& counts);

// "line-2 /dev/ttyUSB1", or the port alone for an older log's board.
std::string FixtureName(const std::string& station, const std::string& port);

// "line-1 /dev/ttyUSB0 board 3 at 2025-03-04T09:15:02.318Z (confirmed)".
std::string SerialUseText(const SerialUse& use);

}  // namespace cli

#endif
