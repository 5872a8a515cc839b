// SPDX-License-Identifier: MIT
// One serial line, in plain C++: a Linux terminal device or a Windows COM port, the build
// choosing which (src/line_posix.h, src/line_windows.h). Both keep the promises below.
//
// What it promises:
// - Open takes the device for this line alone. On Linux: flock(LOCK_EX) (which even root
//   respects), the terminal's exclusive flag (TIOCEXCL), and the LCK..<name> file in /run/lock
//   that minicom and friends honour (a stale one, whose process is gone, is replaced). On
//   Windows: share mode 0, which Windows enforces on every other opener. A device held in any
//   of these ways is refused as busy and its holder keeps its hold.
// - The line is raw before the first byte can cross it: binary, no echo, no line editing, no
//   CR/LF translation, no signals, no flow control of either kind, a receiver that is on and
//   ignores the modem's carrier. USB adapters are switched to low latency where the driver
//   keeps it (Linux: read back; cdc_acm accepts the request and keeps nothing): LowLatency()
//   tells. Input that arrived before the open is dropped.
// - DTR and RTS are raised as the first act once the device is taken, so that every driver
//   starts the line at one level: most raise both while the device opens, before any program
//   can act (a board whose reset follows DTR is reset by the open itself), but a port left at
//   rate 0 opens with both down. They stay raised until the caller moves them (SetDtr, SetRts);
//   the close puts the settings back, and a device with HUPCL (the default) then drops both.
// - Close (or the destructor) first lets what was written leave (within twice its line time, at
//   most 5 s; what is left then is dropped), then puts back the line settings the device had
//   before the open (rate included), undoes low latency and the exclusive flag, closes the
//   device and removes the lock file. Every lock is released on every path, a failed open
//   included.
// - Every call may overlap Close from another thread: Close wakes any wait, then waits until no
//   call uses the device, so no call ever touches a closed or reused descriptor or handle. A
//   call that meets the close fails with kAborted, a call after it with kClosed.
// - Reads never wait; waits are separate (WaitForInput), so that a caller chooses where it sleeps
//   and can wait on many lines at once on what Waitable() gives.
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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/serial_line/deadline.h"
#include "platform/serial_line/line_format.h"
#include "platform/serial_line/status.h"

namespace serial_line {

enum class Access { kReadWrite, kRead, kWrite };

// The modem status lines the far end drives.
struct ModemStatus {
    bool cts = false;  // clear to send
    bool dsr = false;  // data set ready
    bool cd = false;   // carrier detect
    bool ri = false;   // ring indicator
};

struct SavedSettings;

// What a caller that serves many lines at once waits on for one of them (line_wait.h waits on
// many); valid until Close, never to be read, written or closed directly.
// - Linux: `descriptor`, non-blocking; poll it for POLLIN (and POLLOUT when there is more to
//   write), then ReadQueued (WriteQueued). A hung-up line keeps reporting POLLHUP.
// - Windows: `input`, an event set while received bytes wait for ReadQueued and once the line
//   has hung up; `output`, an event set while WriteQueued takes more bytes. Both stay set until
//   the call that takes their cause: wait on them with WaitForMultipleObjects.
// Either way a hung-up line stays ready for good: take it out of the wait.
struct WaitPoint {
    int descriptor = -1;
    void* input = nullptr;
    void* output = nullptr;
};

class Line {
public:
    // Opens the device at `path` and takes it (see above): a terminal on Linux; on Windows
    // "COMn", another device name or a device path ("\\.\COM12"). Null on failure, with the
    // reason in *status: kNotFound, kBusy, kNoPermission, kNotATerminal, or kIo with the
    // system's error.
    static std::unique_ptr<Line> Open(const std::string& path, Status* status,
                                      Access access = Access::kReadWrite);
    virtual ~Line() = default;
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    // Restores the device and releases it (see above). Safe to call more than once, from any
    // thread, and while another thread is inside a call on this line; every call returns once
    // the device has been released.
    virtual Status Close() = 0;

    // What to wait on beside other lines (see WaitPoint).
    virtual WaitPoint Waitable() const = 0;

    // Takes up to `max` received bytes into `buffer` without waiting; *got is 0 when nothing is
    // queued. kHungUp once the other side has gone and nothing is left to read.
    virtual Status ReadQueued(void* buffer, std::size_t max, std::size_t* got) = 0;
    // Waits until input is queued (kNone), the line hangs up (kHungUp), Wake() is called
    // (kWoken), Close() is called (kAborted) or timeoutMs passes (kTimedOut); -1 waits without
    // a bound. Returns at once when input is already queued.
    virtual Status WaitForInput(int timeoutMs) = 0;
    // Ends a WaitForInput under way on another thread, or the next one if none is; any thread.
    virtual void Wake() = 0;
    // Whether the other side has gone. Once true it stays true for this open.
    virtual bool IsHungUp() = 0;
    // Whether the open switched the driver to low latency and the driver kept it.
    virtual bool LowLatency() const = 0;

    // Writes every byte, then waits for the output queue to drain, until the deadline. *sent
    // tells how many went out: all of them with kNone; with kTimedOut those sent by the
    // deadline (the rest is dropped); kHungUp, kAborted or kIo otherwise.
    virtual Status Write(const void* data, std::size_t length, const Deadline& deadline,
                         std::size_t* sent) = 0;
    // Hands the driver as many bytes as its output queue takes now, without waiting and without
    // the drain: *sent is 0 when the queue is full. For callers that wait for room on
    // Waitable() and keep the rest themselves, so that one slow line holds up no other.
    virtual Status WriteQueued(const void* data, std::size_t length, std::size_t* sent) = 0;

    // Bytes received and not yet read; bytes written and not yet sent.
    virtual Status QueuedInput(std::size_t* bytes) = 0;
    virtual Status QueuedOutput(std::size_t* bytes) = 0;
    // Drops every byte received and not yet read.
    virtual Status FlushInput() = 0;

    // Applies the whole format. On Linux, rates without a termios constant go through the
    // kernel's arbitrary-rate interface. kBadArgument for a format no line has;
    // kUnsupportedFormat when the device does not take it (read back after setting), the line
    // then left as it was.
    virtual Status SetFormat(const LineFormat& format) = 0;
    // The format the line runs with now.
    virtual Status GetFormat(LineFormat* format) = 0;

    // Raises (true) or lowers a modem control line; kNoModemLines where the device has none.
    virtual Status SetDtr(bool raised) = 0;
    virtual Status SetRts(bool raised) = 0;
    // Whether DTR and RTS are raised now, changing neither; kNoModemLines where the device has
    // none, so a caller can tell before it relies on them.
    virtual Status GetModemLines(bool* dtrRaised, bool* rtsRaised) = 0;
    // Reads the status lines; kNoModemLines where the device has none.
    virtual Status GetModemStatus(ModemStatus* status) = 0;

protected:
    Line() = default;
};

}  // namespace serial_line

#endif
