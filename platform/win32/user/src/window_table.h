// SPDX-License-Identifier: MIT
// The window manager's records behind HWND values. Internal to the platform layer.
// Records are created, changed and destroyed on the user-interface thread; other threads only ask
// whether a window is still alive (for sends).
#ifndef KORVANE_PLATFORM_WIN32_USER_SRC_WINDOW_TABLE_H
#define KORVANE_PLATFORM_WIN32_USER_SRC_WINDOW_TABLE_H

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/api/winuser.h"
#include "platform/win32/user/src/menus.h"

class QEventLoop;
class QTimer;
class QPainter;

namespace win32 {

enum class WindowKind {
    Dialog,
    PushButton,
    GroupBox,
    Static,
    Icon,
    ComboBox,
    ComboList,  // the list of a combo box, a window of its own as on Windows
    Progress,
    Tooltip,
    Other
};

struct ModalState;

struct WindowRecord {
    HWND hwnd = nullptr;
    HWND parent = nullptr;   // the dialog of a control
    HWND owner = nullptr;    // the owner of a dialog or of a popup (a tooltip)
    HWND partner = nullptr;  // a combo box's list, and the list's combo box
    WindowKind kind = WindowKind::Other;
    QPointer<QWidget> widget;
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;
    WNDPROC proc = nullptr;      // the window procedure: a control's class, DefDlgProc for dialogs
    LONG_PTR userData = 0;       // GWLP_USERDATA: the framework's object for the window
    DLGPROC dlgProc = nullptr;   // a dialog's procedure, which DefDlgProc asks first
    LONG_PTR msgResult = 0;      // DWLP_MSGRESULT
    LONG_PTR dlgUser = 0;        // DWLP_USER
    std::vector<HWND> children;  // controls of a dialog, in template order
    std::map<UINT_PTR, QTimer*> timers;
    std::unique_ptr<HMENU__> systemMenu;  // made on first use, gone with the window
    HICON icons[2] = {nullptr, nullptr};
    WORD uiState = 0;           // UISF_ flags (WM_QUERYUISTATE): the cues hidden in this window
    bool inPaintEvent = false;  // Qt is painting the window: BeginPaint may draw on it
    bool comboSorted = false;
    struct ModalState* modal = nullptr;  // a dialog that DialogBoxParam runs
};

// What DialogBoxParam keeps of a modal dialog, on its own stack: EndDialog fills it.
struct ModalState {
    QEventLoop* loop = nullptr;  // while the loop runs
    bool ended = false;
    INT_PTR result = 0;  // what a dialog destroyed without EndDialog gives
};

class WindowTable {
public:
    static WindowTable& Instance();

    HWND Add(std::unique_ptr<WindowRecord> record);
    // UI thread only: the record, or null for a window that is gone.
    WindowRecord* Find(HWND hwnd);
    // Any thread.
    bool IsAlive(HWND hwnd);
    void Remove(HWND hwnd);
    // The window a widget belongs to: the widget itself or its nearest registered ancestor.
    HWND FromWidget(const QWidget* widget);
    QWidget* LastVisibleDialog();
    // The popups a window owns (its tooltips), which go with it.
    std::vector<HWND> PopupsOwnedBy(HWND owner);

private:
    std::mutex m_mutex;
    std::uintptr_t m_nNextValue = 0x10000;
    std::map<std::uintptr_t, std::unique_ptr<WindowRecord>> m_records;
};

inline WindowRecord* FindWindowRecord(HWND hwnd) {
    return WindowTable::Instance().Find(hwnd);
}
inline QWidget* WidgetOf(HWND hwnd) {
    WindowRecord* r = FindWindowRecord(hwnd);
    return r ? r->widget.data() : nullptr;
}

// The dialog a window belongs to: the window itself for a dialog, else its parent.
HWND TopLevelOf(HWND hwnd);

// The visible dialog that came last (a modal one opens after its owner), or null.
QWidget* TopVisibleDialog();

}  // namespace win32

#endif
