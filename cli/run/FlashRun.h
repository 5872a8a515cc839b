// SPDX-License-Identifier: MIT
// One board's download: the window's protocol engine driven over one port, in time.
//
// A run pulses the reset line if asked to, sends the sync byte every 10 ms until the chip
// answers, then answers every device frame as the window does: the handshake, forty data
// frames, and the closing frame the moment the device has confirmed the 40th block. It ends
// confirmed only then; refused or wrong echoes, a device that restarts, a line that hangs up,
// and about 10 s without a frame to send end it failed; no greeting within the wait ends it
// with no greeting.
//
// The run does no waiting of its own: its owner waits on the port's descriptor and on
// NextDeadline(), and calls in when the port is readable or writable or the deadline is due.
// Every call takes the current time, so tests drive it with a clock of their own.
#ifndef KORVANE_CLI_RUN_FLASHRUN_H
#define KORVANE_CLI_RUN_FLASHRUN_H

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "cli/image/FirmwareImage.h"
#include "cli/link/PortLink.h"
#include "cli/run/ReplyGatherer.h"
#include "cli/run/RunFailures.h"
#include "protocol/LoaderLine.h"
#include "protocol/LoaderProtocol.h"

namespace cli {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

struct ResetPulse {
    ModemLine line = ModemLine::kDtr;
    std::chrono::milliseconds length{100};
    bool inverted = false;  // the line rests raised and drops for the pulse
};

struct RunTiming {
    std::chrono::milliseconds syncPeriod{RUN_SYNC_PERIOD_MS};
    std::optional<std::chrono::milliseconds> greetingWait;         // none: wait until interrupted
    std::chrono::milliseconds silenceLimit{RUN_SILENCE_LIMIT_MS};  // the window's watchdog
    std::optional<ResetPulse> reset;
};

enum class Phase {
    kIdle,         // not started
    kResetting,    // the reset pulse is on
    kWaiting,      // syncing, waiting for the chip's greeting
    kHandshake,    // command frames going out
    kTransfer,     // data frames going out
    kClosing,      // the 40th block is confirmed; the closing frame is on its way out
    kConfirmed,    // every block confirmed
    kFailed,       // the run went wrong; see the reason
    kNoGreeting,   // the chip did not answer within the wait
    kInterrupted,  // ended by a signal
};

// Whether the run is over.
bool IsFinal(Phase phase);

struct RunStatus {
    Phase phase = Phase::kIdle;
    bool greeted = false;  // the chip answered the sync bytes: a board took part in the run
    int blocksSent = 0;
    int blocksConfirmed = 0;
    std::string reason;  // why it failed, or what went wrong after all blocks were confirmed
    std::optional<RunFailure> failure;  // what went wrong, when something did
    double seconds = 0;                 // from the start to the end, or to now while it runs
    double boardSeconds = 0;            // the same from the greeting on: the board's own time
    bool stamped = false;               // the stamp wrote the board's bytes
    bool stampSent = false;             // and a byte of the block that carries them went out
};

// Who decides whether a greeting begins a board. With a gate, a run takes nothing but a
// greeting for the start of a board, and only when the gate lets it: bytes a flashed board's
// own program sends, even ones that look like a device frame, never start a handshake.
class BoardGate {
public:
    virtual ~BoardGate() = default;
    // A chip has greeted; true when its board may be flashed now.
    virtual bool MayStartBoard() = 0;
};

// What makes one board's bytes differ from the image: its unit serial. The run asks for it
// right before the first data block that carries it goes out, and sends that block and the
// rest from the board's own bytes.
class BoardStamp {
public:
    virtual ~BoardStamp() = default;
    // The first byte of the image the stamp writes.
    virtual unsigned FirstByte() const = 0;
    // Writes the board's bytes into `chip` (all IMAGE_MAX_BYTES of them, the image's already
    // there). False with `why` when the board may not have them: the run then fails before the
    // block goes out.
    virtual bool Stamp(std::vector<uint8_t>* chip, std::string* why) = 0;
};

class FlashRun {
public:
    // Without a gate, any device frame the engine takes starts the handshake, as in the window.
    // Without a stamp, every board gets the image as it is.
    FlashRun(const FirmwareImage& image, const RunTiming& timing, PortLink& link,
             BoardGate* gate = nullptr, BoardStamp* stamp = nullptr);

    void Start(TimePoint now);
    // Takes one read's worth of bytes; false when the port had none.
    bool OnReadable(TimePoint now);
    void OnWritable(TimePoint now);
    void OnHangUp(TimePoint now);
    // Handles whatever deadline has come.
    void OnTime(TimePoint now);
    // Ends the run at once: nothing more goes out.
    void Interrupt(TimePoint now);

    bool WantsToWrite() const { return !pending_.empty(); }
    // The next moment OnTime has something to do; TimePoint::max() when nothing is due.
    TimePoint NextDeadline() const;
    bool Finished() const { return IsFinal(status_.phase); }
    // Where the run is, without the cost of a whole Status.
    Phase CurrentPhase() const { return status_.phase; }
    bool Greeted() const { return status_.greeted; }
    RunStatus Status(TimePoint now) const;

private:
    void StartSyncing(TimePoint now);
    void HandleReply(const GatheredReply& reply, int stateBefore, TimePoint now);
    bool MayStart(const GatheredReply& reply);
    void FailEcho(const std::vector<uint8_t>& frame, TimePoint now);
    void CloseRun(TimePoint now);
    void SendCommandFrame(TimePoint now);
    void SendBlock(TimePoint now);
    bool StampBefore(size_t offset, TimePoint now);
    void Queue(const uint8_t* data, size_t count, TimePoint now);
    void Flush(TimePoint now);
    void SetModemLine(bool raised, TimePoint now);
    void Fail(RunFailure failure, const std::string& detail, TimePoint now);
    void EndRun(Phase phase, TimePoint now);
    std::string Where() const;

    const FirmwareImage& image_;
    RunTiming timing_;
    PortLink& link_;
    BoardGate* gate_;
    BoardStamp* stamp_;
    std::vector<uint8_t> boardBytes_;  // the stamped bytes, once stamped
    unsigned long long queued_ = 0;    // bytes handed to the line so far, and of those written
    unsigned long long written_ = 0;
    unsigned long long stampFrameAt_ = 0;  // where the first stamped frame starts among them
    CLoaderProtocol engine_;
    ReplyGatherer gatherer_;
    RunStatus status_;
    std::vector<uint8_t> pending_;  // bytes the line has not taken yet
    unsigned bytesSent_ = 0;        // image bytes sent in data frames; the next block's address
    TimePoint started_{};
    TimePoint greetedAt_{};
    TimePoint ended_{};
    TimePoint resetEnd_ = TimePoint::max();
    TimePoint nextSync_ = TimePoint::max();
    TimePoint greetingDeadline_ = TimePoint::max();
    TimePoint silenceDeadline_ = TimePoint::max();
};

}  // namespace cli

#endif
