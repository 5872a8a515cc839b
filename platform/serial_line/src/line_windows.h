// SPDX-License-Identifier: MIT
// The line on Windows: a COM port opened with share mode 0 and overlapped I/O.
//
// Receiving: one overlapped ReadFile of one byte is kept under way into the line's own buffer,
// without timeouts, so that it completes with the first byte that arrives, and not before;
// what the driver holds besides is then read at once, within a bound (held_read_windows.h). Its
// event is the line's input event: set while received bytes wait in the buffer, or once the line
// has hung up. ReadQueued hands the buffer out and starts the next read when it is empty.
//
// Sending: one overlapped WriteFile at a time, from the line's own buffer. Its event is the
// output event: set while no write is under way, so the line takes more bytes.
//
// Both events are manual-reset and level-like, as poll() reports a descriptor: a caller waits
// on them with WaitForMultipleObjects beside other lines, then calls in.
#ifndef KORVANE_PLATFORM_SERIAL_LINE_SRC_LINE_WINDOWS_H
#define KORVANE_PLATFORM_SERIAL_LINE_SRC_LINE_WINDOWS_H

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "platform/serial_line/line.h"
#include "platform/serial_line/src/settings_windows.h"

namespace serial_line {

class ComLine final : public Line {
public:
    // `path` is "COMn" or a device path such as "\\.\COM12".
    static std::unique_ptr<Line> OpenPort(const std::string& path, Status* status, Access access);
    ~ComLine() override;

    Status Close() override;
    WaitPoint Waitable() const override;
    Status ReadQueued(void* buffer, std::size_t max, std::size_t* got) override;
    Status WaitForInput(int timeoutMs) override;
    void Wake() override;
    bool IsHungUp() override;
    bool LowLatency() const override { return false; }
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
    ComLine(HANDLE handle, Access access);
    Status Take();
    void Release();
    bool IsClosing() const { return closing_.load(std::memory_order_acquire); }
    Status MarkIfGone(Status status);

    // Called with readMutex_ held.
    Status StartRead();
    Status CollectRead();
    Status TakeQueued();
    void CancelRead();
    // Called with writeMutex_ held.
    Status CollectWrite(DWORD waitMs);
    std::size_t CancelWrite();
    Status WaitForWrite(const Deadline& deadline, bool closeEnds, std::size_t* unsent);
    Status Drain(const Deadline& deadline, bool closeEnds);
    void LetOutputLeave();
    Status SetModemLine(DWORD function, bool* level, bool raised);

    template <class Work>
    Status Guarded(Work&& work) {
        if (IsClosing())
            return Status{Error::kClosed, 0};
        std::shared_lock<std::shared_mutex> lock(handleGuard_);
        if (handle_ == INVALID_HANDLE_VALUE || IsClosing())
            return Status{Error::kClosed, 0};
        return MarkIfGone(work());
    }

    std::shared_mutex handleGuard_;  // shared by calls, exclusive for the close
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    const Access access_;
    HANDLE closeEvent_ = nullptr;  // set by Close, never reset: every wait gives up
    HANDLE wakeEvent_ = nullptr;   // auto-reset: set by Wake, taken by the wait it ends
    std::atomic<bool> closing_{false};
    std::atomic<bool> hungUp_{false};

    std::mutex readMutex_;
    OVERLAPPED readIo_{};    // the read under way: its event is the input event
    OVERLAPPED queuedIo_{};  // the read of what the driver holds, once a byte has come
    bool readUnderWay_ = false;
    std::vector<std::uint8_t> received_;  // the buffer the reads fill
    std::size_t receivedStart_ = 0;       // received_[start, end) is not handed out yet
    std::size_t receivedEnd_ = 0;

    std::mutex writeMutex_;
    OVERLAPPED writeIo_{};
    bool writeUnderWay_ = false;
    std::vector<std::uint8_t> sending_;  // the bytes of the write under way

    ModemLevels levels_;  // what DTR and RTS are set to, for every DCB we write
    SavedComSettings saved_;
    bool savedValid_ = false;
};

}  // namespace serial_line

#endif
