// SPDX-License-Identifier: MIT
#ifndef KORVANE_TOOLS_DEVSIM_REPORT_H
#define KORVANE_TOOLS_DEVSIM_REPORT_H

// What the simulated device saw and did. Times are milliseconds since the simulator started;
// with pacing on, a received byte's time is its time of arrival on a line of that baud rate.

#include <string>
#include <vector>

#include "tools/devsim/violations.h"
#include "tools/devsim/wire.h"

namespace devsim {

struct FrameRecord {
    double first_ms = 0;  // arrival of the first byte
    double time_ms = 0;   // arrival of the last byte
    Bytes bytes;
    bool well_formed = false;  // checksum and end byte right
};

struct ReplyRecord {
    double time_ms = 0;          // when the last byte had been written
    int number = 0;              // 0 for the greeting, then one per answer (see options.h)
    std::string kind;            // "greeting", "answer", "final"
    Bytes frame;                 // the device frame, as a host should read it
    Bytes written;               // every byte written for it: noise, frame, a second copy
    std::vector<size_t> writes;  // the size of each write call
};

struct Violation {
    double time_ms = 0;
    ViolationKind kind = ViolationKind::kStrayByte;
    int frame = -1;  // index into Download::frames, -1 when no frame is concerned
    std::string detail;
};

enum class EndReason {
    kNone,
    kClosingFrame,
    kLineClosed,
    kHostStartedOver,
    kHostGaveUp,  // on a production line: the host went back to sync bytes
    kStopped,
};
const char* EndReasonId(EndReason reason);

// One download: from the first byte after the line opened (or after the previous download
// ended) until the closing frame, the host closing the line, or a new start by the host.
struct Download {
    double started_ms = 0;
    double ended_ms = 0;
    EndReason end = EndReason::kNone;  // kNone while it runs
    bool greeted = false;
    bool completed = false;  // all 40 blocks stored and the download closed properly
    int sync_count = 0;      // every sync byte between frames
    int ignored_syncs = 0;   // of those, the ones during the boot delay
    int blocks_stored = 0;
    std::vector<bool> block_stored = std::vector<bool>(kBlockCount, false);
    Bytes image = Bytes(kImageBytes, 0);
    std::vector<double> sync_ms;  // arrival of every sync byte that sync_count counts
    std::vector<FrameRecord> frames;
    std::vector<ReplyRecord> replies;
    std::vector<Violation> violations;

    // Whether any host frame arrived, i.e. the host really began a download.
    bool Started() const { return !frames.empty(); }
};

// One board of a production line (Options::boards), in the fixture from `inserted_ms` until
// the next one is put in.
struct BoardRecord {
    int number = 0;  // from 1
    bool misbehaving = false;
    double inserted_ms = 0;  // its boot loader listens from here
    double ended_ms = 0;     // its download ended
    bool ended = false;
    int download = -1;         // index into Report::downloads of its download; -1 before one
    bool completed = false;    // its download completed
    int chatter_writes = 0;    // times its program spoke after the download
    int stray_host_bytes = 0;  // bytes other than sync the host sent it after its download
};

struct Report {
    std::vector<Download> downloads;
    std::vector<BoardRecord> boards;  // only on a production line
    // With pacing: how late each byte the device wrote went out, past the end of its slot; a
    // simulator short of processor time shows it here.
    std::vector<double> pace_late_ms;

    int CompletedCount() const;
    int BoardsEnded() const;
    size_t FrameCount() const;
    size_t ViolationCount() const;
};

// The program's exit status for a report: 0 when at least one download completed, every
// download that began completed and nothing broke the format; 2 on any violation; else 1.
int ReportExitCode(const Report& report);

}  // namespace devsim

#endif  // KORVANE_TOOLS_DEVSIM_REPORT_H
