// SPDX-License-Identifier: MIT
#include "cli/report/ReportCsv.h"

#include <cstdio>
#include <vector>

#include "cli/output/BoardRecord.h"

namespace cli {
namespace {

std::string Quoted(const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos)
        return field;
    std::string text = "\"";
    for (char c : field) {
        if (c == '"')
            text += '"';
        text += c;
    }
    return text + "\"";
}

template <typename T>
std::string NumberOrEmpty(const std::optional<T>& value) {
    return value ? std::to_string(*value) : "";
}

std::string SecondsOrEmpty(const std::optional<double>& seconds) {
    if (!seconds)
        return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", *seconds);
    return text;
}

std::string Row(const std::vector<std::string>& fields) {
    std::string row;
    for (size_t i = 0; i < fields.size(); ++i)
        row += (i ? "," : "") + Quoted(fields[i]);
    return row + "\r\n";
}

}  // namespace

std::string CsvHeading() {
    return Row({"time", "station", "port", "device", "adapter", "board", "outcome",
                "blocks_confirmed", "seconds", "reason", "unit_serial", "order", "operator",
                "image", "image_sha256", "firmware_sha256", "korvane_version", "record_id"});
}

std::string CsvRow(const LoggedBoard& board) {
    return Row({board.time ? IsoTimeUtc(*board.time) : "", board.station, board.port, board.device,
                board.adapter, NumberOrEmpty(board.board), OutcomeWord(board.outcome),
                NumberOrEmpty(board.blocksConfirmed), SecondsOrEmpty(board.seconds), board.reason,
                NumberOrEmpty(board.unitSerial), board.order, board.operatorName, board.image,
                board.imageSha256, board.firmwareSha256, board.korvaneVersion, board.recordId});
}

}  // namespace cli
