// SPDX-License-Identifier: MIT
// The kernel object behind a COM port handle: the serial line it opened, with the timeouts and
// event mask the program set for it, and the threads on which its overlapped transfers go on.
#ifndef KORVANE_PLATFORM_WIN32_COMM_SRC_COMM_PORT_H
#define KORVANE_PLATFORM_WIN32_COMM_SRC_COMM_PORT_H

#include <memory>
#include <mutex>

#include "platform/serial_line/line.h"
#include "platform/win32/api/commapi.h"
#include "platform/win32/comm/src/pending_channel.h"
#include "platform/win32/comm/src/read_rule.h"
#include "platform/win32/kernel/kernel_objects.h"

namespace win32 {

class ComPort : public KernelObject {
public:
    // A port on a terminal, or (line null) on a device that is not one: that device is held
    // open (and flock'ed, as a terminal would be) by otherFd until the handle closes, but no
    // comm call works on it. An overlapped port (FILE_FLAG_OVERLAPPED) lets a transfer with a
    // record go on after its call; on any other, every transfer finishes in its call.
    ComPort(std::unique_ptr<serial_line::Line> line, int otherFd, bool overlapped);
    ~ComPort() override;
    ComPort(const ComPort&) = delete;
    ComPort& operator=(const ComPort&) = delete;

    // Wakes any call and transfer that is waiting, lets the transfers finish (aborted), then
    // releases the device.
    bool OnClose() override;
    DWORD FileType() const override { return FILE_TYPE_CHAR; }

    bool IsTerminal() const { return m_line != nullptr; }
    // The line of a terminal port; only for ports that are one.
    serial_line::Line& Line() { return *m_line; }

    // ReadFile and WriteFile on this port (see commapi.h); record may be null.
    BOOL Read(BYTE* buffer, DWORD count, LPDWORD done, LPOVERLAPPED record);
    BOOL Write(const BYTE* data, DWORD count, LPDWORD done, LPOVERLAPPED record);

    void SetTimeouts(const COMMTIMEOUTS& timeouts);
    void SetEventMask(DWORD mask);

private:
    COMMTIMEOUTS Timeouts() const;
    // One look at the queue; true when that ends the read by its rule.
    bool TakeQueued(const ReadRule& rule, BYTE* buffer, DWORD count, DWORD* got,
                    serial_line::Status* status);
    // The rest of a read that must wait, until its rule ends it.
    serial_line::Status WaitAndTake(const ReadRule& rule, BYTE* buffer, DWORD count, DWORD* got);
    // Ends a transfer in its call: the count, the record, the result.
    static BOOL Complete(LPDWORD done, LPOVERLAPPED record, DWORD error, DWORD count);
    // Runs the part of a transfer that waits: in the call, or on the channel with the call
    // returning ERROR_IO_PENDING. `rest` returns the transfer's Windows error and adds to *count.
    BOOL Finish(PendingChannel& channel, const char* function, LPDWORD done, LPOVERLAPPED record,
                DWORD count, std::function<DWORD(DWORD*)> rest);

    std::unique_ptr<serial_line::Line> m_line;
    int m_otherFd = -1;
    const bool m_bOverlapped;

    mutable std::mutex m_settingsMutex;
    // As a driver starts: no timeouts, so a read waits for every byte it asks for.
    COMMTIMEOUTS m_timeouts{0, 0, 0, 0, 0};
    DWORD m_nEventMask = 0;

    PendingChannel m_reads;
    PendingChannel m_writes;
};

// The open port behind a handle; null with ERROR_INVALID_HANDLE for a closed handle, a handle of
// another kind or a device that is not a terminal.
std::shared_ptr<ComPort> FindTerminalPort(HANDLE handle);

}  // namespace win32

#endif
