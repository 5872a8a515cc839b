// SPDX-License-Identifier: MIT
// The line on Linux: a terminal device, taken with flock, TIOCEXCL and a lock file, and served
// through its non-blocking descriptor (poll, eventfds for the close and the wake).
#ifndef KORVANE_PLATFORM_SERIAL_LINE_SRC_LINE_POSIX_H
#define KORVANE_PLATFORM_SERIAL_LINE_SRC_LINE_POSIX_H

#include <atomic>
#include <memory>
#include <shared_mutex>
#include <string>

#include "platform/serial_line/line.h"
#include "platform/serial_line/lock_file.h"

namespace serial_line {

struct SavedSettings;

class TerminalLine final : public Line {
public:
    static std::unique_ptr<Line> OpenTerminal(const std::string& path, Status* status,
                                              Access access);
    ~TerminalLine() override;

    Status Close() override;
    WaitPoint Waitable() const override;
    Status ReadQueued(void* buffer, std::size_t max, std::size_t* got) override;
    Status WaitForInput(int timeoutMs) override;
    void Wake() override;
    bool IsHungUp() override;
    bool LowLatency() const override { return lowLatencySet_; }
    Status Write(const void* data, std::size_t length, const Deadline& deadline,
                 std::size_t* sent) override;
    Status WriteQueued(const void* data, std::size_t length, std::size_t* sent) override;
    Status QueuedInput(std::size_t* bytes) override;
    Status QueuedOutput(std::size_t* bytes) override;
    Status FlushInput() override;
    Status SetFormat(const LineFormat& format) override;
    Status GetFormat(LineFormat* format) override;
    Status SetDtr(bool raised) override;
    Status SetRts(bool raised) override;
    Status GetModemLines(bool* dtrRaised, bool* rtsRaised) override;
    Status GetModemStatus(ModemStatus* status) override;

private:
    explicit TerminalLine(int fd);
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
