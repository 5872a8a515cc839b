// SPDX-License-Identifier: MIT
#include "platform/win32/comm/src/comm_port.h"

#include <unistd.h>

#include "platform/win32/comm/src/comm_errors.h"

namespace win32 {
namespace {

serial_line::Deadline WriteDeadline(const COMMTIMEOUTS& timeouts, DWORD length) {
    if (timeouts.WriteTotalTimeoutMultiplier == 0 && timeouts.WriteTotalTimeoutConstant == 0)
        return serial_line::Deadline::Never();
    return serial_line::Deadline::AfterMs(std::uint64_t{timeouts.WriteTotalTimeoutMultiplier} *
                                              length +
                                          timeouts.WriteTotalTimeoutConstant);
}

// The timeouts the program sets (MAXDWORD, 0, 0) ask for a read that returns at once with what
// has arrived; how the driver finds out that nothing has is its own affair. With nothing queued
// it first waits in poll() for a byte, the close or this bound, so that a caller reading in a
// loop sleeps instead of spinning a processor; a byte ends the wait at once.
constexpr int kIdleReadWaitMs = 10;

bool EndsTheRead(serial_line::Error waited) {
    return waited == serial_line::Error::kAborted || waited == serial_line::Error::kClosed;
}

}  // namespace

ComPort::ComPort(std::unique_ptr<serial_line::Line> line, int otherFd)
    : m_line(std::move(line)), m_otherFd(otherFd) {}

ComPort::~ComPort() {
    OnClose();
}

bool ComPort::OnClose() {
    if (m_line)
        m_line->Close();
    if (m_otherFd >= 0)
        close(m_otherFd);
    m_otherFd = -1;
    return true;  // close(2) releases the descriptor even when it reports an error
}

BOOL ComPort::Read(BYTE* buffer, DWORD count, DWORD* done) {
    *done = 0;
    const serial_line::Status waited = m_line->WaitForInput(kIdleReadWaitMs);
    if (EndsTheRead(waited.error))
        return Succeeded(waited);
    std::size_t got = 0;
    const serial_line::Status status = m_line->ReadQueued(buffer, count, &got);
    *done = static_cast<DWORD>(got);  // 0: nothing queued, or the line hung up
    return Succeeded(status);
}

// Past the deadline the write has still succeeded, with the count that went out by then.
BOOL ComPort::WriteAndDrain(const BYTE* data, DWORD count, DWORD* done) {
    std::size_t sent = 0;
    const serial_line::Status status =
        m_line->Write(data, count, WriteDeadline(Timeouts(), count), &sent);
    *done = static_cast<DWORD>(sent);
    return status.error == serial_line::Error::kTimedOut ? TRUE : Succeeded(status);
}

void ComPort::SetTimeouts(const COMMTIMEOUTS& timeouts) {
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    m_timeouts = timeouts;
}

COMMTIMEOUTS ComPort::Timeouts() const {
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    return m_timeouts;
}

void ComPort::SetEventMask(DWORD mask) {
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    m_nEventMask = mask;
}

std::shared_ptr<ComPort> FindTerminalPort(HANDLE handle) {
    auto port = FindKernelObjectAs<ComPort>(handle);
    if (!port || !port->IsTerminal()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return port;
}

}  // namespace win32
