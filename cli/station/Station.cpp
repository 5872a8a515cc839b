// SPDX-License-Identifier: MIT
#include "cli/station/Station.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/output/JsonReport.h"
#include "cli/output/RecordText.h"
#include "cli/station/StationText.h"
#include "cli/system/SignalWatch.h"

namespace cli {

Station::Station(const FirmwareImage& image, StationSetup setup, StationLog* log,
                 StationForwarding* forwarding, StationScreen& screen, PortOpener opener)
    : image_(image),
      setup_(std::move(setup)),
      log_(log),
      forwarding_(forwarding),
      screen_(screen),
      opener_(std::move(opener)) {}

void Station::AddPort(const std::string& portArg, OpenedPort opened) {
    Entry entry;
    entry.port = std::make_unique<StationPort>(portArg, image_, setup_.runTiming, setup_.timing,
                                               *this, opener_);
    entry.port->Attach(std::move(opened), Clock::now());
    entries_.push_back(std::move(entry));
    TellNews(entries_.back());
}

int Station::Run(SignalWatch* signals, std::string* error) {
    started_ = Clock::now();
    std::vector<PortSession*> sessions;
    for (Entry& entry : entries_)
        sessions.push_back(&entry.port->Session());
    const int result = RunLoop(sessions, signals, *this, error);
    if (recordLost_)
        *error = error_;
    return result;
}

bool Station::MayStartBoard() {
    if (AllStarted())
        return false;
    ++underWay_;
    return true;
}

int Station::Ended() const {
    return confirmed_ + failed_ + notLogged_;
}

bool Station::AllStarted() const {
    return setup_.boards && Ended() + underWay_ >= *setup_.boards;
}

bool Station::Enough() const {
    return setup_.boards && Ended() >= *setup_.boards;
}

bool Station::AfterTurn(TimePoint now) {
    for (Entry& entry : entries_) {
        if (std::optional<BoardEnd> end = entry.port->AfterTurn(now))
            Record(entry, *end, "");
        TellNews(entry);
        if (recordLost_)
            return false;
    }
    if (AllStarted()) {
        for (Entry& entry : entries_)
            entry.port->Retire();
    }
    return !Enough();
}

void Station::Record(Entry& entry, const BoardEnd& end, const std::string& cutOffReason) {
    underWay_ = std::max(0, underWay_ - 1);
    Tally& tally = entry.tally;
    BoardRecord record = RecordOf(entry, end);
    if (end.cutOff)
        record.reason = cutOffReason;
    // A board is counted by what the chip said only once its record is kept: a board shown as
    // confirmed that the log does not hold would pass for one that was never flashed.
    const bool logged = Keep(record);
    ++tally.boards;
    if (!logged) {
        ++tally.notLogged;
        ++notLogged_;
    } else {
        ++(record.Confirmed() ? tally.confirmed : tally.failed);
        ++(record.Confirmed() ? confirmed_ : failed_);
    }
    tally.last = LastBoard{record.board, record.Confirmed(), record.reason, record.seconds, logged};
    screen_.Board(record, RowOf(entry, Clock::now()));
}

// The record goes to the log and, with --json, to standard output; either failing stops the
// station, since boards flashed without a record are worse than none. Once a record is lost,
// nothing more is written: the boards still to end are not logged either.
bool Station::Keep(const BoardRecord& record) {
    if (recordLost_)
        return false;
    if (record.facts.recordId.empty()) {
        error_ = "the system gives no random bytes for the record's id";
        recordLost_ = true;
    }
    const std::string line = JsonLine(record);
    if (!recordLost_ && log_ && !log_->Append(line, &error_))
        recordLost_ = true;
    else if (forwarding_)
        forwarding_->LogGrew();
    if (!recordLost_ && setup_.json &&
        (std::fputs((line + "\n").c_str(), stdout) == EOF || std::fflush(stdout) != 0)) {
        error_ = std::string("cannot write standard output: ") + std::strerror(errno);
        recordLost_ = true;
    }
    if (recordLost_)
        error_ += "; the station stops: boards flashed without a record are worse than none";
    return !recordLost_;
}

BoardRecord Station::RecordOf(const Entry& entry, const BoardEnd& end) const {
    BoardRecord record;
    record.time = std::chrono::system_clock::now();
    record.port = entry.port->PortArg();
    record.device = entry.port->Session().report.device;
    record.adapter = entry.port->Adapter();
    record.board = entry.tally.boards + 1;
    const bool confirmed = end.status.phase == Phase::kConfirmed && !end.cutOff;
    record.outcome = confirmed ? RecordOutcome::kConfirmed : RecordOutcome::kFailed;
    record.blocksConfirmed = end.status.blocksConfirmed;
    record.seconds = end.status.boardSeconds;
    record.reason = end.status.reason;
    record.facts.recordId = NewRecordId();
    record.facts.tags = setup_.tags;
    record.facts.image = setup_.imageName;
    record.facts.firmwareSha256 = setup_.imageSha256;
    record.facts.imageSha256 = setup_.imageSha256;
    return record;
}

void Station::TellNews(Entry& entry) {
    for (const std::string& news : entry.port->TakeNews())
        screen_.Message(entry.port->PortArg() + ": " + news, true);
}

void Station::Show(TimePoint now) {
    if (forwarding_) {
        for (const std::string& news : forwarding_->TakeNews())
            screen_.Message(news, true);
    }
    if (now >= screen_.NextDraw())
        screen_.Draw(View(now), now);
}

TimePoint Station::NextDeadline() const {
    TimePoint next = screen_.NextDraw();
    for (const Entry& entry : entries_)
        next = std::min(next, entry.port->NextDeadline());
    return next;
}

void Station::Finish(int signal) {
    const TimePoint now = Clock::now();
    const std::string why = signal > 0
                                ? "the station was stopped by " + SignalWatch::Describe(signal)
                                : "the station stopped";
    for (Entry& entry : entries_) {
        if (std::optional<BoardEnd> end = entry.port->TakeCutOff(now))
            Record(entry, *end, "cut off: " + why);
        entry.port->Close();
    }
    const StationView view = View(now);
    screen_.Finish(view);
    const double seconds = std::chrono::duration<double>(now - started_).count();
    for (const std::string& line : SummaryLines(view, seconds))
        screen_.Message(line, false);
}

StationRow Station::RowOf(const Entry& entry, TimePoint now) const {
    const StationPort& port = *entry.port;
    StationRow row;
    row.port = port.PortArg();
    row.state = port.State();
    if (const FlashRun* run = port.Session().run.get()) {
        const RunStatus status = run->Status(now);
        row.phase = status.phase;
        row.blocksConfirmed = status.blocksConfirmed;
    }
    row.board = entry.tally.boards + 1;
    row.confirmed = entry.tally.confirmed;
    row.failed = entry.tally.failed;
    row.notLogged = entry.tally.notLogged;
    row.last = entry.tally.last;
    row.awayReason = port.AwayReason();
    return row;
}

StationView Station::View(TimePoint now) const {
    StationView view;
    view.image = setup_.imageName;
    view.digest = setup_.imageSha256;
    view.confirmed = confirmed_;
    view.failed = failed_;
    view.notLogged = notLogged_;
    view.wanted = setup_.boards;
    if (forwarding_)
        view.databaseWaiting = forwarding_->Waiting();
    const double hours = std::chrono::duration<double>(now - started_).count() / 3600;
    view.boardsPerHour = hours > 0 ? Ended() / hours : 0;
    for (const Entry& entry : entries_)
        view.rows.push_back(RowOf(entry, now));
    return view;
}

}  // namespace cli
