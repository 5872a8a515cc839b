// SPDX-License-Identifier: MIT
#include "cli/station/StationPort.h"

namespace cli {
namespace {

// The status lines by which a fixture tells that a board went out or came in.
bool BoardLinesDiffer(const serial_line::ModemStatus& a, const serial_line::ModemStatus& b) {
    return a.dsr != b.dsr || a.cd != b.cd;
}

}  // namespace

bool PortLost(const RunStatus& status) {
    if (!status.failure)
        return false;
    switch (*status.failure) {
        case RunFailure::kHungUp:
        case RunFailure::kReadFailed:
        case RunFailure::kWriteFailed:
        case RunFailure::kResetFailed:
            return true;
        default:
            return false;
    }
}

StationPort::StationPort(std::string portArg, const FirmwareImage& image,
                         const RunTiming& runTiming, const StationTiming& timing, BoardGate& gate,
                         PortOpener opener, StampMaker stamps)
    : image_(image),
      runTiming_(runTiming),
      timing_(timing),
      gate_(gate),
      opener_(std::move(opener)),
      stamps_(std::move(stamps)) {
    session_.report.port = std::move(portArg);
}

void StationPort::Attach(OpenedPort opened, TimePoint now) {
    Let(std::move(opened));
    StartBoard(now);
}

void StationPort::Let(OpenedPort opened) {
    session_.link = std::move(opened.link);
    session_.report.device = opened.device;
    adapter_ = opened.adapter;
    if (!opened.warning.empty())
        news_.push_back(opened.warning);
    lines_ = {};
    if (runTiming_.reset)
        session_.link->ReadModemInputs(&lines_);
}

void StationPort::StartBoard(TimePoint now) {
    session_.run.reset();
    stamp_ = stamps_ ? stamps_() : nullptr;
    session_.run =
        std::make_unique<FlashRun>(image_, runTiming_, *session_.link, &gate_, stamp_.get());
    state_ = PortState::kSyncing;
    linesMoved_.reset();
    readLines_ = runTiming_.reset ? now + timing_.linesPeriod : TimePoint::max();
    session_.run->Start(now);
}

std::optional<BoardEnd> StationPort::AfterTurn(TimePoint now) {
    if (state_ == PortState::kDone)
        return std::nullopt;
    if (state_ == PortState::kUnplugged) {
        LookForPort(now);
        return std::nullopt;
    }
    FlashRun* run = session_.run.get();
    if (run && state_ == PortState::kSyncing && run->Greeted())
        state_ = PortState::kFlashing;
    if (run && run->Finished())
        return Conclude(now);
    if (runTiming_.reset)
        WatchLines(now);
    return std::nullopt;
}

// A run has ended: a board's outcome when a chip had greeted, then on to the next board.
std::optional<BoardEnd> StationPort::Conclude(TimePoint now) {
    const RunStatus status = session_.run->Status(now);
    session_.run.reset();
    std::optional<BoardEnd> end;
    if (status.greeted)
        end = EndOf(status, false);
    if (PortLost(status)) {
        GoAway(status.reason, now);
    } else if (retiring_) {
        Close();
    } else if (runTiming_.reset) {
        state_ = PortState::kSwapping;
        readLines_ = now + timing_.linesPeriod;
    } else {
        StartBoard(now);
    }
    return end;
}

void StationPort::GoAway(const std::string& reason, TimePoint now) {
    Close();
    state_ = PortState::kUnplugged;
    awayReason_ = reason;
    lookAgain_ = now + timing_.reopenPeriod;
    news_.push_back("the port went away: " + reason + "; waiting for it to come back");
}

void StationPort::LookForPort(TimePoint now) {
    if (now < lookAgain_)
        return;
    OpenedPort opened = opener_(session_.report.port);
    if (!opened.link) {
        awayReason_ = opened.error;
        lookAgain_ = now + timing_.reopenPeriod;
        return;
    }
    Let(std::move(opened));
    news_.push_back("the port is back (" + session_.report.device + ")");
    StartBoard(now);
}

// Our own pulse may move the lines (a fixture that loops DTR back to DSR): they are read
// afresh once it is over, and only a change after that counts.
void StationPort::WatchLines(TimePoint now) {
    if (now < readLines_)
        return;
    readLines_ = now + timing_.linesPeriod;
    if (session_.run && session_.run->CurrentPhase() == Phase::kResetting) {
        pulseSeen_ = true;
        return;
    }
    serial_line::ModemStatus read;
    if (!session_.link->ReadModemInputs(&read).ok())
        return;
    if (pulseSeen_) {
        pulseSeen_ = false;
        lines_ = read;
        return;
    }
    if (BoardLinesDiffer(read, lines_)) {
        lines_ = read;
        linesMoved_ = now;
        if (state_ == PortState::kSyncing) {
            session_.run.reset();  // a board went or came before it greeted: wait for it
            state_ = PortState::kSwapping;
        }
        return;
    }
    if (state_ == PortState::kSwapping && linesMoved_ && now - *linesMoved_ >= timing_.settleTime)
        StartBoard(now);
}

TimePoint StationPort::NextDeadline() const {
    if (state_ == PortState::kUnplugged)
        return lookAgain_;
    return state_ == PortState::kDone ? TimePoint::max() : readLines_;
}

void StationPort::Retire() {
    retiring_ = true;
    if (state_ == PortState::kFlashing || state_ == PortState::kDone)
        return;
    Close();
}

std::optional<BoardEnd> StationPort::TakeCutOff(TimePoint now) {
    if (!session_.run)
        return std::nullopt;
    session_.run->Interrupt(now);
    const RunStatus status = session_.run->Status(now);
    session_.run.reset();
    if (!status.greeted || status.phase != Phase::kInterrupted)
        return std::nullopt;
    return EndOf(status, true);
}

BoardEnd StationPort::EndOf(const RunStatus& status, bool cutOff) {
    BoardEnd end;
    end.status = status;
    end.cutOff = cutOff;
    end.serial = std::move(stamp_);
    return end;
}

bool StationPort::AwaitsSerial() const {
    const FlashRun* run = session_.run.get();
    return stamp_ && run && run->Greeted() && !run->Finished() && !stamp_->Number();
}

std::optional<uint64_t> StationPort::SerialUnderWay() const {
    if (!stamp_ || !session_.run || session_.run->Finished())
        return std::nullopt;
    return stamp_->Number();
}

void StationPort::Close() {
    session_.run.reset();
    stamp_.reset();
    session_.link.reset();
    state_ = PortState::kDone;
}

std::vector<std::string> StationPort::TakeNews() {
    std::vector<std::string> news;
    news.swap(news_);
    return news;
}

}  // namespace cli
