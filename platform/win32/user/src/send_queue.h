// SPDX-License-Identifier: MIT
// Sends from other threads to windows of the user-interface thread. The sender blocks until the
// UI thread has run the window procedure; every loop the UI thread runs services the queue.
#ifndef KORVANE_PLATFORM_WIN32_USER_SRC_SEND_QUEUE_H
#define KORVANE_PLATFORM_WIN32_USER_SRC_SEND_QUEUE_H

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/win32/api/windef.h"

namespace win32 {

class SendQueue {
public:
    static SendQueue& Instance();

    // Called on a thread other than the UI thread. Returns the handler's result, or 0 when the
    // window is gone before or while the send waits.
    LRESULT SendFromOtherThread(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // UI thread: runs every pending send. Safe to call from any loop, nested or not.
    void ServicePending();
    // UI thread: completes the sends still waiting for a window that is being destroyed.
    void CancelFor(HWND hwnd);
    // Whether a send waits to be run.
    bool HasPending();
    // UI thread: returns when a send is waiting, at once if one is, or after timeoutMs.
    void WaitForSend(int timeoutMs);

    // The thread that owns the windows (the one that created the application).
    static bool OnUiThread();
    static void SetUiThread();

private:
    struct PendingSend {
        HWND hwnd;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result = 0;
        bool done = false;
    };
    void WakeUiThread();
    std::shared_ptr<PendingSend> TakeNext();

    std::mutex m_mutex;
    std::condition_variable m_doneCond;   // senders wait here
    std::condition_variable m_queueCond;  // a UI thread waiting for a send waits here
    std::deque<std::shared_ptr<PendingSend>> m_queue;
};

}  // namespace win32

#endif
