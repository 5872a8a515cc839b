// SPDX-License-Identifier: MIT
#include "cli/station/StationStatusJson.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "cli/station/StationText.h"

namespace cli {

namespace {

using Json = nlohmann::ordered_json;

const char* ToneName(Tone tone) {
    switch (tone) {
        case Tone::kGood:
            return "good";
        case Tone::kBad:
            return "bad";
        case Tone::kBusy:
            return "busy";
        case Tone::kAway:
            return "away";
        case Tone::kPlain:
            break;
    }
    return "plain";
}

Json LastJson(const std::optional<LastBoard>& last) {
    if (!last)
        return nullptr;
    Json json;
    json["board"] = last->board;
    json["outcome"] = !last->logged ? "not_logged" : last->confirmed ? "confirmed" : "failed";
    json["reason"] = last->reason.empty() ? Json(nullptr) : Json(last->reason);
    json["seconds"] = std::round(last->seconds * 1000) / 1000;
    return json;
}

Json FixtureJson(const StationRow& row) {
    const RowLook look = LookOf(row);
    Json json;
    json["port"] = row.port;
    json["state"] = look.word;
    json["tone"] = ToneName(look.tone);
    json["detail"] = look.detail;
    json["board"] = row.board;
    json["confirmed"] = row.confirmed;
    json["failed"] = row.failed;
    json["not_logged"] = row.notLogged;
    json["last"] = LastJson(row.last);
    return json;
}

}  // namespace

std::string StatusJson(const StationView& view, bool ended) {
    Json json;
    json["running"] = !ended;
    json["image"] = view.image;
    json["image_sha256"] = view.digest;
    json["totals"] = TotalsText(view);
    json["confirmed"] = view.confirmed;
    json["failed"] = view.failed;
    json["not_logged"] = view.notLogged;
    json["boards_wanted"] = view.wanted ? Json(*view.wanted) : Json(nullptr);
    json["boards_per_hour"] = std::lround(view.boardsPerHour);
    json["fixtures"] = Json::array();
    for (const StationRow& row : view.rows)
        json["fixtures"].push_back(FixtureJson(row));
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace cli
