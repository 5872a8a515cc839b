// SPDX-License-Identifier: MIT
#include "cli/station/Station.h"

#include <algorithm>

#include "cli/output/JsonReport.h"
#include "cli/image/ImageDigest.h"
#include "cli/output/RecordText.h"
#include "cli/station/StationText.h"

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
                                               *this, opener_, StampsOf(entries_.size()));
    entry.port->Attach(std::move(opened), Clock::now());
    entries_.push_back(std::move(entry));
    TellNews(entries_.back());
    dueOf_.push_back(TimePoint::max());
    ReadDeadline(entries_.size() - 1);
}

int Station::Run(StopSource* stops, std::string* error) {
    started_ = Clock::now();
    stops_ = stops;
    std::vector<PortSession*> sessions;
    for (Entry& entry : entries_)
        sessions.push_back(&entry.port->Session());
    const int result = RunLoop(sessions, stops, *this, error);
    if (recordLost_ || serialsBroken_)
        *error = error_;
    return result;
}

bool Station::MayStartBoard() {
    if (AllStarted() || SerialsUsedUp())
        return false;
    ++underWay_;
    return true;
}

// The boards let start that will ask for a number: none may start unless one is left for it.
int Station::AwaitingSerials() const {
    int awaiting = 0;
    for (const Entry& entry : entries_)
        awaiting += entry.port->AwaitsSerial() ? 1 : 0;
    return awaiting;
}

bool Station::SerialsUsedUp() const {
    return setup_.serials &&
           setup_.serials->Remaining() <= static_cast<uint64_t>(AwaitingSerials());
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

// Only a port whose run was served, or whose own deadline has come, has anything to do: its
// board's end and its state change only when its run is called, and the rest waits for time.
bool Station::AfterTurn(TimePoint now, const std::vector<std::size_t>& served,
                        std::vector<std::size_t>* changed) {
    acting_.assign(served.begin(), served.end());
    for (auto it = due_.begin(); it != due_.end() && it->first <= now; ++it)
        acting_.push_back(it->second);
    std::sort(acting_.begin(), acting_.end());
    acting_.erase(std::unique(acting_.begin(), acting_.end()), acting_.end());
    for (std::size_t index : acting_) {
        LookAfter(index, now);
        changed->push_back(index);
        if (recordLost_ || serialsBroken_)
            return false;
    }
    if ((AllStarted() || SerialsUsedUp()) && !retired_)
        RetireAll(changed);
    if (recordLost_ || serialsBroken_ || Enough())
        return false;
    serialsRanOut_ = SerialsUsedUp() && underWay_ == 0;
    return !serialsRanOut_;
}

void Station::LookAfter(std::size_t index, TimePoint now) {
    Entry& entry = entries_[index];
    if (std::optional<BoardEnd> end = entry.port->AfterTurn(now))
        Record(entry, *end, "");
    TellNews(entry);
    ReadDeadline(index);
}

void Station::ReadDeadline(std::size_t index) {
    due_.erase({dueOf_[index], index});
    dueOf_[index] = entries_[index].port->NextDeadline();
    if (dueOf_[index] != TimePoint::max())
        due_.emplace(dueOf_[index], index);
}

// Once, when every board asked for has started: a port's retiring holds from then on.
void Station::RetireAll(std::vector<std::size_t>* changed) {
    retired_ = true;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        entries_[i].port->Retire();
        changed->push_back(i);
        ReadDeadline(i);
    }
}

void Station::Record(Entry& entry, const BoardEnd& end, const std::string& cutOffReason) {
    underWay_ = std::max(0, underWay_ - 1);
    Tally& tally = entry.tally;
    BoardRecord record = RecordOf(entry, end);
    if (end.cutOff)
        record.reason = cutOffReason;
    TakeSerial(end, &record);
    // A board is counted by what the chip said only once its record is kept: a board shown as
    // confirmed that the log does not hold would pass for one that was never flashed.
    const bool logged = Keep(record);
    SettleSerial(record, logged);
    ++tally.boards;
    if (!logged) {
        ++tally.notLogged;
        ++notLogged_;
    } else {
        ++(record.Confirmed() ? tally.confirmed : tally.failed);
        ++(record.Confirmed() ? confirmed_ : failed_);
    }
    tally.last = LastBoard{record.board, record.Confirmed(),     record.reason, record.seconds,
                           logged,       record.facts.unitSerial};
    screen_.Board(record, RowOf(entry, Clock::now()));
}

