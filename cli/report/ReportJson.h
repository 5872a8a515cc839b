// SPDX-License-Identifier: MIT
// --json: a report's figures as one JSON object (docs/cli.md names every field), and each board
// as --csv writes it.
#ifndef KORVANE_CLI_REPORT_REPORTJSON_H
#define KORVANE_CLI_REPORT_REPORTJSON_H

#include <string>

#include "cli/report/ReportFigures.h"

namespace cli {

// Pretty-printed, with a newline at the end.
std::string ReportJson(const ReportFigures& figures);

}  // namespace cli

#endif
