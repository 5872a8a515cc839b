// SPDX-License-Identifier: MIT
// --csv FILE: one row per board, for a spreadsheet: RFC 4180 (commas, CR LF, fields quoted
// where they hold a comma, a quote or a line break), UTF-8, the log's field names as headings.
// A text that a spreadsheet would take for a formula (= + - @ first) gets an apostrophe first.
#ifndef KORVANE_CLI_REPORT_REPORTCSV_H
#define KORVANE_CLI_REPORT_REPORTCSV_H

#include <string>

#include "cli/report/LoggedBoard.h"

namespace cli {

std::string CsvHeading();
std::string CsvRow(const LoggedBoard& board);

}  // namespace cli

#endif
