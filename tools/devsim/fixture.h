// SPDX-License-Identifier: MIT
#ifndef KORVANE_TOOLS_DEVSIM_FIXTURE_H
#define KORVANE_TOOLS_DEVSIM_FIXTURE_H

// The fixture a board sits in, on the device's side of the line. With Options::boards at 0 it
// holds one board whose boot loader serves every download. On a production line it plays the
// boards one after another, as an operator swaps them: a board's boot loader listens from the
// moment it is put in and takes one download; once that has ended (the closing frame, the host
// going back to sync bytes, or the line closing on it) the board stays for the swap gap, its
// own program talking on the line if it took its image, and then the next board is put in.
// Bytes that come while no boot loader listens reach nobody; the board's record counts them.
//
// Like the device, it does no I/O and touches the report only inside its own calls.

#include <cstdint>
#include <memory>
#include <optional>

#include "tools/devsim/device.h"
#include "tools/devsim/options.h"
#include "tools/devsim/report.h"

namespace devsim {

class Fixture {
public:
    Fixture(const Options& options, Report* report);

    Plan OnByte(const HostByte& byte);
    void OnReplyWritten(const ReplyStep& step, double time_ms, uint64_t frames_written);
    void OnLineClosed(double now_ms);
    void OnStopped(double now_ms);

    // When the program of the board in the fixture next sends its chatter; none when no
    // program runs.
    std::optional<double> NextChatterMs() const;
    const Bytes& Chatter() const { return options_.chatter; }
    // The chatter was due; `written` when it went out on the line.
    void OnChatterDue(double now_ms, bool written);

private:
    bool Line() const { return options_.boards > 0; }
    BoardRecord& Board() { return report_->boards.back(); }
    const BoardRecord* CurrentBoard() const;
    bool Listening() const;
    void PutInBoard(double now_ms);
    void NoteNewDownload(size_t downloads_before);
    bool HostGaveUp(const HostByte& byte) const;
    void EndBoard(double now_ms);
    void CheckBoardEnded(double now_ms);

    const Options& options_;
    Options well_behaved_;  // the options of a board that behaves
    Report* report_;
    uint64_t frames_written_ = 0;
    std::unique_ptr<Device> device_;
    double next_board_ms_ = 0;  // when the next board goes in, once the current one has ended
    double next_chatter_ms_ = 0;
};

// The options without any of the misbehaviours: what a board that behaves does.
Options WellBehaved(const Options& options);

}  // namespace devsim

#endif  // KORVANE_TOOLS_DEVSIM_FIXTURE_H
