// SPDX-License-Identifier: MIT
#include "platform/win32/comm/src/pending_channel.h"

#include <pthread.h>

#include "platform/win32/api/winbase.h"

namespace win32 {

PendingChannel::~PendingChannel() {
    Stop();
}

bool PendingChannel::Start(std::function<void()> transfer, std::function<void()> complete) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bStopped || m_bBusy)
        return false;
    // A thread of the face's own: it keeps away from the signals that end a session.
    if (!m_hThread)
        m_hThread = CreateThread(nullptr, 0, &PendingChannel::Run, this, 0, nullptr);
    if (!m_hThread)
        return false;
    m_transfer = std::move(transfer);
    m_complete = std::move(complete);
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

bool PendingChannel::HasStopped() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bStopped;
}

DWORD PendingChannel::Run(LPVOID self) {
    // Named, so that a look at the process tells the port's threads from the program's own.
    pthread_setname_np(pthread_self(), "korvane-comm");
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
        std::function<void()> complete = std::move(m_complete);
        lock.unlock();
        transfer();
        lock.lock();
        m_bBusy = false;  // before the completion, which lets the caller start the next one
        lock.unlock();
        complete();
        lock.lock();
    }
}

}  // namespace win32
