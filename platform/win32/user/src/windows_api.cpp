// SPDX-License-Identifier: MIT
// Window operations: existence, visibility, enabling, texts, ids, sizes, destruction.
#include <QEventLoop>
#include <QTimer>

#include "platform/win32/api/winbase.h"
#include "platform/win32/user/src/window_table.h"
#include "platform/win32/user/src/send_queue.h"
#include "platform/win32/user/src/text_util.h"
#include "platform/win32/trace/trace.h"

// Carries out the window calls by finding the record behind a handle and acting on its Qt widget,
// on its fields or through a message to its window procedure. A handle that is gone finds no
// record, and most calls then return FALSE, 0 or null. DestroyWindow is the one with a strict
// order: owned popups, WM_DESTROY, children, WM_NCDESTROY, the modal loop, then the record and its
// widget. It looks the record up again after each message, since a handler may have destroyed the
// window meanwhile.
BOOL IsWindow(HWND hWnd) {
    return win32::WindowTable::Instance().IsAlive(hWnd) ? TRUE : FALSE;
}

// Drops the record without sending any message. A null or already forgotten handle is ignored, so
// callers may pass a partner that is not set.
static void ForgetWindow(HWND hWnd) {
    win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    if (!record)
        return;
    // The timers are children of the widget, which may live on until its deferred deletion;
    // stopping them here prevents ticks for a handle that no longer exists. They are deleted later
    // because one of them may be ticking now.
    for (auto& timer : record->timers) {
        timer.second->stop();
        timer.second->deleteLater();
    }
    record->timers.clear();
    // Removed before the sends are cancelled, so a sender that wakes up already finds the window
    // dead.
    win32::WindowTable::Instance().Remove(hWnd);
    win32::SendQueue::Instance().CancelFor(hWnd);  // a blocked sender gets 0 and goes on
}

BOOL DestroyWindow(HWND hWnd) {
    win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    if (!record)
        return FALSE;
    // Popups go while the window's controls are still registered, so a tooltip can take its texts
    // back from them. PopupsOwnedBy returns a copy, which the recursive calls cannot disturb.
    for (HWND popup : win32::WindowTable::Instance().PopupsOwnedBy(hWnd))
        DestroyWindow(popup);
    SendMessageA(hWnd, WM_DESTROY, 0, 0);
    record = win32::FindWindowRecord(hWnd);
    // The WM_DESTROY handler destroyed the window itself, so the work is done.
    if (!record)
        return TRUE;
    std::vector<HWND> children = record->children;
    for (HWND child : children) {
        // The partner is read before the control's own record is freed on the next line.
        if (win32::WindowRecord* control = win32::FindWindowRecord(child))
            ForgetWindow(control->partner);  // a combo box's list goes with it
        ForgetWindow(child);
    }
    // The children are forgotten by now: GetDlgItem in this handler returns null for them.
    SendMessageA(hWnd, WM_NCDESTROY, 0, 0);
    record = win32::FindWindowRecord(hWnd);
    // Has to precede ForgetWindow, which frees the record that leads to the loop. The pointer is
    // null unless the loop is running.
    if (record && record->modal && record->modal->loop)
        record->modal->loop->exit(0);  // a modal dialog destroyed without EndDialog ends its loop
    // Copied out because the record is about to be freed. As a QPointer it turns null if the
    // widget is deleted in between, and a tooltip has none from the start.
    QPointer<QWidget> widget = record ? record->widget : nullptr;
    ForgetWindow(hWnd);
    if (widget) {
        widget->hide();
        // Deferred, as this call may come from inside one of the widget's own event handlers.
        widget->deleteLater();
    }
    return TRUE;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    QWidget* widget = win32::WidgetOf(hWnd);
    if (!widget)
        return FALSE;
    // Read before the switch: the result is the earlier visibility, not success. Showing a hidden
    // window returns FALSE.
    BOOL wasVisible = widget->isVisible();
    switch (nCmdShow) {
        case SW_HIDE:
            widget->hide();
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            widget->showMinimized();
            break;
        case SW_RESTORE:
            widget->showNormal();
            break;
        case SW_SHOWNORMAL:
        case SW_SHOW:
        case SW_SHOWDEFAULT:
            widget->show();
            break;
        default:
            win32::TraceFixme("ShowWindow", "nCmdShow " + std::to_string(nCmdShow) +
                                                " is not supported, showing the window");
            widget->show();
            break;
    }
    return wasVisible;
}

BOOL IsWindowVisible(HWND hWnd) {
    QWidget* widget = win32::WidgetOf(hWnd);
    return widget && widget->isVisible() ? TRUE : FALSE;
}

