// SPDX-License-Identifier: MIT
// Keyboard focus and the dialog manager's tab order (template order, WS_TABSTOP controls).
#include <QApplication>

#include "platform/win32/user/src/window_table.h"

namespace {

bool IsTabStop(HWND hwnd) {
    win32::WindowRecord* r = win32::FindWindowRecord(hwnd);
    return r && r->widget && (r->style & WS_TABSTOP) &&
           r->widget->isVisibleTo(r->widget->window()) && r->widget->isEnabled();
}

// The widget with the focus: the application's, or, when no window is active (as happens
// without a window manager), the focus widget of the top modal window or else of the window.
QWidget* FocusWidget() {
    if (QWidget* w = QApplication::focusWidget())
        return w;
    QWidget* window = QApplication::activeModalWidget();
    if (!window)
        window = QApplication::activeWindow();
    if (!window)
        window = win32::TopVisibleDialog();
    return window ? window->focusWidget() : nullptr;
}

}  // namespace

// A dialog whose own surface holds Qt's focus has no control with the focus: none has it. A
// combo box keeps the focus while its list is dropped down.
HWND GetFocus() {
    QWidget* widget = FocusWidget();
    HWND focus = widget ? win32::WindowTable::Instance().FromWidget(widget) : nullptr;
    win32::WindowRecord* record = win32::FindWindowRecord(focus);
    if (!record || record->kind == win32::WindowKind::Dialog)
        return nullptr;
    return record->kind == win32::WindowKind::ComboList ? record->partner : focus;
}

HWND GetActiveWindow() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? win32::WindowTable::Instance().FromWidget(modal) : nullptr;
}

HWND SetFocus(HWND hWnd) {
    HWND previous = GetFocus();
    QWidget* widget = win32::WidgetOf(hWnd);
    if (widget)
        widget->setFocus(Qt::OtherFocusReason);
    return previous;
}

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    win32::WindowRecord* dialog = win32::FindWindowRecord(hDlg);
    if (!dialog || dialog->children.empty())
        return nullptr;
    const auto& order = dialog->children;
    int n = static_cast<int>(order.size());
    int start = -1;
    for (int i = 0; i < n; ++i) {
        if (order[i] == hCtl)
            start = i;
    }
    if (start < 0)
        start = bPrevious ? 0 : n - 1;  // no control given: from the first (or last)
    int step = bPrevious ? -1 : 1;
    for (int k = 1; k <= n; ++k) {
        HWND candidate = order[((start + step * k) % n + n) % n];
        if (IsTabStop(candidate))
            return candidate;
    }
    return nullptr;
}
