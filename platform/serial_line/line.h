// SPDX-License-Identifier: MIT
// One serial line over a Linux terminal device, in plain C++.
//
// What it promises:
// - Open takes the device for this line alone: flock(LOCK_EX) (which even root respects), the
//   terminal's exclusive flag (TIOCEXCL), and the LCK..<name> file in /run/lock that minicom and
//   friends honour (a stale one, whose process is gone, is replaced). A device held in any of
//   these ways is refused as busy and its holder keeps its hold.
// - The line is raw before the first byte can cross it: binary, no echo, no line editing, no
//   CR/LF translation, no signals, no flow control of either kind, a receiver that is on and
//   ignores the modem's carrier. USB adapters are switched to low latency where the driver
//   keeps it (read back; cdc_acm accepts the request and keeps nothing): LowLatency() tells.
//   Input that arrived before the open is dropped.
// - DTR and RTS are raised as the first act once the device is taken, so that every driver
//   starts the line at one level: most raise both while the device opens, before any program
//   can act (a board whose reset follows DTR is reset by the open itself), but a port left at
//   rate 0 opens with both down. They stay raised until the caller moves them (SetDtr, SetRts);
//   the close puts the settings back, and a device with HUPCL (the default) then drops both.
// - Close (or the destructor) first lets what was written leave (within twice its line time, at
//   most 5 s; what is left then is dropped), then puts back the line settings the device had
//   before the open (rate included), undoes low latency and the exclusive flag, closes the
//   descriptor and removes the lock file. Every lock is released on every path, a failed open
//   included.
// - Every call may overlap Close from another thread: Close wakes any wait, then waits until no
//   call uses the descriptor, so no call ever touches a closed or reused descriptor. A call that
//   meets the close fails with kAborted, a call after it with kClosed.
// - Reads never wait; waits are separate (WaitForInput), so that a caller chooses where it sleeps
//   and can poll() many lines on their Descriptor() instead.
// - A hung-up line (adapter unplugged, pty master closed) reads nothing and fails writes; it
//   stays hung up for the life of the open. WaitForInput reports it at once the first time and
//   then waits out its bound, so a loop that waits on a dead line does not spin.
// - Writes move every byte and then wait until the driver's output queue is empty, all within
//   a deadline; at the deadline what is still queued is dropped, not sent later.
//
// What it leaves to the caller: which device to open (names, discovery), the line format it
// wants (SetFormat; the open keeps the device's rate and format apart from raw mode), the
// protocol, timing between bytes, and what to do about a line that hung up (close it).
#ifndef KORVANE_PLATFORM_SERIAL_LINE_LINE_H
#define KORVANE_PLATFORM_SERIAL_LINE_LINE_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>

#include "platform/serial_line/deadline.h"
#include "platform/serial_line/line_format.h"
#include "platform/serial_line/lock_file.h"
#include "platform/serial_line/status.h"

namespace serial_line {

enum class Access { kReadWrite, kRead, kWrite };

struct SavedSettings;

class Line {
public:
    // Opens the terminal at `path` and takes it (see above). Null on failure, with the reason
    // in *status: kNotFound, kBusy, kNoPermission, kNotATerminal, or kIo with its errno.
    static std::unique_ptr<Line> Open(const std::string& path, Status* status,
                                      Access access = Access::kReadWrite);
    ~Line();
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    // Restores the device and releases it (see above). Safe to call more than once, from any
    // thread, and while another thread is inside a call on this line; every call returns once
    // the device has been released.
    Status Close();

    // The non-blocking descriptor, for callers that poll() many lines at once: wait on it for
    // POLLIN, then ReadQueued. Valid until Close; never read, write or close it directly.
    // A hung-up line keeps reporting POLLHUP: take it out of the poll set.
    int Descriptor() const { return fd_; }

