// SPDX-License-Identifier: MIT
#include "cli/run/FlashRun.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace cli {
namespace {

std::string HexByte(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFF);
    return text;
}

// The first multiple of `period` on the clock after `now`: runs that sync on many ports at once
// share their ticks, so that the loop wakes once for all of them rather than once for each.
TimePoint NextTick(TimePoint now, std::chrono::milliseconds period) {
    const auto since = now.time_since_epoch();
    const auto ticks = since / period + 1;
    return TimePoint(std::chrono::duration_cast<Clock::duration>(ticks * period));
}

}  // namespace

bool IsFinal(Phase phase) {
    return phase == Phase::kConfirmed || phase == Phase::kFailed || phase == Phase::kNoGreeting ||
           phase == Phase::kInterrupted;
}

FlashRun::FlashRun(const FirmwareImage& image, const RunTiming& timing, PortLink& link,
                   BoardGate* gate, BoardStamp* stamp)
    : image_(image), timing_(timing), link_(link), gate_(gate), stamp_(stamp) {}

void FlashRun::Start(TimePoint now) {
    started_ = now;
    engine_.Reset();
    if (!timing_.reset) {
        StartSyncing(now);
        return;
    }
    status_.phase = Phase::kResetting;
    resetEnd_ = now + timing_.reset->length;
    SetModemLine(!timing_.reset->inverted, now);
}

void FlashRun::SetModemLine(bool raised, TimePoint now) {
    const serial_line::Status status = link_.SetModemLine(timing_.reset->line, raised);
    if (!status.ok())
        Fail(RunFailure::kResetFailed, serial_line::StatusText(status), now);
}

void FlashRun::StartSyncing(TimePoint now) {
    status_.phase = Phase::kWaiting;
    nextSync_ = now;
    if (timing_.greetingWait)
        greetingDeadline_ = now + *timing_.greetingWait;
    OnTime(now);
}

void FlashRun::OnTime(TimePoint now) {
    if (Finished())
        return;
    if (now >= resetEnd_) {
        resetEnd_ = TimePoint::max();
        SetModemLine(timing_.reset->inverted, now);
        if (!Finished())
            StartSyncing(now);
        return;
    }
    if (now >= greetingDeadline_) {
        status_.reason = RunFailureText(RunFailure::kNoGreeting);
        status_.failure = RunFailure::kNoGreeting;
        EndRun(Phase::kNoGreeting, now);
        return;
    }
    if (now >= silenceDeadline_) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timing_.silenceLimit);
        const std::string time = std::to_string(seconds.count()) + " s";
        if (status_.phase == Phase::kClosing)
            return Fail(RunFailure::kClosingUnsent, "the line took nothing for " + time, now);
        return Fail(RunFailure::kSilent, time + " " + Where(), now);
    }
    if (now >= nextSync_) {
        // A line that has not taken the last sync byte yet gets no second one behind it.
        if (pending_.empty())
            Queue(&SYNC_BYTE, 1, now);
        nextSync_ = NextTick(now, timing_.syncPeriod);
    }
}

TimePoint FlashRun::NextDeadline() const {
    if (Finished())
        return TimePoint::max();
    return std::min({resetEnd_, greetingDeadline_, silenceDeadline_, nextSync_});
}

// One read per call: a port that keeps sending must not keep the others waiting.
bool FlashRun::OnReadable(TimePoint now) {
    if (Finished())
        return false;
    uint8_t chunk[RUN_READ_BYTES];
    size_t got = 0;
    const serial_line::Status status = link_.Read(chunk, sizeof chunk, &got);
    if (status.error == serial_line::Error::kHungUp) {
        OnHangUp(now);
        return false;
    }
    if (!status.ok()) {
        Fail(RunFailure::kReadFailed, serial_line::StatusText(status), now);
        return false;
    }
    if (got == 0)
        return false;
    // Bytes while the chip is held in reset are its noise; after the last echo, nobody's.
    if (status_.phase != Phase::kResetting && status_.phase != Phase::kClosing) {
        gatherer_.Append(chunk, got);
        const int stateBefore = engine_.GetState();
        HandleReply(gatherer_.Offer(engine_), stateBefore, now);
    }
    return true;
}

