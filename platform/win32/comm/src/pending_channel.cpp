// SPDX-License-Identifier: MIT
#include "platform/win32/comm/src/pending_channel.h"

#include "platform/win32/api/winbase.h"

namespace win32 {

PendingChannel::~PendingChannel() {
    Stop();
}

bool PendingChannel::Start(std::function<void()> transfer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bStopped || m_bBusy)
        return false;
    // A thread of the face's own: it keeps away from the signals that end a session.
    if (!m_hThread)
        m_hThread = CreateThread(nullptr, 0, &PendingChannel::Run, this, 0, nullptr);
    if (!m_hThread)
        return false;
    m_transfer = std::move(transfer);
    m_bBusy = true;
    m_cond.notify_all();
    return true;
}

void PendingChannel::Stop() {
    HANDLE thread = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopped = true;
        thread = m_hThread;
        m_hThread = nullptr;
        m_cond.notify_all();
    }
    if (!thread)
        return;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

DWORD PendingChannel::Run(LPVOID self) {
    static_cast<PendingChannel*>(self)->Serve();
    return 0;
}

void PendingChannel::Serve() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_cond.wait(lock, [this] { return m_bBusy || m_bStopped; });
        if (!m_bBusy)
            return;
        std::function<void()> transfer = std::move(m_transfer);
        lock.unlock();
        transfer();
        lock.lock();
        m_bBusy = false;
    }
}

}  // namespace win32
