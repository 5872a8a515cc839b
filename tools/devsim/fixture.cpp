// SPDX-License-Identifier: MIT
#include "tools/devsim/fixture.h"

namespace devsim {

namespace {

// A host that has sent a frame and then nothing for this long, and syncs again, has given up on
// the board. Right after its first command frame a host may still send a stray sync or two.
constexpr double kGaveUpSilenceMs = 1000;

// Tells whether the options hold at least one misbehaviour. Delays and pacing do not count.
// silent_after counts from 0 upward, because 0 still lets the greeting out and withholds every
// later reply. A new misbehaviour has to be added here and in WellBehaved, or boards would be
// recorded wrongly.
bool Misbehaves(const Options& options) {
    return !options.refuse_blocks.Empty() || !options.wrong_sum_blocks.Empty() ||
           !options.bad_checksum.Empty() || !options.bad_end.Empty() || !options.split.Empty() ||
           !options.doubled.Empty() || !options.noisy.Empty() || !options.greet_again.Empty() ||
           options.silent_after >= 0 || !options.stall.Empty();
}

}  // namespace

// Works on a copy, so timing, image and production line settings carry over and only the
// misbehaviours go.
Options WellBehaved(const Options& options) {
    Options clean = options;
    clean.refuse_blocks = {};
    clean.wrong_sum_blocks = {};
    clean.bad_checksum = {};
    clean.bad_end = {};
    clean.split = {};
    clean.doubled = {};
    clean.noisy = {};
    clean.greet_again = {};
    clean.silent_after = -1;
    clean.stall = {};
    return clean;
}

// options_ is a reference, so the caller's Options must outlive the fixture.
Fixture::Fixture(const Options& options, Report* report)
    : options_(options), well_behaved_(WellBehaved(options)), report_(report) {
    if (Line()) {
        PutInBoard(0);
    } else {
        device_ = std::make_unique<Device>(options_, report_);
    }
}

Plan Fixture::OnByte(const HostByte& byte) {
    if (!Line()) {
        return device_->OnByte(byte);
    }
    // The swap is lazy: an ended board stays in the report's last place until a byte arrives at or
    // after next_board_ms_.
    if (!Listening()) {
        const bool next_is_in = static_cast<int>(report_->boards.size()) < options_.boards &&
                                byte.arrival_ms >= next_board_ms_;
        if (!next_is_in) {
            // Sync bytes are what a host sends while looking for a board, so only other values
            // count as strays.
            Board().stray_host_bytes += byte.value != kSyncByte ? 1 : 0;
            return {};
        }
        // Dated when the swap was due, not when the byte came: a board that ended at 4000 with a
        // gap of 500 is followed by one inserted at 4500, even if the first byte arrives at 6200.
        PutInBoard(next_board_ms_);
    }
    if (HostGaveUp(byte)) {
        // The device hears of it first because EndBoard then reads the download's completed flag.
        // The sync byte itself is used up here and does not reach the next board.
        device_->OnHostGaveUp(byte.arrival_ms);
        EndBoard(byte.arrival_ms);
        return {};
    }
    const size_t downloads_before = report_->downloads.size();
    Plan plan = device_->OnByte(byte);
    // Must come before CheckBoardEnded, which finds the download through the index stored here.
    NoteNewDownload(downloads_before);
    CheckBoardEnded(byte.arrival_ms);
    return plan;
}

void Fixture::OnReplyWritten(const ReplyStep& step, double time_ms, uint64_t frames_written) {
    // Kept so that the Device of the next board carries on the same frame count.
    frames_written_ = frames_written;
    device_->OnReplyWritten(step, time_ms, frames_written);
}

void Fixture::OnLineClosed(double now_ms) {
    device_->OnLineClosed(now_ms);
    // A board that has already ended must not be ended again, as that would push the next swap
    // later.
    if (Line() && Listening()) {
        CheckBoardEnded(now_ms);
    }
}

void Fixture::OnStopped(double now_ms) {
    device_->OnStopped(now_ms);
}

std::optional<double> Fixture::NextChatterMs() const {
    const BoardRecord* board = CurrentBoard();
    if (board == nullptr || options_.chatter.empty() || !board->ended || !board->completed) {
        return std::nullopt;
    }
    // Chatter stops when the next board is due, even if no byte has brought it in yet. With an end
    // at 1000, a gap of 500 and a period of 100, it is due at 1100 to 1400 and withheld at 1500.
    // The last board has no successor and keeps talking.
    const bool taken_out = static_cast<int>(report_->boards.size()) < options_.boards &&
                           next_chatter_ms_ >= next_board_ms_;
    if (taken_out) {
        return std::nullopt;
    }
    return next_chatter_ms_;
}

void Fixture::OnChatterDue(double now_ms, bool written) {
    Board().chatter_writes += written ? 1 : 0;
    // Steps from the due time, not from now, so small delays do not add up: due at 1100 and
    // handled at 1130, the next is at 1200.
    next_chatter_ms_ += static_cast<double>(options_.chatter_period.count());
    if (next_chatter_ms_ < now_ms) {
        next_chatter_ms_ = now_ms;  // a late write does not make the program talk in a burst
    }
}

const BoardRecord* Fixture::CurrentBoard() const {
    if (!Line() || report_->boards.empty()) {
        return nullptr;
    }
    return &report_->boards.back();
}

bool Fixture::Listening() const {
    const BoardRecord* board = CurrentBoard();
    // No current board means no production line, where the one device listens all the time.
    return board == nullptr || !board->ended;
}

void Fixture::PutInBoard(double now_ms) {
    BoardRecord board;
    board.number = static_cast<int>(report_->boards.size()) + 1;
    const bool chosen =
        options_.misbehaving_boards.Empty() || options_.misbehaving_boards.Contains(board.number);
    // A chosen board is only recorded as misbehaving when there is a misbehaviour to show.
    board.misbehaving = chosen && Misbehaves(options_);
    board.inserted_ms = now_ms;
    report_->boards.push_back(board);
    device_ = std::make_unique<Device>(chosen ? options_ : well_behaved_, report_, frames_written_);
}

void Fixture::NoteNewDownload(size_t downloads_before) {
    if (report_->downloads.size() > downloads_before) {
        Board().download = static_cast<int>(report_->downloads.size()) - 1;
    }
}

bool Fixture::HostGaveUp(const HostByte& byte) const {
    const BoardRecord& board = report_->boards.back();
    // Inside a frame the sync value is ordinary data, and without a download there is nothing to
    // give up.
    if (byte.value != kSyncByte || board.download < 0 || device_->InFrame()) {
        return false;
    }
    const Download& download = report_->downloads[static_cast<size_t>(board.download)];
    if (download.end != EndReason::kNone || !download.greeted || download.frames.empty()) {
        return false;
    }
    // From the second frame on, one sync is enough. After a single frame at 2000, a sync at 2400
    // passes as a stray and one at 3000 ends the turn.
    return download.frames.size() >= 2 ||
           byte.arrival_ms - download.frames.back().time_ms >= kGaveUpSilenceMs;
}

// A download that began ends the board's turn; one that saw no frame (sync bytes, then the
// host closed the line) leaves the board waiting for the next host.
void Fixture::CheckBoardEnded(double now_ms) {
    const int index = Board().download;
    if (index < 0) {
        return;
    }
    const Download& download = report_->downloads[static_cast<size_t>(index)];
    if (download.end != EndReason::kNone && download.Started()) {
        EndBoard(now_ms);
    }
}

void Fixture::EndBoard(double now_ms) {
    BoardRecord& board = Board();
    board.ended = true;
    board.ended_ms = now_ms;
    board.completed =
        board.download >= 0 && report_->downloads[static_cast<size_t>(board.download)].completed;
    next_board_ms_ = now_ms + static_cast<double>(options_.gap.count());
    next_chatter_ms_ = now_ms + static_cast<double>(options_.chatter_period.count());
}

}  // namespace devsim