// A window disabled while it (or a window in it) has the focus loses it, and no window has the
// focus then: keys reach the dialog itself, as system keys. Qt would move the focus on by itself.
static void TakeTheFocusAwayFrom(QWidget* widget) {
    QWidget* window = widget->window();
    // The focus widget of this window, which is set even while another window is active.
    QWidget* focus = window->focusWidget();
    // Disabling a whole window leaves its inner focus alone; for a control, the focus goes to the
    // window itself.
    if (focus && (focus == widget || widget->isAncestorOf(focus)) && window != widget)
        window->setFocus(Qt::OtherFocusReason);
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    QWidget* widget = win32::WidgetOf(hWnd);
    if (!widget)
        return FALSE;
    // The result tells whether the window was disabled before the call, so disabling an enabled
    // window returns FALSE.
    BOOL wasDisabled = widget->isEnabled() ? FALSE : TRUE;
    // Must come before setEnabled, because Qt would pass the focus to the next widget as soon as
    // this one is disabled.
    if (!bEnable)
        TakeTheFocusAwayFrom(widget);
    widget->setEnabled(bEnable != FALSE);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hWnd) {
    QWidget* widget = win32::WidgetOf(hWnd);
    return widget && widget->isEnabled() ? TRUE : FALSE;
}

BOOL IsIconic(HWND hWnd) {
    QWidget* widget = win32::WidgetOf(hWnd);
    return widget && widget->isMinimized() ? TRUE : FALSE;
}

HWND GetParent(HWND hWnd) {
    win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    if (!record)
        return nullptr;
    // A dialog answers with its owner, a control with the dialog it sits in.
    return record->kind == win32::WindowKind::Dialog ? record->owner : record->parent;
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
    win32::WindowRecord* dialog = win32::FindWindowRecord(hDlg);
    if (!dialog)
        return nullptr;
    for (HWND child : dialog->children) {
        win32::WindowRecord* r = win32::FindWindowRecord(child);
        // The first match in template order wins when ids repeat. A child already destroyed leaves
        // its handle in the list, and its null record is skipped.
        if (r && r->id == nIDDlgItem)
            return child;
    }
    return nullptr;
}

// A result of 0 means either an unknown window or a control whose id is 0.
int GetDlgCtrlID(HWND hWnd) {
    win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    return record ? record->id : 0;
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR text) {
    return IsWindow(hWnd) ? static_cast<BOOL>(
                                SendMessageA(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)))
                          : FALSE;
}

int GetWindowTextA(HWND hWnd, LPSTR buffer, int nMaxCount) {
    // Emptied first, so the caller reads a terminated string even if the window does not answer
    // WM_GETTEXT.
    if (buffer && nMaxCount > 0)
        buffer[0] = '\0';
    return static_cast<int>(SendMessageA(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                         reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hWnd) {
    return static_cast<int>(SendMessageA(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL GetClientRect(HWND hWnd, LPRECT rect) {
    QWidget* widget = win32::WidgetOf(hWnd);
    if (!widget || !rect)
        return FALSE;
    *rect = RECT{};
    // The origin is always 0,0, so a widget of 300 by 200 gives {0, 0, 300, 200}. A minimized one
    // gives all zeros and still returns TRUE.
    if (!widget->isMinimized()) {  // a minimized window has no client area, as on Windows
        rect->right = widget->width();
        rect->bottom = widget->height();
    }
    return TRUE;
}

HWND GetAncestor(HWND hWnd, UINT gaFlags) {
    if (gaFlags == GA_ROOT)
        return win32::TopLevelOf(hWnd);
    win32::TraceFixme("GetAncestor",
                      "gaFlags " + std::to_string(gaFlags) + " is not supported, returning NULL");
    return nullptr;
}

namespace {

// The values a window keeps here: its user data, and a dialog's message result and user value.
bool IsKeptWindowLong(const char* function, int nIndex) {
    // Checks the index alone; whether this window has such a value is decided in WindowLongOf.
    // Other indexes are traced under the calling function's name.
    if (nIndex == GWLP_USERDATA || nIndex == DWLP_MSGRESULT ||
        nIndex == static_cast<int>(DWLP_USER))
        return true;
    win32::TraceFixme(function,
                      "nIndex " + std::to_string(nIndex) + " is not supported, returning 0");
    return false;
}

// The value behind an index: any window's user data, a dialog's message result and user value.
// Null for an index the window does not have.
LONG_PTR* WindowLongOf(HWND hWnd, int nIndex) {
    // The result points into the record, so it is to be used at once and not kept across a message
    // or DestroyWindow.
    win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    if (!record)
        return nullptr;
    if (nIndex == GWLP_USERDATA)
        return &record->userData;
    // User data was answered above for any kind of window; the remaining indexes exist for dialogs
    // alone.
    if (record->kind != win32::WindowKind::Dialog)
        return nullptr;
    if (nIndex == DWLP_MSGRESULT)
        return &record->msgResult;
    if (nIndex == static_cast<int>(DWLP_USER))
        return &record->dlgUser;
    return nullptr;
}

}  // namespace

LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex) {
    LONG_PTR* value =
        IsKeptWindowLong("GetWindowLongPtrA", nIndex) ? WindowLongOf(hWnd, nIndex) : nullptr;
    // An unsupported index, a dead window and a dialog index asked of a control all end here. As 0
    // can also be a stored value, the last error is what marks the failure.
    if (!value) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return *value;
}

LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    LONG_PTR* value =
        IsKeptWindowLong("SetWindowLongPtrA", nIndex) ? WindowLongOf(hWnd, nIndex) : nullptr;
    if (!value) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    // Saved before the overwrite, since the caller gets the old value. A first call on a fresh
    // window returns 0 without setting an error.
    const LONG_PTR previous = *value;
    *value = dwNewLong;
    return previous;
}
