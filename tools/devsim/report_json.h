// SPDX-License-Identifier: MIT
#ifndef KORVANE_TOOLS_DEVSIM_REPORT_JSON_H
#define KORVANE_TOOLS_DEVSIM_REPORT_JSON_H

// The report as JSON: bytes as lower-case hex strings, times in milliseconds.

#include <string>

#include "tools/devsim/report.h"

namespace devsim {

std::string ReportToJson(const Report& report);

}  // namespace devsim

#endif  // KORVANE_TOOLS_DEVSIM_REPORT_JSON_H
