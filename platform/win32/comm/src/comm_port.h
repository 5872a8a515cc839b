// SPDX-License-Identifier: MIT
// The kernel object behind a COM port handle: the serial line it opened, with the timeouts and
// event mask the program set for it.
#ifndef KORVANE_PLATFORM_WIN32_COMM_SRC_COMM_PORT_H
#define KORVANE_PLATFORM_WIN32_COMM_SRC_COMM_PORT_H

#include <memory>
#include <mutex>

#include "platform/win32/api/commapi.h"
#include "platform/win32/kernel/kernel_objects.h"
#include "platform/serial_line/line.h"

namespace win32 {

class ComPort : public KernelObject {
public:
    // A port on a terminal, or (line null) on a device that is not one: that device is held
    // open (and flock'ed, as a terminal would be) by otherFd until the handle closes, but no
    // comm call works on it.
    ComPort(std::unique_ptr<serial_line::Line> line, int otherFd);
    ~ComPort() override;
    ComPort(const ComPort&) = delete;
    ComPort& operator=(const ComPort&) = delete;

    // Wakes any call that is waiting, then releases the device once no call is using it.
    bool OnClose() override;

    bool IsTerminal() const { return m_line != nullptr; }
    // The line of a terminal port; only for ports that are one.
    serial_line::Line& Line() { return *m_line; }

    // Takes up to `count` received bytes; see ReadFile.
    BOOL Read(BYTE* buffer, DWORD count, DWORD* done);
    // Writes everything and waits for it to leave, within the write deadline of the timeouts.
    BOOL WriteAndDrain(const BYTE* data, DWORD count, DWORD* done);

    void SetTimeouts(const COMMTIMEOUTS& timeouts);
    void SetEventMask(DWORD mask);

private:
    COMMTIMEOUTS Timeouts() const;

    std::unique_ptr<serial_line::Line> m_line;
    int m_otherFd = -1;

    mutable std::mutex m_settingsMutex;
    COMMTIMEOUTS m_timeouts{MAXDWORD, 0, 0, 0, 0};  // reads return at once, writes have no limit
    DWORD m_nEventMask = 0;
};

// The open port behind a handle; null with ERROR_INVALID_HANDLE for a closed handle, a handle of
// another kind or a device that is not a terminal.
std::shared_ptr<ComPort> FindTerminalPort(HANDLE handle);

}  // namespace win32

#endif
