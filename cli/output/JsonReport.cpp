// SPDX-License-Identifier: MIT
#include "cli/output/JsonReport.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace cli {

namespace {

// Names and reasons may hold any bytes; invalid UTF-8 is replaced rather than thrown on.
std::string Dump(const nlohmann::ordered_json& line) {
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::ordered_json TextOrNull(const std::string& text) {
    return text.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(text);
}

double Milliseconds(double seconds) {
    return std::round(seconds * 1000) / 1000;
}

}  // namespace

std::string JsonLine(const PortReport& report) {
    nlohmann::ordered_json line;
    line["port"] = report.port;
    line["device"] = report.device;
    line["outcome"] = OutcomeId(OutcomeOf(report));
    line["blocks_confirmed"] = report.status.blocksConfirmed;
    line["seconds"] = Milliseconds(report.status.seconds);
    line["reason"] = TextOrNull(report.status.reason);
    line["low_latency"] = report.lowLatency ? nlohmann::ordered_json(*report.lowLatency)
                                            : nlohmann::ordered_json(nullptr);
    return Dump(line);
}

std::string JsonLine(const BoardRecord& record) {
    nlohmann::ordered_json line;
    line["time"] = IsoTimeUtc(record.time);
    line["port"] = record.port;
    line["device"] = record.device;
    line["adapter"] = TextOrNull(record.adapter);
    line["board"] = record.board;
    line["outcome"] = record.confirmed ? "confirmed" : "failed";
    line["blocks_confirmed"] = record.blocksConfirmed;
    line["seconds"] = Milliseconds(record.seconds);
    line["reason"] = TextOrNull(record.reason);
    line["image"] = record.image;
    line["image_sha256"] = record.imageSha256;
    return Dump(line);
}

std::string JsonLine(const ImageError& error) {
    nlohmann::ordered_json line;
    line["image"] = error.file;
    line["outcome"] = "image-refused";
    line["line"] = error.line > 0 ? nlohmann::ordered_json(error.line) : nullptr;
    line["reason"] = error.reason;
    return Dump(line);
}

std::string JsonReport(const std::vector<PortReport>& reports) {
    std::string text;
    for (const PortReport& report : reports)
        text += JsonLine(report) + "\n";
    return text;
}

}  // namespace cli
