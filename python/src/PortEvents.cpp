// SPDX-License-Identifier: MIT
#include "PortEvents.h"

#include "cli/station/StationText.h"

namespace korvane_python {
namespace {

const char* StageOf(cli::Phase phase) {
    switch (phase) {
        case cli::Phase::kResetting:
            return "resetting";
        case cli::Phase::kWaiting:
            return "waiting";
        case cli::Phase::kHandshake:
            return "handshake";
        case cli::Phase::kTransfer:
        case cli::Phase::kClosing:
            return "transfer";
        case cli::Phase::kIdle:
            return "opening";
        default:
            return "outcome";
    }
}

PortEvent EventOf(const cli::PortReport& report) {
    PortEvent event;
    event.port = report.port;
    const cli::Outcome outcome = cli::OutcomeOf(report);
    event.state = outcome == cli::Outcome::kRunning ? StageOf(report.status.phase) : "outcome";
    if (outcome != cli::Outcome::kRunning)
        event.outcome = cli::OutcomeId(outcome);
    event.blocksConfirmed = report.status.blocksConfirmed;
    event.text = cli::DescribeState(report);
    return event;
}

const char* StateOf(const cli::StationRow& row) {
    switch (row.state) {
        case cli::PortState::kFlashing:
            return row.phase == cli::Phase::kWaiting ? "waiting" : StageOf(row.phase);
        case cli::PortState::kSwapping:
            return "swapping";
        case cli::PortState::kUnplugged:
            return "unplugged";
        case cli::PortState::kDone:
            return "done";
        case cli::PortState::kSyncing:
            break;
    }
    return "waiting";
}

PortEvent EventOf(const cli::StationRow& row) {
    PortEvent event;
    event.port = row.port;
    event.board = row.board;
    event.state = StateOf(row);
    event.blocksConfirmed = row.state == cli::PortState::kFlashing ? row.blocksConfirmed : 0;
    const cli::RowLook look = cli::LookOf(row);
    event.text = look.detail.empty() ? look.word : look.word + ": " + look.detail;
    return event;
}

bool Same(const PortEvent& a, const PortEvent& b) {
    return a.board == b.board && a.state == b.state && a.blocksConfirmed == b.blocksConfirmed &&
           a.outcome == b.outcome;
}

}  // namespace

void FlashEvents::Update(const std::vector<cli::PortReport>& reports) {
    last_.resize(reports.size());
    for (size_t i = 0; i < reports.size(); ++i) {
        const cli::PortReport& report = reports[i];
        const std::optional<cli::PortReport>& last = last_[i];
        if (last && cli::SameStage(*last, report) &&
            last->status.blocksConfirmed == report.status.blocksConfirmed)
            continue;
        last_[i] = report;
        sink_(EventOf(report));
    }
}

void StationEvents::Update(const cli::StationView& view) {
    last_.resize(view.rows.size());
    for (size_t i = 0; i < view.rows.size(); ++i) {
        PortEvent event = EventOf(view.rows[i]);
        if (last_[i] && Same(*last_[i], event))
            continue;
        last_[i] = event;
        sink_(std::move(event));
    }
}

}  // namespace korvane_python
