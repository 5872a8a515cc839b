// SPDX-License-Identifier: MIT
// Sending, posting and default handling of window messages.
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include "platform/win32/user/src/control_procs.h"
#include "platform/win32/user/src/dialog_window.h"
#include "platform/win32/user/src/messages.h"
#include "platform/win32/user/src/send_queue.h"
#include "platform/win32/user/src/window_table.h"
#include "platform/win32/api/winuser.h"

namespace {

// A posted message travels as a Qt event to the UI thread and is dropped if the window is gone.
class PostedMessageEvent : public QEvent {
public:
    // Must differ from the send queue's own event, QEvent::User + 0x501, and lie in the user
    // range, as Qt passes only such events to customEvent.
    static constexpr Type kType = static_cast<Type>(QEvent::User + 0x502);
    PostedMessageEvent(HWND h, UINT m, WPARAM w, LPARAM l)
        : QEvent(kType), hwnd(h), msg(m), wParam(w), lParam(l) {}
    HWND hwnd;
    UINT msg;
    // Both parameters travel as plain values and the poster does not wait, so anything they point
    // to must stay valid until delivery.
    WPARAM wParam;
    LPARAM lParam;
};

class PostReceiver : public QObject {
public:
    void customEvent(QEvent* event) override {
        if (event->type() != PostedMessageEvent::kType)
            return;
        auto* posted = static_cast<PostedMessageEvent*>(event);
        // Runs on the receiver's thread and drops the result. SendMessageA looks the window up
        // again, so one destroyed since the post is skipped.
        SendMessageA(posted->hwnd, posted->msg, posted->wParam, posted->lParam);
    }
};

PostReceiver* Receiver() {
    static PostReceiver* receiver = new PostReceiver;  // created on the UI thread at start-up
    return receiver;
}

}  // namespace

namespace win32 {
// Has to run on the UI thread before anything is posted: a QObject belongs to the thread that
// creates it, and Qt delivers its events there.
void EnsureMessageObjects() {
    Receiver();
}
}  // namespace win32

LRESULT SendMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The queue blocks this caller until the UI thread calls SendMessageA again with the same
    // arguments, which then takes the direct path below.
    if (!win32::SendQueue::OnUiThread()) {
        return win32::SendQueue::Instance().SendFromOtherThread(hWnd, msg, wParam, lParam);
    }
    win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    if (!record)
        return 0;
    WNDPROC proc = record->proc ? record->proc : DefWindowProcA;
    return proc(hWnd, msg, wParam, lParam);
}

BOOL PostMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!win32::WindowTable::Instance().IsAlive(hWnd))
        return FALSE;
    // postEvent may be called from any thread and takes ownership of the event.
    QCoreApplication::postEvent(Receiver(), new PostedMessageEvent(hWnd, msg, wParam, lParam));
    return TRUE;
}

LRESULT DefWindowProcA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    if (!record)
        return 0;
    if (record->kind == win32::WindowKind::Dialog)
        return win32::DefTopLevelProc(*record, msg, wParam, lParam);
    return win32::DefChildProc(*record, msg, wParam, lParam);
}
