// SPDX-License-Identifier: MIT
#include "cli/JsonReport.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace cli {

std::string JsonLine(const PortReport& report) {
    nlohmann::ordered_json line;
    line["port"] = report.port;
    line["device"] = report.device;
    line["outcome"] = OutcomeId(OutcomeOf(report));
    line["blocks_confirmed"] = report.status.blocksConfirmed;
    line["seconds"] = std::round(report.status.seconds * 1000) / 1000;
    if (report.status.reason.empty())
        line["reason"] = nullptr;
    else
        line["reason"] = report.status.reason;
    // Names and reasons may hold any bytes; invalid UTF-8 is replaced rather than thrown on.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string JsonReport(const std::vector<PortReport>& reports) {
    std::string text;
    // The last line gets its newline too, and an empty list gives an empty text.
    for (const PortReport& report : reports)
        text += JsonLine(report) + "\n";
    return text;
}

}  // namespace cli
