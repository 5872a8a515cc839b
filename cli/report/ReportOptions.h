// SPDX-License-Identifier: MIT
// What `korvane-cli report` was asked to do.
#ifndef KORVANE_CLI_REPORT_REPORTOPTIONS_H
#define KORVANE_CLI_REPORT_REPORTOPTIONS_H

#include <string>
#include <vector>

#include "cli/report/ReportFilter.h"

namespace cli {

struct ReportOptions {
    std::vector<std::string> logs;  // station logs, read in this order
    std::string db;                 // or the factory's database: its connection string
    ReportFilter filter;
    bool json = false;  // the figures as one JSON object on standard output
    std::string csv;    // one row per board into this file; empty for none
    std::string html;   // the page into this file; empty for none
};

}  // namespace cli

#endif
