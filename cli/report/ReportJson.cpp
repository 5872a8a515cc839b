// SPDX-License-Identifier: MIT
#include "cli/report/ReportJson.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "cli/output/BoardRecord.h"
#include "cli/report/IsoTime.h"

namespace cli {
namespace {

using Json = nlohmann::ordered_json;

// An empty text means that the log did not record the value, so it is written as null and the key
// stays in the object. A reader thus finds the same keys in every row.
Json TextOrNull(const std::string& text) {
    return text.empty() ? Json(nullptr) : Json(text);
}

template <typename T>
Json OrNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

Json TimeOrNull(const std::optional<WallTime>& time) {
    return time ? Json(IsoTimeUtc(*time)) : Json(nullptr);
}

// Yields and times to the digits that mean something.
Json Rounded(const std::optional<double>& value, double scale) {
    // Scaling, rounding and scaling back keeps as many decimals as the scale has zeros: with 1e6 a
    // yield of 0.98765432 becomes 987654 and then 0.987654; with 1e3 a time of 12.3456 becomes
    // 12.346.
    return value ? Json(std::round(*value * scale) / scale) : Json(nullptr);
}

// Adds the counts to an object of the caller's instead of returning one, so that they stand beside
// its other keys. ordered_json keeps the order of insertion, so the place of the call decides
// where they appear. The yield is null when there are no boards.
void PutCounts(const OutcomeCounts& counts, Json* object) {
    (*object)["boards"] = counts.Boards();
    (*object)["confirmed"] = counts.confirmed;
    (*object)["failed"] = counts.failed;
    (*object)["unknown"] = counts.unknown;
    (*object)["yield"] = Rounded(counts.Yield(), 1e6);
}

Json Fixtures(const ReportFigures& figures) {
    // Starting from an explicit array makes an empty list come out as [] and not as null, which is
    // what an untouched Json would print.
    Json fixtures = Json::array();
    for (const FixtureFigures& fixture : figures.fixtures) {
        Json row;
        row["station"] = TextOrNull(fixture.station);
        row["port"] = fixture.port;
        PutCounts(fixture.counts, &row);
        row["median_seconds"] = Rounded(fixture.medianSeconds, 1e3);
        row["stands_out"] = fixture.standsOut;
        fixtures.push_back(std::move(row));
    }
    return fixtures;
}

Json Hours(const ReportFigures& figures) {
    Json hours = Json::array();
    for (const HourFigures& hour : figures.hours) {
        Json row;
        row["hour"] = IsoHourUtc(hour.start);
        PutCounts(hour.counts, &row);
        // PutCounts always adds a yield; an hour's row carries the bare counts only.
        row.erase("yield");
        hours.push_back(std::move(row));
    }
    return hours;
}

// The key "boards" has two meanings here: at the top it is the number of boards with a serial, and
// inside a duplicate it is the list of the boards that shared that serial.
Json Serials(const SerialFigures& serials) {
    Json object;
    object["boards"] = serials.boards;
    object["distinct"] = serials.distinct;
    object["lowest"] = OrNull(serials.lowest);
    object["highest"] = OrNull(serials.highest);
    Json duplicates = Json::array();
    for (const DuplicateSerial& duplicate : serials.duplicates) {
        Json uses = Json::array();
        // A braced list whose elements are all pairs starting with a string becomes a JSON object,
        // so each use is one object in the array.
        for (const SerialUse& use : duplicate.uses)
            uses.push_back({{"station", TextOrNull(use.station)},
                            {"port", use.port},
                            {"board", OrNull(use.board)},
                            {"time", TimeOrNull(use.time)},
                            {"outcome", OutcomeWord(use.outcome)}});
        duplicates.push_back({{"unit_serial", duplicate.serial}, {"boards", std::move(uses)}});
    }
    object["duplicates"] = std::move(duplicates);
    return object;
}

// A bin's bounds go out unrounded. A time equal to to_seconds belongs to the next bin, since a bin
// runs up to its upper bound without including it.
Json BoardTimes(const ReportFigures& figures) {
    Json bins = Json::array();
    for (const TimeBin& bin : figures.boardTimes) {
        Json row;
        row["from_seconds"] = bin.fromSeconds;
        row["to_seconds"] = bin.toSeconds;
        PutCounts(bin.counts, &row);
        row.erase("yield");
        bins.push_back(std::move(row));
    }
    return bins;
}

Json FailedBoards(const ReportFigures& figures) {
    Json boards = Json::array();
    for (const FailedBoard& board : figures.failedBoards)
        boards.push_back({{"time", TimeOrNull(board.time)},
                          {"station", TextOrNull(board.station)},
                          {"port", board.port},
                          {"board", OrNull(board.board)},
                          {"unit_serial", OrNull(board.unitSerial)},
                          {"outcome", OutcomeWord(board.outcome)},
                          {"blocks_confirmed", OrNull(board.blocksConfirmed)},
                          {"reason", TextOrNull(board.reason)}});
    return boards;
}

}  // namespace

// The order of the statements is the order of the keys in the output. The totals have no object of
// their own: their counts lie at the top level, between the filters and the first outcome.
std::string ReportJson(const ReportFigures& figures) {
    Json report;
    report["title"] = figures.title;
    report["filters"] = figures.filters;
    PutCounts(figures.totals, &report);
    report["first"] = TimeOrNull(figures.first);
    report["last"] = TimeOrNull(figures.last);
    report["fixtures"] = Fixtures(figures);
    report["stand_out_rule"] = figures.standOutRule;
    Json reasons = Json::array();
    for (const ReasonCount& reason : figures.reasons)
        reasons.push_back({{"reason", reason.reason}, {"boards", reason.boards}});
    report["reasons"] = std::move(reasons);
    report["hours"] = Hours(figures);
    report["boards_without_time"] = figures.boardsWithoutTime;
    report["unit_serials"] = Serials(figures.serials);
    Json firmware = Json::array();
    for (const FirmwareCount& entry : figures.firmware)
        firmware.push_back(
            {{"firmware_sha256", TextOrNull(entry.sha256)}, {"boards", entry.boards}});
    report["firmware"] = std::move(firmware);
    report["board_times"] = BoardTimes(figures);
    report["failed_boards"] = FailedBoards(figures);
    Json skipped = Json::array();
    for (const SkippedLine& line : figures.skipped)
        skipped.push_back({{"file", line.file}, {"line", line.line}, {"why", line.why}});
    report["skipped_lines"] = std::move(skipped);
    // With the replace handler, bytes that are not valid UTF-8, as a damaged log may hold, come
    // out as the replacement character; the default handler would throw and lose the whole report.
    // The false leaves non-ASCII text as UTF-8 instead of escaping it.
    return report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace cli
