// SPDX-License-Identifier: MIT
#include "platform/win32/comm/src/comm_port.h"

#include <unistd.h>

#include "platform/win32/comm/src/comm_errors.h"
#include "platform/win32/comm/src/overlapped_record.h"
#include "platform/win32/trace/trace.h"

namespace win32 {

// The port owns what it is given: CreateFileA passes either a line with -1, or no line and the
// descriptor of a device that is not a terminal.
ComPort::ComPort(std::unique_ptr<serial_line::Line> line, int otherFd, bool overlapped)
    : m_line(std::move(line)), m_otherFd(otherFd), m_bOverlapped(overlapped) {}

ComPort::~ComPort() {
    OnClose();
}

// The line has to close before the channels stop, or a transfer blocked on it would have nothing
// to wake it. The destructor calls this again after an explicit close; the descriptor is then -1,
// so a number the system has since reused is not closed by mistake.
bool ComPort::OnClose() {
    if (m_line)
        m_line->Close();  // wakes the transfers: they end as aborted
    m_reads.Stop();
    m_writes.Stop();
    if (m_otherFd >= 0)
        close(m_otherFd);
    m_otherFd = -1;
    return true;  // close(2) releases the descriptor even when it reports an error
}

BOOL ComPort::Complete(LPDWORD done, LPOVERLAPPED record, DWORD error, DWORD count) {
    if (done != nullptr)
        *done = count;
    if (record != nullptr)
        CompleteRecord(*record, error, count);
    return error == ERROR_SUCCESS ? TRUE : FailWith(error);
}

BOOL ComPort::Finish(PendingChannel& channel, const char* function, LPDWORD done,
                     LPOVERLAPPED record, DWORD count, std::function<DWORD(DWORD*)> rest) {
    // Without a record, or on a port not opened as overlapped, the transfer runs on the calling
    // thread and its result is final on return.
    if (record == nullptr || !m_bOverlapped) {
        const DWORD error = rest(&count);
        return Complete(done, record, error, count);
    }
    // The outcome passes from the transfer to its completion through the shared state.
    auto outcome = std::make_shared<std::pair<DWORD, DWORD>>(ERROR_SUCCESS, count);
    // Both functions hold copies of what they need, since they can outlive this call. The record
    // is held only as a pointer, so the caller must keep it in place until it completes.
    const bool started = channel.Start(
        [outcome, rest] { outcome->first = rest(&outcome->second); },
        [outcome, record] { CompleteRecord(*record, outcome->first, outcome->second); });
    if (!started) {
        // Windows queues a second transfer behind the first; here one at a time is pending.
        if (!channel.HasStopped())
            TraceFixme(function, "a second pending transfer is not supported, aborting it");
        // The refused record is completed too, so that it does not stay pending.
        CompleteRecord(*record, ERROR_OPERATION_ABORTED, count);
        return FailWith(ERROR_OPERATION_ABORTED);
    }
    return FailWith(ERROR_IO_PENDING);
}

void ComPort::SetTimeouts(const COMMTIMEOUTS& timeouts) {
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    m_timeouts = timeouts;
}

// Returns a copy taken under the lock, so a reader never sees a half-replaced set of timeouts.
COMMTIMEOUTS ComPort::Timeouts() const {
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    return m_timeouts;
}

void ComPort::SetEventMask(DWORD mask) {
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    m_nEventMask = mask;
}

// The returned pointer shares ownership, so the port outlives a close of its handle during the
// call.
std::shared_ptr<ComPort> FindTerminalPort(HANDLE handle) {
    auto port = FindKernelObjectAs<ComPort>(handle);
    if (!port || !port->IsTerminal()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return port;
}

}  // namespace win32
