// SPDX-License-Identifier: MIT
// Where an overlapped transfer goes on after its call has returned ERROR_IO_PENDING: one thread
// of the port's, for one direction, running one transfer at a time. Internal.
#ifndef KORVANE_PLATFORM_WIN32_COMM_SRC_PENDING_CHANNEL_H
#define KORVANE_PLATFORM_WIN32_COMM_SRC_PENDING_CHANNEL_H

#include <condition_variable>
#include <functional>
#include <mutex>

#include "platform/win32/api/windef.h"

namespace win32 {

class PendingChannel {
public:
    PendingChannel() = default;
    ~PendingChannel();
    PendingChannel(const PendingChannel&) = delete;
    PendingChannel& operator=(const PendingChannel&) = delete;

    // Runs `transfer` on the channel's thread (started on first use), then, with the channel
    // free for the next transfer, `complete`. False, running nothing, when the channel has
    // stopped or another transfer is still under way.
    bool Start(std::function<void()> transfer, std::function<void()> complete);
    // Lets the transfer under way finish (the port's close has woken it) and ends the thread.
    // Nothing starts afterwards.
    void Stop();
    bool HasStopped();

private:
    static DWORD Run(LPVOID self);
    void Serve();

    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::function<void()> m_transfer;
    std::function<void()> m_complete;
    bool m_bBusy = false;
    bool m_bStopped = false;
    HANDLE m_hThread = nullptr;
};

}  // namespace win32

#endif
