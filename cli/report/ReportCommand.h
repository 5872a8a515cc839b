// SPDX-License-Identifier: MIT
// korvane-cli report: the figures of station logs on standard output (text, or --json), and as
// a CSV table and an HTML page when asked. A unit serial that went out twice is an alarm on
// standard error and exit status 9, after everything asked for was written.
#ifndef KORVANE_CLI_REPORT_REPORTCOMMAND_H
#define KORVANE_CLI_REPORT_REPORTCOMMAND_H

#include <cstdio>

#include "cli/report/RecordSource.h"
#include "cli/report/ReportOptions.h"

namespace cli {

// The exit status; the report goes to `out`, messages to `err`.
int RunReportCommand(const ReportOptions& options, FILE* out, FILE* err);

// The same on a source of the caller's; `unreadable` is the exit status when the source cannot
// be read.
int RunReport(const ReportOptions& options, const std::string& title, RecordSource* source,
              int unreadable, FILE* out, FILE* err);

}  // namespace cli

#endif
