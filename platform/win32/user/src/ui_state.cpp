// SPDX-License-Identifier: MIT
#include "platform/win32/user/src/ui_state.h"

#include <QApplication>
#include <QEvent>

namespace win32 {
namespace {

constexpr WORD kStateFlags = UISF_HIDEFOCUS | UISF_HIDEACCEL | UISF_ACTIVE;

enum class InputKind { None, Key, MouseButton };

// The last input event, as the system keeps it (UI thread only).
InputKind& LastInput() {
    static InputKind kind = InputKind::None;
    return kind;
}

class LastInputWatcher : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                LastInput() = InputKind::Key;
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                LastInput() = InputKind::MouseButton;
                break;
            default:
                break;
        }
        return false;
    }
};

// UIS_INITIALIZE shows the cues after a key and hides them after a mouse button. Before any
// input (the program's first window) they hide, as for a program started by a click.
WORD ResolvedAction(WORD action) {
    if (action != UIS_INITIALIZE)
        return action;
    return LastInput() == InputKind::Key ? UIS_CLEAR : UIS_SET;
}

WORD Applied(WORD state, WORD action, WORD flags) {
    return action == UIS_SET ? static_cast<WORD>(state | flags) : static_cast<WORD>(state & ~flags);
}

bool IsAction(WORD action) {
    return action == UIS_SET || action == UIS_CLEAR || action == UIS_INITIALIZE;
}

// A control hands the change to its dialog, which decides for the whole tree and tells every
// window of it only when the state really changes.
void ChangeUiState(WindowRecord& record, WPARAM wParam) {
    const WORD flags = HIWORD(wParam) & kStateFlags;
    if (!IsAction(LOWORD(wParam)) || flags == 0)
        return;
    if (record.kind != WindowKind::Dialog) {
        SendMessageA(record.parent, WM_CHANGEUISTATE, wParam, 0);
        return;
    }
    const WORD action = ResolvedAction(LOWORD(wParam));
    if (Applied(record.uiState, action, flags) != record.uiState)
        SendMessageA(record.hwnd, WM_UPDATEUISTATE, MAKEWPARAM(action, flags), 0);
}

void UpdateUiState(WindowRecord& record, WPARAM wParam) {
    const WORD flags = HIWORD(wParam) & kStateFlags;
    if (!IsAction(LOWORD(wParam)) || flags == 0)
        return;
    const WORD action = ResolvedAction(LOWORD(wParam));
    record.uiState = Applied(record.uiState, action, flags);
    if (record.widget)
        record.widget->update();
    if (record.kind != WindowKind::Dialog)
        return;
    const std::vector<HWND> children = record.children;  // a send may change the record
    for (HWND child : children)
        SendMessageA(child, WM_UPDATEUISTATE, MAKEWPARAM(action, flags), 0);
}

}  // namespace

void WatchLastInput() {
    qApp->installEventFilter(new LastInputWatcher(qApp));
}

bool DefUiStateProc(WindowRecord& record, UINT msg, WPARAM wParam, LRESULT& result) {
    switch (msg) {
        case WM_QUERYUISTATE:
            result = record.uiState;
            return true;
        case WM_CHANGEUISTATE:
            ChangeUiState(record, wParam);
            result = 0;
            return true;
        case WM_UPDATEUISTATE:
            UpdateUiState(record, wParam);
            result = 0;
            return true;
        default:
            return false;
    }
}

bool ShowsFocusRectangle(const QWidget* control) {
    if (!control->hasFocus())
        return false;
    WindowRecord* record = FindWindowRecord(WindowTable::Instance().FromWidget(control));
    return record && (record->uiState & UISF_HIDEFOCUS) == 0;
}

}  // namespace win32
