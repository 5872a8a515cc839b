// SPDX-License-Identifier: MIT
#include "platform/win32/user/src/send_queue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <thread>

#include "platform/win32/user/src/window_table.h"
#include "platform/win32/api/winuser.h"

namespace win32 {
namespace {

std::thread::id& UiThreadId() {
    static std::thread::id id = std::this_thread::get_id();
    return id;
}

// Lives on the UI thread; every Qt event loop delivers its posted events, which is how a
// blocked sender gets through a modal dialog, a message box or a file dialog.
class SendPump : public QObject {
public:
    static constexpr QEvent::Type kServiceEvent = static_cast<QEvent::Type>(QEvent::User + 0x501);
    void customEvent(QEvent* event) override {
        if (event->type() == kServiceEvent)
            SendQueue::Instance().ServicePending();
    }
};

SendPump* Pump() {
    static SendPump* pump = new SendPump;  // lives as long as the process, on the UI thread
    return pump;
}

}  // namespace

SendQueue& SendQueue::Instance() {
    static SendQueue queue;
    return queue;
}

bool SendQueue::OnUiThread() {
    return std::this_thread::get_id() == UiThreadId();
}

void SendQueue::SetUiThread() {
    UiThreadId() = std::this_thread::get_id();
    Pump();
}

LRESULT SendQueue::SendFromOtherThread(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto send = std::make_shared<PendingSend>(PendingSend{hwnd, msg, wParam, lParam});
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!WindowTable::Instance().IsAlive(hwnd))
        return 0;
    m_queue.push_back(send);
    m_queueCond.notify_all();
    lock.unlock();
    WakeUiThread();
    lock.lock();
    m_doneCond.wait(lock, [&] { return send->done; });
    return send->result;
}

void SendQueue::WakeUiThread() {
    QCoreApplication::postEvent(Pump(), new QEvent(SendPump::kServiceEvent));
}

std::shared_ptr<SendQueue::PendingSend> SendQueue::TakeNext() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_queue.empty())
        return nullptr;
    auto send = m_queue.front();
    m_queue.pop_front();
    return send;
}

void SendQueue::ServicePending() {
    while (auto send = TakeNext()) {
        // The window procedure runs without the lock: it may open a modal loop of its own.
        LRESULT result = SendMessageA(send->hwnd, send->msg, send->wParam, send->lParam);
        std::lock_guard<std::mutex> lock(m_mutex);
        send->result = result;
        send->done = true;
        m_doneCond.notify_all();
    }
}

bool SendQueue::HasPending() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_queue.empty();
}

void SendQueue::WaitForSend(int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_queueCond.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                         [this] { return !m_queue.empty(); });
}

void SendQueue::CancelFor(HWND hwnd) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        if ((*it)->hwnd == hwnd) {
            (*it)->done = true;
            it = m_queue.erase(it);
        } else {
            ++it;
        }
    }
    m_doneCond.notify_all();
}

}  // namespace win32
