// SPDX-License-Identifier: MIT
#include "tools/devsim/device.h"

#include "tools/devsim/hex.h"

namespace devsim {

namespace {

// A sync byte after this long a silence means the host began a new download: a host in the
// middle of one sends at most a few stray syncs, right after its first command frame.
constexpr double kStartOverSilenceMs = 1000;

// Past this many violations in one download the device stops answering, so that a host stuck
// in a loop with it cannot run on for ever.
constexpr size_t kViolationLimit = 32;

std::string BlockName(int block) {
    return "block " + std::to_string(block);
}

}  // namespace

// The device keeps a reference to the options and a plain pointer to the report, so both must
// outlive it.
Device::Device(const Options& options, Report* report, uint64_t frames_written)
    : options_(options), report_(report), frames_written_(frames_written) {}

Plan Device::OnByte(const HostByte& byte) {
    if (!open_) {
        BeginDownload(byte.arrival_ms);
    } else if (HostStartedOver(byte)) {
        // The old download is closed first because closing still hands its last stream events to
        // the current record and state, which the next call replaces. The byte that triggers this
        // then counts as the first one of the new download.
        EndDownload(EndReason::kHostStartedOver, byte.arrival_ms);
        BeginDownload(byte.arrival_ms);
    }
    // Updated only after the check above, which needs the arrival time of the byte before this
    // one.
    state_.last_byte_ms = byte.arrival_ms;
    Plan plan;
    for (const StreamEvent& event : state_.stream.Feed(byte)) {
        Handle(event, &plan);
    }
    return plan;
}

void Device::OnReplyWritten(const ReplyStep& step, double time_ms, uint64_t frames_written) {
    frames_written_ = frames_written;
    // From here on a host frame must carry at least this tag: after the fifth device frame, one
    // tagged 4 was sent too early. A prompt step leaves the limit alone.
    if (!step.prompt) {
        state_.min_tag = frames_written;
    }
    ReplyRecord record = step.record;
    record.time_ms = time_ms;
    // The count above is kept even with no download open, because the next one takes its starting
    // tag from it.
    if (!open_) {
        return;
    }
    Current().replies.push_back(record);
    Log(LogLevel::kDetail, "reply " + std::to_string(record.number) + " (" + record.kind +
                               "): " + HexBytes(record.written));
}

void Device::OnLineClosed(double now_ms) {
    EndDownload(EndReason::kLineClosed, now_ms);
}

void Device::OnStopped(double now_ms) {
    EndDownload(EndReason::kStopped, now_ms);
}

void Device::OnHostGaveUp(double now_ms) {
    EndDownload(EndReason::kHostGaveUp, now_ms);
}

// Needs at least one download in the report. After a download ends this still returns its record,
// until the next one begins.
Download& Device::Current() {
    return report_->downloads.back();
}

void Device::BeginDownload(double now_ms) {
    report_->downloads.emplace_back();
    Current().started_ms = now_ms;
    open_ = true;
    state_ = State{};
    // The fresh state starts at tag 0, which would let early frames pass until the first reply is
    // out.
    state_.min_tag = frames_written_;
}

// Does nothing when no download is open, so a line that closes after the closing frame does not
// overwrite the recorded end reason.
void Device::EndDownload(EndReason reason, double now_ms) {
    if (!open_) {
        return;
    }
    // What the stream still holds is judged before the record is finished. The null plan keeps any
    // of it from being answered.
    for (const StreamEvent& event : state_.stream.Close()) {
        Handle(event, nullptr);
    }
    Download& download = Current();
    download.end = reason;
    download.ended_ms = now_ms;
    open_ = false;
    std::string summary = download.completed ? "complete" : "incomplete";
    summary += ": " + std::to_string(download.blocks_stored) + " of " +
               std::to_string(kBlockCount) + " blocks stored, " +
               std::to_string(download.violations.size()) + " violations, ended by " +
               EndReasonId(reason);
    Log(download.Started() ? LogLevel::kSummary : LogLevel::kDetail, summary);
}

// Before the greeting a pause never starts a new download, and inside a frame the sync value may
// be ordinary data. With the last byte at 5000 ms, a sync at 5999 ms is a stray one and a sync at
// 6000 ms starts over.
bool Device::HostStartedOver(const HostByte& byte) const {
    return byte.value == kSyncByte && report_->downloads.back().greeted &&
           !state_.stream.InFrame() && byte.arrival_ms - state_.last_byte_ms >= kStartOverSilenceMs;
}

void Device::Handle(const StreamEvent& event, Plan* plan) {
    switch (event.type) {
        case StreamEvent::Type::kSync:
            ++Current().sync_count;
            Current().sync_ms.push_back(event.first_ms);
            // Syncs after the greeting are counted and timed but get no reply.
            if (!Current().greeted && plan != nullptr) {
                TakeSync(event, plan);
            }
            break;
        case StreamEvent::Type::kFault:
            AddViolation(event.fault, -1, event.detail, event.last_ms);
            break;
        case StreamEvent::Type::kFrame:
            HandleFrame(event, plan);
            break;
    }
}

void Device::TakeSync(const StreamEvent& event, Plan* plan) {
    Download& download = Current();
    // Measured from the first byte of the download, not from the start of the program. With a boot
    // delay of 100 ms, a sync at 99 ms is ignored and one at 100 ms counts.
    if (event.first_ms - download.started_ms < static_cast<double>(options_.boot_delay.count())) {
        ++download.ignored_syncs;  // still booting
        return;
    }
    // With a setting of 3 the first two syncs return here and the third brings the greeting; 0 and
    // 1 both greet on the first.
    if (++state_.syncs_taken < options_.syncs_before_greeting) {
        return;
    }
    download.greeted = true;
    Log(LogLevel::kSummary,
        "greeting the host (sync bytes so far: " + std::to_string(download.sync_count) + ")");
    // The greeting is reply number 0, so the first command frame answered gets number 1. No block
    // has arrived yet, hence the sum of 0.
    PlanFrame("greeting", GreetingFrame(0), options_.reply_delay, plan);
}

void Device::HandleFrame(const StreamEvent& event, Plan* plan) {
    // Recorded before any check, so damaged frames are in the report too and violations can refer
    // to them by index.
    const int index = RecordFrame(event);
    if (!FramingIsRight(event, index)) {
        return;  // no answer: the device cannot trust any byte of it
    }
    if (!Current().greeted) {
        AddViolation(ViolationKind::kFrameBeforeGreeting, index, CommandName(event.bytes[5]),
                     event.last_ms);
        return;
    }
    // Must come before the frame is judged, because a retry puts the expectation back to where it
    // was before the first attempt.
    CheckReaction(event, index);
    const FrameVerdict verdict = JudgeFrame(event.bytes, &state_.expect);
    for (const Finding& finding : verdict.findings) {
        AddViolation(finding.kind, index, finding.detail, event.last_ms);
    }
    // A negative block means the frame carries no block to store. Findings do not stop a block
    // from being stored or the frame from being answered.
    if (verdict.block >= 0) {
        StoreBlock(verdict.block, event.bytes);
    }
    if (verdict.command == kCmdFinish) {
        // Completion is settled first, since the summary logged at the end of the download reports
        // it.
        Complete(event.last_ms);
        EndDownload(EndReason::kClosingFrame, event.last_ms);
    } else if (plan != nullptr) {
        Reply(verdict, event.last_ms, plan);
    }
}

bool Device::FramingIsRight(const StreamEvent& event, int index) {
    // The last two bytes are the checksum and the end byte, and the checksum covers all before
    // them. In a frame of 10 bytes it is byte 8, over bytes 0 to 7.
    const size_t length = event.bytes.size() - 2;
    if (!event.checksum_ok) {
        AddViolation(ViolationKind::kBadChecksum, index,
                     "checksum " + HexByte(event.bytes[length]) + ", expected " +
                         HexByte(FrameChecksum(event.bytes.data(), length)),
                     event.last_ms);
    }
    if (!event.end_ok) {
        AddViolation(ViolationKind::kBadEndByte, index, "end byte " + HexByte(event.bytes.back()),
                     event.last_ms);
    }
    return event.checksum_ok && event.end_ok;
}

int Device::RecordFrame(const StreamEvent& event) {
    Download& download = Current();
    FrameRecord record;
    record.first_ms = event.first_ms;
    record.time_ms = event.last_ms;
    record.bytes = event.bytes;
    record.well_formed = event.checksum_ok && event.end_ok;
    download.frames.push_back(record);
    Log(LogLevel::kDetail, "frame " + std::to_string(download.frames.size() - 1) + " (" +
                               CommandName(event.bytes[5]) + "): " + HexBytes(event.bytes));
    return static_cast<int>(download.frames.size() - 1);
}

// Whether the host waited for the answer to its previous frame and took it as it should. The
// same frame again after an answer that failed is a retry and is judged afresh.
void Device::CheckReaction(const StreamEvent& event, int index) {
    // Only a byte-for-byte repeat counts as a retry. After a lost or damaged greeting there is no
    // last frame to repeat, so the first command frame is reported as going on regardless.
    const bool retry = !state_.last_answer_problem.empty() && event.bytes == state_.last_frame;
    if (retry) {
        // Without this, the repeated frame would be judged against what should follow it and look
        // out of order.
        state_.expect = state_.expect_before_last;
    } else {
        if (!state_.last_answer_problem.empty()) {
            AddViolation(ViolationKind::kWentOn, index, state_.last_answer_problem, event.last_ms);
        }
        if (event.tag < state_.min_tag) {
            AddViolation(ViolationKind::kDidNotWait, index,
                         "sent before the device's last frame had gone out", event.last_ms);
        }
    }
    // On a retry this saves the same expectation again, so a frame can be repeated any number of
    // times.
    state_.expect_before_last = state_.expect;
    state_.last_frame = event.bytes;
    state_.last_answer_problem.clear();
}

void Device::StoreBlock(int block, const Bytes& frame) {
    const uint8_t* payload = &frame[kPayloadOffset];
    // Taken before the refusal check, because the answer to a refused block echoes its sum as
    // well.
    state_.last_sum = BlockSum(payload);
    if (options_.refuse_blocks.Contains(block)) {
        return;  // a refused block is not written
    }
    Download& download = Current();
    std::copy(payload, payload + kBlockBytes, download.image.begin() + block * kBlockBytes);
    // A block sent again overwrites its bytes but is counted once, so reaching the full count
    // means that every block has arrived.
    if (!download.block_stored[block]) {
        download.block_stored[block] = true;
        ++download.blocks_stored;
    }
}

void Device::Complete(double now_ms) {
    Download& download = Current();
    // Both the last data block and the closing frame can lead here; the first that finds all
    // blocks stored completes the download, and the image is compared only once.
    if (download.completed || download.blocks_stored != kBlockCount) {
        return;
    }
    download.completed = true;
    if (options_.expected_image) {
        CompareImage(now_ms);
    }
}

void Device::CompareImage(double now_ms) {
    Bytes expected = *options_.expected_image;
    // A shorter expected image is filled up with zeros, so the rest of the received image must be
    // zero to match.
    expected.resize(kImageBytes, 0);
    const Bytes& image = Current().image;
    for (size_t offset = 0; offset < expected.size(); ++offset) {
        if (image[offset] != expected[offset]) {
            AddViolation(ViolationKind::kImageMismatch, -1,
                         "offset " + std::to_string(offset) + ": " + HexByte(image[offset]) +
                             ", expected " + HexByte(expected[offset]),
                         now_ms);
            // Only the first difference is reported; a wholly different image would otherwise use
            // up the violation limit.
            return;
        }
    }
    Log(LogLevel::kSummary, "the image received matches the one expected");
}

void Device::Reply(const FrameVerdict& verdict, double now_ms, Plan* plan) {
    // The number is only read here. PlanFrame takes the same one and moves the counter on, so
    // nothing may plan a frame in between.
    const Answer answer = Compose(verdict, state_.next_reply);
    // Set before planning, because PlanFrame replaces it when the reply is withheld or damaged.
    state_.last_answer_problem = answer.problem;
    // The final frame follows only an answer to the last block that was really planned, undamaged
    // and without a problem. After a repeated greeting or a failed answer the host has to act
    // first.
    if (PlanFrame(answer.kind, answer.frame, options_.reply_delay, plan) &&
        verdict.block == kBlockCount - 1 && answer.kind == "answer" &&
        state_.last_answer_problem.empty()) {
        FinishData(now_ms, plan);
    }
}

Device::Answer Device::Compose(const FrameVerdict& verdict, int number) {
    // A repeated greeting takes precedence over a refusal or a wrong sum set for the same block.
    if (options_.greet_again.Contains(number)) {
        // In place of the last echo the greeting still carries the block's sum, which confirms
        // the block: the host may close then instead of starting over.
        if (state_.expect.stage != Stage::kFinish) {
            RestartHandshake(&state_.expect);
        }
        return {"greeting", GreetingFrame(state_.last_sum), {}};
    }
    if (verdict.block < 0) {
        return {"answer", AnswerFrame(kStatusOk, state_.last_sum, verdict.command), {}};
    }
    const bool refused = options_.refuse_blocks.Contains(verdict.block);
    const bool wrong_sum = options_.wrong_sum_blocks.Contains(verdict.block);
    // The cast wraps, so a sum of 255 is echoed as 0 and a wrong sum always differs from the right
    // one.
    const uint8_t echo = static_cast<uint8_t>(state_.last_sum + (wrong_sum ? 1 : 0));
    std::string problem;
    if (refused) {
        problem = BlockName(verdict.block) + " was refused";
    } else if (wrong_sum) {
        problem = BlockName(verdict.block) + " was echoed with a wrong sum";
    }
    return {"answer", AnswerFrame(refused ? kStatusRefused : kStatusOk, echo, kCmdData), problem};
}

// The last block is in: one more frame, so that the host sends its closing frame; without it
// the download counts as complete right away.
void Device::FinishData(double now_ms, Plan* plan) {
    if (!options_.final_frame) {
        // The download is complete but stays open, so a closing frame that still comes is recorded
        // in it.
        Complete(now_ms);
        return;
    }
    if (PlanFrame("final", AnswerFrame(kStatusImageWritten, state_.last_sum, kCmdData),
                  options_.final_delay, plan)) {
        plan->back().prompt = true;  // a host that took the echo itself has answered already
    }
}

bool Device::PlanFrame(const std::string& kind, Bytes frame, std::chrono::milliseconds delay,
                       Plan* plan) {
    // A withheld reply uses up its number too, so the numbers given in the options do not shift.
    const int number = state_.next_reply++;
    // A negative setting turns this off. With 3, replies 0 to 3 go out and number 4 onwards is
    // withheld.
    if (state_.silenced || (options_.silent_after >= 0 && number > options_.silent_after)) {
        state_.last_answer_problem = "reply " + std::to_string(number) + " was never sent";
        return false;
    }
    ReplyStep step = ShapeReply(options_, number, kind, std::move(frame), delay);
    if (!step.damage.empty()) {
        state_.last_answer_problem = "reply " + std::to_string(number) + " had a " + step.damage;
    }
    plan->push_back(std::move(step));
    return true;
}

void Device::AddViolation(ViolationKind kind, int frame, const std::string& detail,
                          double time_ms) {
    Download& download = Current();
    // Once the device is silenced, further violations are dropped, which bounds the list: the 32nd
    // is followed by one closing entry, 33 in all. The next download starts with a clean state.
    if (state_.silenced) {
        return;
    }
    download.violations.push_back({time_ms, kind, frame, detail});
    Log(LogLevel::kSummary, std::string("violation: ") + ViolationText(kind) + ": " + detail);
    if (download.violations.size() >= kViolationLimit) {
        state_.silenced = true;
        download.violations.push_back(
            {time_ms, ViolationKind::kTooManyViolations, -1, "no more answers in this download"});
    }
}

void Device::Log(LogLevel level, const std::string& text) const {
    if (options_.log) {
        // Downloads are numbered from 1 in the log, while frames and replies count from 0.
        options_.log(level, "download " + std::to_string(report_->downloads.size()) + ": " + text);
    }
}

}  // namespace devsim
