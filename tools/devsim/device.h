// SPDX-License-Identifier: MIT
#ifndef KORVANE_TOOLS_DEVSIM_DEVICE_H
#define KORVANE_TOOLS_DEVSIM_DEVICE_H

// The boot loader's side of a download, without any I/O: it takes the host's bytes one at a time
// and says what to write back. It greets after the sync bytes, checks every host frame, answers
// each well-formed one (a damaged one gets no answer, as a real loader cannot trust it), stores
// the blocks and records everything in the report. The closing frame gets no answer: the loader
// hands over to the new firmware then.
//
// The caller owns the report and serialises access to it; the device touches it only inside its
// own calls.

#include <string>
#include <vector>

#include "tools/devsim/host_stream.h"
#include "tools/devsim/options.h"
#include "tools/devsim/reply_shaper.h"
#include "tools/devsim/report.h"
#include "tools/devsim/sequence.h"

namespace devsim {

using Plan = std::vector<ReplyStep>;

class Device {
public:
    // `frames_written` counts the device frames that went out on the line before this device.
    Device(const Options& options, Report* report, uint64_t frames_written = 0);

    Plan OnByte(const HostByte& byte);

    // A reply of the last plan has gone out; `frames_written` counts every one so far.
    void OnReplyWritten(const ReplyStep& step, double time_ms, uint64_t frames_written);

    void OnLineClosed(double now_ms);
    void OnStopped(double now_ms);
    // Whether the host is in the middle of a frame, where 0x7F is no sync byte.
    bool InFrame() const { return open_ && state_.stream.InFrame(); }
    // The host went back to sync bytes: the download under way ends there.
    void OnHostGaveUp(double now_ms);

private:
    struct Answer {
        std::string kind;
        Bytes frame;
        std::string problem;  // why a good host must not go on after it; empty when fine
    };

    Download& Current();
    bool Open() const;
    void BeginDownload(double now_ms);
    void EndDownload(EndReason reason, double now_ms);
    bool HostStartedOver(const HostByte& byte) const;

    void Handle(const StreamEvent& event, Plan* plan);
    void TakeSync(const StreamEvent& event, Plan* plan);
    void HandleFrame(const StreamEvent& event, Plan* plan);
    int RecordFrame(const StreamEvent& event);
    bool FramingIsRight(const StreamEvent& event, int index);
    void CheckReaction(const StreamEvent& event, int index);
    void StoreBlock(int block, const Bytes& frame);
    void Complete(double now_ms);
    void CompareImage(double now_ms);

    void Reply(const FrameVerdict& verdict, double now_ms, Plan* plan);
    Answer Compose(const FrameVerdict& verdict, int number);
    void FinishData(double now_ms, Plan* plan);
    bool PlanFrame(const std::string& kind, Bytes frame, std::chrono::milliseconds delay,
                   Plan* plan);
    void AddViolation(ViolationKind kind, int frame, const std::string& detail, double time_ms);
    void Log(LogLevel level, const std::string& text) const;

    // What one download needs; fresh for each.
    struct State {
        HostStream stream;
        Expectation expect;
        Expectation expect_before_last;  // to judge a retry of the last frame again
        Bytes last_frame;
        std::string last_answer_problem;  // about the answer to last_frame
        uint64_t min_tag = 0;  // a host frame read before this many device frames was early
        int next_reply = 0;
        int syncs_taken = 0;
        uint8_t last_sum = 0;  // block sum of the last data frame, echoed in byte 6
        bool silenced = false;
        double last_byte_ms = 0;
    };

    const Options& options_;
    Report* report_;
    bool open_ = false;  // a download record is under way
    uint64_t frames_written_ = 0;
    State state_;
};

}  // namespace devsim

#endif  // KORVANE_TOOLS_DEVSIM_DEVICE_H
