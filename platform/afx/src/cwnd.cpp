// SPDX-License-Identifier: MIT
#include "platform/afx/cwnd.h"

#include <map>
#include <memory>

#include "platform/afx/cmenu.h"
#include "platform/afx/exceptions.h"

namespace {

// The message being handled on this thread, for Default().
thread_local MSG t_currentMessage;

// Wrappers for windows that no framework object owns, like the temporary objects the framework
// hands out for a handle. They are few and small and live as long as the program.
std::map<HWND, std::unique_ptr<CWnd>>& TemporaryWindows() {
    static std::map<HWND, std::unique_ptr<CWnd>> map;
    return map;
}

// A framework exception that a handler lets escape is reported in a box; the program goes on.
LRESULT CallWindowProcGuarded(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return wnd->WindowProc(message, wParam, lParam);
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
        return 0;
    }
}

// Searches the most derived map first and then its bases, so a derived class's entry hides a
// base's entry for the same message. An entry without a function ends each list.
const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id) {
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e) {
            if (e->nMessage != message)
                continue;
            // Only commands compare code and id, and the id range includes both ends: an entry
            // from 100 to 105 takes 103 if the code matches.
            if (message == WM_COMMAND && (e->nCode != code || id < e->nID || id > e->nLastID))
                continue;
            return e;
        }
    }
    return nullptr;
}

}  // namespace

// The end of every chain: it has no base map, and its list holds just the terminator.
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

// GetMessageMap is virtual, so the search starts at the object's own class even when called from a
// base.
BOOL CCmdTarget::DispatchFromMaps(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam,
                                  LRESULT* pResult) {
    const AFX_MSGMAP_ENTRY* entry = FindEntry(GetMessageMap(), message, code, id);
    if (!entry)
        return FALSE;
    LRESULT result = entry->pfn(this, wParam, lParam);
    if (pResult)
        *pResult = result;
    return TRUE;
}

// Handlers reached this way get zero for wParam and lParam; the id and code serve only to find the
// entry.
BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode) {
    return DispatchFromMaps(WM_COMMAND, static_cast<UINT>(nCode), nID, 0, 0, nullptr);
}

// clang-format off
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()
// clang-format on

CWnd::~CWnd() {
    // The slot is cleared only if it still names this object, since another may have been attached
    // to the window since. Left in place, the pointer would outlive the object.
    if (m_hWnd && ::GetWindowLongPtrA(m_hWnd, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this))
        ::SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);
}

// The window's user data holds the object's address, so code that works with these windows must
// not store anything else there.
CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    return reinterpret_cast<CWnd*>(::GetWindowLongPtrA(hWnd, GWLP_USERDATA));
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!hWnd)
        return nullptr;
    if (CWnd* permanent = FromHandlePermanent(hWnd))
        return permanent;
    auto& temporaries = TemporaryWindows();
    // A temporary wrapper is not written to the user data: FromHandlePermanent still returns null
    // for the window, and no messages are routed to the wrapper.
    auto& slot = temporaries[hWnd];
    if (!slot) {
        slot = std::make_unique<CWnd>();
        slot->m_hWnd = hWnd;
    }
    return slot.get();
}

// Records the pairing on both sides, in m_hWnd and in the user data. The window's procedure is not
// replaced.
BOOL CWnd::Attach(HWND hWnd) {
    if (!hWnd || !::IsWindow(hWnd))
        return FALSE;
    m_hWnd = hWnd;
    ::SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return TRUE;
}

// Undoes Attach and hands back the handle; the window itself lives on.
HWND CWnd::Detach() {
    HWND hWnd = m_hWnd;
    if (hWnd && ::GetWindowLongPtrA(hWnd, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this))
        ::SetWindowLongPtrA(hWnd, GWLP_USERDATA, 0);
    m_hWnd = nullptr;
    return hWnd;
}

// A missing control gives a null handle, which Attach refuses with FALSE.
BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    return pParent ? Attach(::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID))) : FALSE;
}

CWnd* CWnd::GetDlgItem(int nID) const {
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}

void CWnd::GetWindowText(CString& text) const {
    text = CString::FromApiBuffer(GetWindowTextLength(), [&](LPSTR buffer, int size) {
        return ::GetWindowTextA(m_hWnd, buffer, size);
    });
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const {
    return FromHandle(::GetNextDlgTabItem(m_hWnd, pWndCtl ? pWndCtl->m_hWnd : nullptr, bPrevious));
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const {
    return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert));
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

// Handlers come first; the virtual DefWindowProc runs only when none took the message, which lets
// CDialog supply its own default.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_COMMAND) {
        // Commands go through OnCommand and OnCmdMsg, so a class can reroute them by overriding
        // either, as CDialog does to reach the application.
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *pResult = 0;
        return TRUE;
    }
    return DispatchFromMaps(message, 0, 0, wParam, lParam, pResult);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The low word is the id and the high word the notification: from a control, 0x03000065 means
    // id 101 with code 0x0300.
    UINT id = LOWORD(wParam);
    // Menus and accelerators carry no control: their notification counts as a plain command.
    int code = lParam == 0 ? CN_COMMAND : HIWORD(wParam);
    return OnCmdMsg(id, code);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Repeats the message as it arrived, from the thread's record, so changes a handler makes to its
// own arguments have no effect here.
LRESULT CWnd::Default() {
    return DefWindowProc(t_currentMessage.message, t_currentMessage.wParam,
                         t_currentMessage.lParam);
}

BOOL CWnd::DestroyWindow() {
    HWND hWnd = m_hWnd;
    if (!hWnd)
        return FALSE;
    BOOL result = ::DestroyWindow(hWnd);
    // Cleared only after the call, because handlers of WM_DESTROY run inside it and still need the
    // handle.
    m_hWnd = nullptr;
    return result;
}

LRESULT CWnd::CALLBACK_WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = FromHandlePermanent(hWnd);
    // No object is attached, as for messages sent during creation, so the system's default handles
    // them.
    if (!wnd)
        return ::DefWindowProcA(hWnd, message, wParam, lParam);
    // A handler may send messages that re-enter this procedure. Saving and restoring the record
    // lets a later Default() in the outer handler still see its own message. A CException cannot
    // skip the restore, as the guarded call catches it.
    MSG saved = t_currentMessage;
    t_currentMessage = MSG{hWnd, message, wParam, lParam, 0, {}};
    LRESULT result = CallWindowProcGuarded(wnd, message, wParam, lParam);
    t_currentMessage = saved;
    return result;
}
