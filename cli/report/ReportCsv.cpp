// SPDX-License-Identifier: MIT
#include "cli/report/ReportCsv.h"

#include <cstdio>
#include <vector>

#include "cli/output/BoardRecord.h"

namespace cli {
namespace {

// Turns boards into CSV lines. A cell passes through up to two steps: TextCell defuses formulas in
// free text, then Row quotes whatever needs it and joins the fields, so the apostrophe ends up
// inside the quotes. CsvHeading and CsvRow list the same 18 columns in the same order, and a
// column added to one must be added to the other at the same place. A quote inside a field is
// doubled: a"b,c becomes "a""b,c".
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

// A spreadsheet runs a cell that starts with = + - @ (or a tab or CR before one) as a formula,
// so an operator's or a port's text could run one; an apostrophe first keeps it text.
std::string TextCell(const std::string& text) {
    if (!text.empty() && std::string("=+-@\t\r").find(text[0]) != std::string::npos)
        return "'" + text;
    return text;
}

// An unknown number leaves its cell empty, which keeps it apart from a real 0.
template <typename T>
std::string NumberOrEmpty(const std::optional<T>& value) {
    return value ? std::to_string(*value) : "";
}

// Milliseconds are kept: 12.3456 is written as 12.346.
std::string SecondsOrEmpty(const std::optional<double>& seconds) {
    if (!seconds)
        return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", *seconds);
    return text;
}

std::string Row(const std::vector<std::string>& fields) {
    std::string row;
    // The comma depends on the index and not on whether the row is still empty: a board without a
    // time has an empty first field, and its comma must still be written to keep the columns
    // aligned.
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
    return Row({board.time ? IsoTimeUtc(*board.time) : "", TextCell(board.station),
                TextCell(board.port), TextCell(board.device), TextCell(board.adapter),
                NumberOrEmpty(board.board), OutcomeWord(board.outcome),
                NumberOrEmpty(board.blocksConfirmed), SecondsOrEmpty(board.seconds),
                TextCell(board.reason), NumberOrEmpty(board.unitSerial), TextCell(board.order),
                TextCell(board.operatorName), TextCell(board.image), board.imageSha256,
                board.firmwareSha256, board.korvaneVersion, board.recordId});
}

}  // namespace cli
