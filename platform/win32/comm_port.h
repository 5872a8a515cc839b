// The kernel object behind a COM port handle: the open device, guarded so that no thread ever
// uses its descriptor after CloseHandle has released it (or once the number is reused).
#ifndef KORVANE_PLATFORM_WIN32_COMM_PORT_H
#define KORVANE_PLATFORM_WIN32_COMM_PORT_H

#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "platform/win32/comm_lockfile.h"
#include "platform/win32/api/commapi.h"
#include "platform/win32/kernel/kernel_objects.h"

namespace win32 {

// What the port opened: the descriptor and what must be undone when it closes.
struct OpenedDevice {
    int fd = -1;
    bool isTerminal = false;
    bool exclusiveSet = false;   // we raised the terminal's exclusive flag
    bool lowLatencySet = false;  // we switched the driver to low latency
    DeviceLockFile lockFile;
};

class ComPort : public KernelObject {
public:
    explicit ComPort(OpenedDevice device);
    ~ComPort() override;
    ComPort(const ComPort&) = delete;
    ComPort& operator=(const ComPort&) = delete;

    // Wakes a write that is waiting, then releases the device once no call is using it.
    bool OnClose() override;

    bool IsTerminal() const { return m_bTerminal; }

    // Runs work(fd), which returns a BOOL, while the descriptor is held open. FALSE with
    // ERROR_INVALID_HANDLE once the port is closing; else what work returned (work sets the last
    // error when it fails).
    // The closing flag is tested before the guard too, so that a caller polling in a loop cannot
    // keep the close waiting for the guard.
    template <class Work>
    BOOL WithDescriptor(Work&& work) {
        if (IsClosing())
            return ClosedPort();
        std::shared_lock<std::shared_mutex> lock(m_fdGuard);
        if (m_fd < 0 || IsClosing())
            return ClosedPort();
        return work(m_fd);
    }

    // Takes up to `count` received bytes without waiting.
    BOOL ReadQueued(BYTE* buffer, DWORD count, DWORD* done);
    // Writes everything and waits for it to leave, within the write deadline of the timeouts.
    BOOL WriteAndDrain(const BYTE* data, DWORD count, DWORD* done);

    void SetTimeouts(const COMMTIMEOUTS& timeouts);
    void SetEventMask(DWORD mask);

private:
    bool IsClosing() const { return m_bClosing.load(std::memory_order_acquire); }
    static BOOL ClosedPort();
    COMMTIMEOUTS Timeouts() const;
    void ReleaseDevice();

    mutable std::shared_mutex m_fdGuard;  // shared by calls, exclusive for the close
    int m_fd = -1;
    int m_wakeFd = -1;  // eventfd signalled by the close, so that a waiting write gives up
    std::atomic<bool> m_bClosing{false};
    bool m_bTerminal = false;
    bool m_bLowLatencySet = false;
    DeviceLockFile m_lockFile;

    mutable std::mutex m_settingsMutex;
    COMMTIMEOUTS m_timeouts{MAXDWORD, 0, 0, 0, 0};  // reads return at once, writes have no limit
    DWORD m_eventMask = 0;
};

// The open port behind a handle; null with ERROR_INVALID_HANDLE for a closed handle, a handle of
// another kind or a device that is not a terminal.
std::shared_ptr<ComPort> FindTerminalPort(HANDLE handle);

}  // namespace win32

#endif