// A board keeps the unit serial whose block went out, whatever its outcome, and its record the
// id kept with the number; a number that never went out is given back to the next board.
void Station::TakeSerial(const BoardEnd& end, BoardRecord* record) {
    if (!end.serial)
        return;
    if (end.serial->Failed())
        StopForSerials(end.status.reason);
    const std::optional<uint64_t>& number = end.serial->Number();
    if (!number)
        return;
    std::string error;
    if (!end.status.stampSent) {
        if (!setup_.serials->GiveBack(*number, &error))
            StopForSerials(error);
        return;
    }
    record->facts.unitSerial = number;
    record->facts.recordId = end.serial->RecordId();
    record->facts.imageSha256 = SerialDigest(*number);
}

// A number whose record is kept is no longer under way; one whose record was lost stays
// reserved, to be logged as unknown at the next start.
void Station::SettleSerial(const BoardRecord& record, bool logged) {
    std::string error;
    if (logged && record.facts.unitSerial &&
        !setup_.serials->MarkLogged(*record.facts.unitSerial, &error))
        StopForSerials(error);
}

// A state that cannot be saved gives no number safely: the station stops, as for the log.
void Station::StopForSerials(const std::string& error) {
    if (recordLost_ || serialsBroken_)
        return;
    error_ = error + "; the station stops: a unit serial must be on the disk before it goes out";
    serialsBroken_ = true;
}

StampMaker Station::StampsOf(size_t index) {
    if (!setup_.serials)
        return {};
    return [this, index] {
        const std::string id = NewRecordId();
        return std::make_unique<BoardSerial>(
            *setup_.serials, *setup_.serialPlan,
            [this, index, id](uint64_t number) { return UnknownRecord(index, id, number); }, id);
    };
}

// What the log gets for a board whose number went out should the station stop before its
// outcome is known: kept with the number as it is reserved.
std::string Station::UnknownRecord(size_t index, const std::string& recordId,
                                   uint64_t number) const {
    const Entry& entry = entries_[index];
    BoardRecord record = RecordOf(entry, BoardEnd{});
    record.outcome = RecordOutcome::kUnknown;
    record.reason = kUnknownOutcomeReason;
    record.facts.recordId = recordId;
    record.facts.unitSerial = number;
    record.facts.imageSha256 = SerialDigest(number);
    return JsonLine(record);
}

std::string Station::SerialDigest(uint64_t number) const {
    return Sha256Hex(
        ChipBytesWithSerial(image_, setup_.serialPlan->address, setup_.serialPlan->format, number));
}

bool Station::LogUnlogged(std::string* error) {
    if (!setup_.serials)
        return true;
    for (const ReservedSerial& reserved : setup_.serials->Unlogged()) {
        const std::string id = RecordIdOf(reserved.record);
        const bool inLog = log_ && !id.empty() && log_->Holds("\"record_id\":\"" + id + "\"");
        if (!inLog) {
            screen_.Message("unit serial " + std::to_string(reserved.number) +
                                ": its board's outcome was never recorded; logged as unknown",
                            true);
            if (!KeepLine(reserved.record)) {
                *error = error_;
                return false;
            }
        }
        if (!setup_.serials->MarkLogged(reserved.number, error))
            return false;
    }
    return true;
}

// The record goes to the log and to the echo (standard output with --json); either failing stops
// the station, since boards flashed without a record are worse than none. Once a record is lost,
// nothing more is written: the boards still to end are not logged either.
bool Station::Keep(const BoardRecord& record) {
    if (recordLost_)
        return false;
    if (record.facts.recordId.empty()) {
        error_ = "the system gives no random bytes for the record's id";
        recordLost_ = true;
    }
    return KeepLine(JsonLine(record));
}

bool Station::KeepLine(const std::string& line) {
    if (recordLost_)
        return false;
    if (log_ && !log_->Append(line, &error_))
        recordLost_ = true;
    if (!recordLost_ && forwarding_)
        forwarding_->LogGrew();
    if (!recordLost_ && setup_.echo && !setup_.echo(line, &error_))
        recordLost_ = true;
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
    const TimePoint draw = screen_.NextDraw();
    return due_.empty() ? draw : std::min(draw, due_.begin()->first);
}

void Station::Finish(int request) {
    const TimePoint now = Clock::now();
    const std::string why = request > 0 && stops_
                                ? "the station was stopped by " + stops_->Name(request)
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
    row.unitSerial = port.SerialUnderWay();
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
    if (setup_.serials) {
        view.unitSerials = true;
        view.nextSerial = setup_.serials->Next();
        view.serialsLeft = setup_.serials->Remaining();
    }
    const double hours = std::chrono::duration<double>(now - started_).count() / 3600;
    view.boardsPerHour = hours > 0 ? Ended() / hours : 0;
    for (const Entry& entry : entries_)
        view.rows.push_back(RowOf(entry, now));
    return view;
}

}  // namespace cli