    // Takes up to `max` received bytes into `buffer` without waiting; *got is 0 when nothing is
    // queued. kHungUp once the other side has gone and nothing is left to read.
    Status ReadQueued(void* buffer, std::size_t max, std::size_t* got);
    // Waits until input is queued (kNone), the line hangs up (kHungUp), Wake() is called
    // (kWoken), Close() is called (kAborted) or timeoutMs passes (kTimedOut); -1 waits without
    // a bound. Returns at once when input is already queued.
    Status WaitForInput(int timeoutMs);
    // Ends a WaitForInput under way on another thread, or the next one if none is; any thread.
    void Wake();
    // Whether the other side has gone. Once true it stays true for this open.
    bool IsHungUp();
    // Whether the open switched the driver to low latency and the driver kept it.
    bool LowLatency() const { return lowLatencySet_; }

    // Writes every byte, then waits for the output queue to drain, until the deadline. *sent
    // tells how many went out: all of them with kNone; with kTimedOut those sent by the
    // deadline (the rest is dropped); kHungUp, kAborted or kIo otherwise.
    Status Write(const void* data, std::size_t length, const Deadline& deadline, std::size_t* sent);
    // Hands the driver as many bytes as its output queue takes now, without waiting and without
    // the drain: *sent is 0 when the queue is full. For callers that poll() the descriptor for
    // POLLOUT and keep the rest themselves, so that one slow line holds up no other.
    Status WriteQueued(const void* data, std::size_t length, std::size_t* sent);

    // Bytes received and not yet read; bytes written and not yet sent.
    Status QueuedInput(std::size_t* bytes);
    Status QueuedOutput(std::size_t* bytes);
    // Drops every byte received and not yet read.
    Status FlushInput();

    // Applies the whole format. Rates without a termios constant go through the kernel's
    // arbitrary-rate interface. kBadArgument for a format no line has; kUnsupportedFormat when
    // the device does not take it (read back after setting), the line then left as it was.
    Status SetFormat(const LineFormat& format);
    // The format the line runs with now.
    Status GetFormat(LineFormat* format);

    // Raises (true) or lowers a modem control line; kNoModemLines where the device has none.
    Status SetDtr(bool raised);
    Status SetRts(bool raised);
    // Whether DTR and RTS are raised now, changing neither; kNoModemLines where the device has
    // none, so a caller can tell before it relies on them.
    Status GetModemLines(bool* dtrRaised, bool* rtsRaised);

private:
    explicit Line(int fd);
    Status Take(const std::string& path);
    void Release();
    bool IsClosing() const { return closing_.load(std::memory_order_acquire); }
    Status SetModemLine(int line, bool raised);
    Status WaitOnHungUpLine(int timeoutMs);
    bool TakeWake();

    // Runs work(fd), which returns a Status, while the descriptor is held open; kClosed once the
    // line is closing. The flag is tested before the guard too, so that a caller in a loop cannot
    // keep the close waiting for the guard.
    template <class Work>
    Status Guarded(Work&& work) {
        if (IsClosing())
            return Status{Error::kClosed, 0};
        std::shared_lock<std::shared_mutex> lock(fdGuard_);
        if (fd_ < 0 || IsClosing())
            return Status{Error::kClosed, 0};
        return work(fd_);
    }

    std::shared_mutex fdGuard_;  // shared by calls, exclusive for the close
    int fd_ = -1;
    int closeFd_ = -1;  // eventfd raised by Close, never lowered: every wait gives up
    int wakeFd_ = -1;   // eventfd raised by Wake, lowered by the wait it ends
    std::atomic<bool> closing_{false};
    std::atomic<bool> hungUp_{false};

    // What Close undoes.
    bool exclusiveSet_ = false;             // we raised the terminal's exclusive flag
    bool lowLatencySet_ = false;            // we switched the driver to low latency, and it kept it
    std::unique_ptr<SavedSettings> saved_;  // the device's settings before the open
    DeviceLockFile lockFile_;
};

}  // namespace serial_line

#endif