void FlashRun::HandleReply(const GatheredReply& reply, int stateBefore, TimePoint now) {
    if (reply.kind == GatheredReply::kNeedMore)
        return;
    if (status_.phase == Phase::kWaiting && !MayStart(reply))
        return;
    if (stateBefore == PS_DATA) {
        // An answer to a data frame: the block is confirmed only when the device echoed its sum.
        if (reply.kind == GatheredReply::kRejected)
            return FailEcho(reply.frame, now);
        ++status_.blocksConfirmed;
        if (bytesSent_ == unsigned{IMAGE_MAX_BYTES})
            return CloseRun(now);
    }
    // A greeting once the handshake has used up its repeats: the engine would start a handshake
    // it can no longer finish, answering every frame with a repeat for ever.
    if (engine_.GetState() == PS_INFO && engine_.GetRepeat() < 0)
        return Fail(RunFailure::kRestarted, Where(), now);
    if (reply.result == PR_SEND_BLOCK)
        return SendBlock(now);
    SendCommandFrame(now);
}

bool FlashRun::MayStart(const GatheredReply& reply) {
    if (!gate_)
        return true;
    const bool greeting = reply.frame[FRAME_OFS_LENGTH_LOW] == GREETING_LENGTH;
    return greeting && gate_->MayStartBoard();
}

void FlashRun::FailEcho(const std::vector<uint8_t>& frame, TimePoint now) {
    const bool refused = frame[FRAME_OFS_REPLY_CODE] == REPLY_REFUSED;
    const std::string echo = refused ? ""
                                     : ", echo " + HexByte(frame[FRAME_OFS_ECHO]) + " for " +
                                           HexByte(engine_.GetBlockSum());
    Fail(refused ? RunFailure::kRefused : RunFailure::kWrongEcho, Where() + echo, now);
}

// The 40th block is confirmed: the closing frame goes out at once.
void FlashRun::CloseRun(TimePoint now) {
    engine_.MarkFinished();
    status_.phase = Phase::kClosing;
    SendCommandFrame(now);
    engine_.TakeDone();
}

void FlashRun::SendCommandFrame(TimePoint now) {
    BYTE frame[COMMAND_FRAME_MAX_BYTES];
    const int length = engine_.BuildCommandFrame(frame);
    if (length == 0)
        return;
    if (status_.phase == Phase::kWaiting) {
        status_.phase = Phase::kHandshake;
        status_.greeted = true;
        greetedAt_ = now;
        nextSync_ = TimePoint::max();
        greetingDeadline_ = TimePoint::max();
    }
    Queue(frame, static_cast<size_t>(length), now);
}

// The block that holds the stamp's first byte is the first to carry the board's own bytes:
// they are made (and the unit serial reserved) right before it goes out. False when the run
// failed instead.
bool FlashRun::StampBefore(size_t offset, TimePoint now) {
    if (!stamp_ || status_.stamped || stamp_->FirstByte() >= offset + BLOCK_BYTES)
        return true;
    std::vector<uint8_t> chip(size_t{IMAGE_MAX_BYTES}, 0);
    std::copy_n(image_.bytes.begin(), std::min(image_.bytes.size(), chip.size()), chip.begin());
    std::string why;
    if (!stamp_->Stamp(&chip, &why)) {
        Fail(RunFailure::kNoStamp, why, now);
        return false;
    }
    boardBytes_ = std::move(chip);
    status_.stamped = true;
    stampFrameAt_ = queued_;
    return true;
}

