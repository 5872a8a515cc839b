// SPDX-License-Identifier: MIT
// --html FILE: a report's figures as one self-contained page: its styles and its charts (SVG)
// inline, no script, nothing fetched from anywhere, so that it opens offline in any browser and
// prints on paper. Totals, each fixture, the failure reasons, boards per hour, board times, the
// unit serials, the firmware, the failed boards and the lines that were no records.
#ifndef KORVANE_CLI_REPORT_REPORTPAGE_H
#define KORVANE_CLI_REPORT_REPORTPAGE_H

#include <string>

#include "cli/report/ReportFigures.h"

namespace cli {

// The whole page, <!DOCTYPE html> to </html>. `head` goes into its <head> as it is (a page
// served live adds what refreshes it there); a report's page leaves it empty.
std::string ReportPage(const ReportFigures& figures, const std::string& head = "");

}  // namespace cli

#endif
