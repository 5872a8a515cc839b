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

// Here an empty text counts as not given; the overload for an optional keeps an empty string that
// is set as "".
nlohmann::ordered_json TextOrNull(const std::string& text) {
    return text.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(text);
}

nlohmann::ordered_json TextOrNull(const std::optional<std::string>& text) {
    return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

// Rounds to three decimals and stays in seconds: 2.71449 becomes 2714 and then 2.714.
double Milliseconds(double seconds) {
    return std::round(seconds * 1000) / 1000;
}

// Who, what and where: the same fields in every kind of record.
void AddFacts(const RecordFacts& facts, nlohmann::ordered_json* line) {
    (*line)["image"] = facts.image;
    (*line)["image_sha256"] = facts.imageSha256;
    (*line)["record_id"] = facts.recordId;
    (*line)["order"] = TextOrNull(facts.tags.order);
    (*line)["operator"] = TextOrNull(facts.tags.operatorName);
    (*line)["station"] = facts.tags.station;
    (*line)["korvane_version"] = KorvaneVersion();
    (*line)["unit_serial"] = facts.unitSerial ? nlohmann::ordered_json(*facts.unitSerial)
                                              : nlohmann::ordered_json(nullptr);
    (*line)["firmware_sha256"] = facts.firmwareSha256;
}

}  // namespace

// ordered_json writes the keys in the order they are set, so moving an assignment changes the
// order of the fields in the output.
std::string JsonLine(const PortReport& report, const RecordFacts& facts) {
    nlohmann::ordered_json line;
    line["port"] = report.port;
    line["device"] = report.device;
    line["outcome"] = OutcomeId(OutcomeOf(report));
    line["blocks_confirmed"] = report.status.blocksConfirmed;
    line["seconds"] = Milliseconds(report.status.seconds);
    line["reason"] = TextOrNull(report.status.reason);
    line["low_latency"] = report.lowLatency ? nlohmann::ordered_json(*report.lowLatency)
                                            : nlohmann::ordered_json(nullptr);
    AddFacts(facts, &line);
    return Dump(line);
}

std::string JsonLine(const BoardRecord& record) {
    nlohmann::ordered_json line;
    line["time"] = IsoTimeUtc(record.time);
    line["port"] = record.port;
    line["device"] = record.device;
    line["adapter"] = TextOrNull(record.adapter);
    line["board"] = record.board;
    line["outcome"] = RecordOutcomeId(record.outcome);
    // For an unknown outcome both figures turn null, so that a reader cannot take a number left in
    // the record for a measured one.
    const bool known = record.outcome != RecordOutcome::kUnknown;
    line["blocks_confirmed"] =
        known ? nlohmann::ordered_json(record.blocksConfirmed) : nlohmann::ordered_json(nullptr);
    line["seconds"] = known ? nlohmann::ordered_json(Milliseconds(record.seconds))
                            : nlohmann::ordered_json(nullptr);
    line["reason"] = TextOrNull(record.reason);
    AddFacts(record.facts, &line);
    return Dump(line);
}

// Parsing with exceptions off gives a discarded value for broken JSON. That is no object, so a
// damaged line yields an empty id just as a missing record_id does.
std::string RecordIdOf(const std::string& line) {
    const nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
    // The tests must keep this order: operator[] on a const object needs a key that exists, so
    // contains() has to run before it.
    if (!record.is_object() || !record.contains("record_id") || !record["record_id"].is_string())
        return "";
    return record["record_id"];
}

std::string JsonLine(const ImageError& error) {
    nlohmann::ordered_json line;
    line["image"] = error.file;
    line["outcome"] = "image-refused";
    line["line"] = error.line > 0 ? nlohmann::ordered_json(error.line) : nullptr;
    line["reason"] = error.reason;
    return Dump(line);
}

// Pairs the two vectors by index, so `facts` must be in the order of `reports` and at least as
// long. No reports give an empty text.
std::string JsonReport(const std::vector<PortReport>& reports,
                       const std::vector<RecordFacts>& facts) {
    std::string text;
    for (size_t i = 0; i < reports.size(); ++i)
        text += JsonLine(reports[i], facts[i]) + "\n";
    return text;
}

}  // namespace cli