void FlashRun::SendBlock(TimePoint now) {
    BYTE frame[DATA_FRAME_BYTES] = {};
    if (!StampBefore(bytesSent_, now))
        return;
    const std::vector<uint8_t>& bytes = status_.stamped ? boardBytes_ : image_.bytes;
    const size_t offset = std::min<size_t>(bytesSent_, bytes.size());
    const size_t count = std::min<size_t>(BLOCK_BYTES, bytes.size() - offset);
    std::memcpy(frame, bytes.data() + offset, count);
    const int length = engine_.BuildDataFrame(frame, static_cast<int>(count), bytesSent_);
    if (length == 0)
        return;
    bytesSent_ += BLOCK_BYTES;  // a short block goes out zero-filled, a whole block all the same
    ++status_.blocksSent;
    status_.phase = Phase::kTransfer;
    Queue(frame, static_cast<size_t>(length), now);
}

void FlashRun::Queue(const uint8_t* data, size_t count, TimePoint now) {
    const bool frame = count > 1 || data[0] != SYNC_BYTE;
    if (frame)
        silenceDeadline_ = now + timing_.silenceLimit;
    pending_.insert(pending_.end(), data, data + count);
    queued_ += count;
    Flush(now);
}

void FlashRun::OnWritable(TimePoint now) {
    Flush(now);
}

void FlashRun::Flush(TimePoint now) {
    while (!pending_.empty() && !Finished()) {
        size_t sent = 0;
        const serial_line::Status status = link_.Write(pending_.data(), pending_.size(), &sent);
        if (!status.ok()) {
            const RunFailure failure = status_.phase == Phase::kClosing ? RunFailure::kClosingUnsent
                                       : status.error == serial_line::Error::kHungUp
                                           ? RunFailure::kHungUp
                                           : RunFailure::kWriteFailed;
            return Fail(failure, serial_line::StatusText(status), now);
        }
        if (sent == 0)
            return;  // the line is full: wait until it has room
        written_ += sent;
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(sent));
    }
    if (pending_.empty() && status_.phase == Phase::kClosing)
        EndRun(Phase::kConfirmed, now);
}

void FlashRun::OnHangUp(TimePoint now) {
    if (Finished())
        return;
    if (status_.phase == Phase::kClosing)
        return Fail(RunFailure::kClosingUnsent, RunFailureText(RunFailure::kHungUp), now);
    Fail(RunFailure::kHungUp, Where(), now);
}

void FlashRun::Interrupt(TimePoint now) {
    if (Finished())
        return;
    pending_.clear();
    EndRun(Phase::kInterrupted, now);
}

// The device confirmed every block before the closing frame went wrong: the image is in, so
// the run counts as confirmed, with the trouble as its reason.
void FlashRun::Fail(RunFailure failure, const std::string& detail, TimePoint now) {
    status_.reason = DescribeFailure(failure, detail);
    status_.failure = failure;
    pending_.clear();
    EndRun(failure == RunFailure::kClosingUnsent ? Phase::kConfirmed : Phase::kFailed, now);
}

void FlashRun::EndRun(Phase phase, TimePoint now) {
    status_.phase = phase;
    ended_ = now;
}

// Where the run was, for a reason: "during the handshake", "at block 12 of 40".
std::string FlashRun::Where() const {
    switch (status_.phase) {
        case Phase::kResetting:
            return "during the reset pulse";
        case Phase::kWaiting:
            return "while waiting for the chip";
        case Phase::kHandshake:
            return "during the handshake";
        default:
            return "at block " + std::to_string(status_.blocksSent) + " of " +
                   std::to_string(BLOCK_COUNT);
    }
}

RunStatus FlashRun::Status(TimePoint now) const {
    RunStatus status = status_;
    status.stampSent = status_.stamped && written_ > stampFrameAt_;
    const TimePoint end = Finished() ? ended_ : now;
    status.seconds = std::chrono::duration<double>(end - started_).count();
    if (status.greeted)
        status.boardSeconds = std::chrono::duration<double>(end - greetedAt_).count();
    return status;
}

}  // namespace cli
