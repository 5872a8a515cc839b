#include "platform/win32/comm_port.h"

#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win32/comm_driver.h"
#include "platform/win32/comm_errors.h"
#include "platform/win32/comm_transfer.h"

namespace win32 {
namespace {

Deadline WriteDeadline(const COMMTIMEOUTS& timeouts, DWORD length) {
    if (timeouts.WriteTotalTimeoutMultiplier == 0 && timeouts.WriteTotalTimeoutConstant == 0) {
        return Deadline::Never();
    }
    return Deadline::AfterMs(std::uint64_t{timeouts.WriteTotalTimeoutMultiplier} * length +
                             timeouts.WriteTotalTimeoutConstant);
}

BOOL FinishWrite(const TransferResult& result, DWORD* done) {
    *done = result.count;
    switch (result.status) {
        case TransferStatus::kDone:
        case TransferStatus::kTimedOut:
            return TRUE;
        case TransferStatus::kAborted:
            return FailWith(ERROR_OPERATION_ABORTED);
        case TransferStatus::kFailed:
            break;
    }
    return FailWithErrno(result.errnoValue);
}

}  // namespace

ComPort::ComPort(OpenedDevice device)
    : m_fd(device.fd),
      m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      m_bTerminal(device.isTerminal),
      m_bLowLatencySet(device.lowLatencySet),
      m_lockFile(std::move(device.lockFile)) {}

ComPort::~ComPort() {
    ReleaseDevice();
    if (m_wakeFd >= 0)
        close(m_wakeFd);
}

bool ComPort::OnClose() {
    m_bClosing.store(true, std::memory_order_release);
    if (m_wakeFd >= 0)
        eventfd_write(m_wakeFd, 1);
    std::unique_lock<std::shared_mutex> lock(m_fdGuard);
    ReleaseDevice();
    return true;  // close(2) releases the descriptor even when it reports an error
}

// Called with the guard held exclusively (or from the destructor, when nobody else can call).
void ComPort::ReleaseDevice() {
    if (m_fd < 0)
        return;
    if (m_bTerminal) {
        if (m_bLowLatencySet)
            DisableLowLatency(m_fd);
        // The exclusive flag belongs to the terminal, not to our descriptor: a pty slave would
        // keep it after the close and turn the next opener away.
        ioctl(m_fd, TIOCNXCL);
    }
    close(m_fd);
    m_fd = -1;
    m_lockFile.Release();
}

BOOL ComPort::ClosedPort() {
    return FailWith(ERROR_INVALID_HANDLE);
}

BOOL ComPort::ReadQueued(BYTE* buffer, DWORD count, DWORD* done) {
    *done = 0;
    return WithDescriptor([&](int fd) {
        ssize_t n;
        do {
            n = read(fd, buffer, count);
        } while (n < 0 && errno == EINTR);
        // A read that ran into the close hands nothing back: the port is gone for its caller.
        if (IsClosing())
            return FailWith(ERROR_OPERATION_ABORTED);
        if (n < 0 && errno != EAGAIN)
            return FailWithErrno(errno);
        *done = n > 0 ? static_cast<DWORD>(n) : 0;  // 0: nothing queued, or the line hung up
        return TRUE;
    });
}

BOOL ComPort::WriteAndDrain(const BYTE* data, DWORD count, DWORD* done) {
    *done = 0;
    const Deadline deadline = WriteDeadline(Timeouts(), count);
    return WithDescriptor([&](int fd) {
        return FinishWrite(win32::WriteAndDrain(fd, m_wakeFd, data, count, deadline), done);
    });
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
    m_eventMask = mask;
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
