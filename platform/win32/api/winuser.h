// SPDX-License-Identifier: MIT
// The window, message, timer, focus, menu, icon and accelerator subset of the Windows API.
#ifndef KORVANE_PLATFORM_WIN32_API_WINUSER_H
#define KORVANE_PLATFORM_WIN32_API_WINUSER_H

#include "platform/win32/api/windef.h"

// Window messages
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_ICONERASEBKGND 0x0027
#define WM_GETDLGCODE 0x0087
#define WM_SETICON 0x0080
#define WM_NCDESTROY 0x0082
#define WM_QUERYDRAGICON 0x0037
#define WM_NEXTDLGCTL 0x0028
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_KEYLAST 0x0108
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_CHANGEUISTATE 0x0127
#define WM_UPDATEUISTATE 0x0128
#define WM_QUERYUISTATE 0x0129
#define WM_CONTEXTMENU 0x007B
#define WM_USER 0x0400

// System commands
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120

// The UI state of a window tree (WM_CHANGEUISTATE): the action in the low word, the flags in
// the high word
#define UIS_SET 1
#define UIS_CLEAR 2
#define UIS_INITIALIZE 3
#define UISF_HIDEFOCUS 0x1
#define UISF_HIDEACCEL 0x2
#define UISF_ACTIVE 0x4

// Dialog messages
#define DM_GETDEFID (WM_USER + 0)
#define DC_HASDEFID 0x534B

// Button notifications and messages
#define BN_CLICKED 0

// Combo box messages
#define CB_ERR (-1)
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_ADDSTRING 0x0143
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETDROPPEDSTATE 0x0157

// Combo box notifications (WM_COMMAND from the box): the user changed the selection, the box got
// the focus, its list is about to drop down.
#define CBN_SELCHANGE 1
#define CBN_SETFOCUS 3
#define CBN_DROPDOWN 7

// List box messages a combo box's list answers
#define LB_ERR (-1)
#define LB_GETITEMRECT 0x0198

// WM_SETICON kinds
#define ICON_SMALL 0
#define ICON_BIG 1

// System metrics
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXSMICON 49
#define SM_CYSMICON 50

// ShowWindow
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOW 5
#define SW_SHOWDEFAULT 10
#define SW_MINIMIZE 6
#define SW_RESTORE 9

// Menus
#define MF_STRING 0x0000
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_SEPARATOR 0x0800
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400

// GetNextDlgTabItem / GetWindow
#define GW_HWNDNEXT 2
#define GW_CHILD 5

// Message boxes
#define MB_OK 0x00000000
#define MB_OKCANCEL 0x00000001
#define MB_YESNOCANCEL 0x00000003
#define MB_YESNO 0x00000004
#define MB_TYPEMASK 0x0000000F
#define MB_ICONHAND 0x00000010
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONQUESTION 0x00000020
#define MB_ICONEXCLAMATION 0x00000030
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0

// Resource types
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

using WNDPROC = LRESULT(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
// A dialog procedure, which the dialog manager asks first about every message of its dialog:
// FALSE leaves the message to the dialog manager's default (DefDlgProc); TRUE means handled,
// the result in DWLP_MSGRESULT. For WM_INITDIALOG and WM_QUERYDRAGICON the return value is the
// result itself.
using DLGPROC = INT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
using HOOKPROC = LRESULT(CALLBACK*)(int code, WPARAM wParam, LPARAM lParam);
struct HHOOK__;
using HHOOK = HHOOK__*;
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

// Messages. A send from the window's own thread calls the window procedure at once; a send from
// another thread blocks until the window's thread has handled it. A window that is gone gives 0.
LRESULT SendMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The default of a plain window: its text and icons, the system commands, WM_CLOSE destroying
// it. A dialog's own defaults are DefDlgProc's.
LRESULT DefWindowProcA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The window procedure of dialogs: asks the dialog procedure, and does the dialog manager's
// default for what that leaves (WM_CLOSE as IDCANCEL, DM_GETDEFID, WM_NEXTDLGCTL), the rest as
// DefWindowProc. A dialog procedure never calls it for its own message: that would ask it again.
LRESULT DefDlgProcA(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

// Waits of the user-interface thread that serve sends. A thread's message queue here holds what
// other threads send to its windows (QS_SENDMESSAGE); posted messages, timers and input are the
// modal loops' to dispatch and are not looked at. MsgWaitForMultipleObjects returns
// WAIT_OBJECT_0 + i for the first of the objects that is signalled, WAIT_OBJECT_0 + nCount when
// a send waits, or WAIT_TIMEOUT. PeekMessage with PM_QS_SENDMESSAGE runs the waiting sends and
// reports no message (FALSE). Plain waits (WaitForSingleObject) serve nothing, as on Windows.
#define QS_SENDMESSAGE 0x0040
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002
#define PM_QS_SENDMESSAGE (QS_SENDMESSAGE << 16)
DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll,
                                DWORD dwMilliseconds, DWORD dwWakeMask);
BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);

// Windows. CreateWindowExA makes the windows a dialog template does not hold: here the tooltip
// control (commctrl.h), a popup owned by hWndParent and destroyed with it. Other classes give
// NULL (ERROR_CANNOT_FIND_WND_CLASS).
#define CW_USEDEFAULT (static_cast<int>(0x80000000))
HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X,
                     int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                     HINSTANCE hInstance, LPVOID lpParam);
BOOL IsWindow(HWND hWnd);
BOOL DestroyWindow(HWND hWnd);
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL IsWindowVisible(HWND hWnd);
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL IsWindowEnabled(HWND hWnd);
BOOL IsIconic(HWND hWnd);
HWND GetParent(HWND hWnd);
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hWnd);
BOOL SetWindowTextA(HWND hWnd, LPCSTR text);
int GetWindowTextA(HWND hWnd, LPSTR buffer, int nMaxCount);
int GetWindowTextLengthA(HWND hWnd);
BOOL GetClientRect(HWND hWnd, LPRECT rect);

// A combo box's parts: its list is a window of its own (hwndList), which answers
// LB_GETITEMRECT for an item's rectangle. FALSE for a record whose cbSize is not its size.
struct COMBOBOXINFO {
    DWORD cbSize;
    RECT rcItem;
    RECT rcButton;
    DWORD stateButton;
    HWND hwndCombo;
    HWND hwndItem;
    HWND hwndList;
};
using PCOMBOBOXINFO = COMBOBOXINFO*;
BOOL GetComboBoxInfo(HWND hwndCombo, PCOMBOBOXINFO pcbi);
// The ancestor GA_ROOT: the dialog a control sits in, the window itself for a dialog.
HWND GetAncestor(HWND hWnd, UINT gaFlags);
#define GA_ROOT 2
// GWLP_USERDATA: the caller's own pointer for the window (the framework's object); and of a
// dialog, DWLP_MSGRESULT (what its procedure answers for a message it handled) and DWLP_USER.
// 0 for a window that is gone or an index it does not have.
LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex);
LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
#define GWLP_USERDATA (-21)
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC (DWLP_MSGRESULT + sizeof(LRESULT))
#define DWLP_USER (DWLP_DLGPROC + sizeof(DLGPROC))

// Modal dialog boxes from the module's templates. DialogBoxParam creates the dialog hidden,
// sends WM_INITDIALOG with the first tab stop and initParam (the focus goes there when that
// returns TRUE), shows it and runs a modal loop until EndDialog, then destroys the window and
// returns the result given to EndDialog; 0 when the window was destroyed instead, -1 when the
// template is missing. The loop keeps dispatching:
// timers, posts and sends from other threads are handled while the box is open.
INT_PTR DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                        DLGPROC lpDialogFunc, LPARAM dwInitParam);
// Hides the dialog and ends its modal loop (at once, or before it starts when called during
// WM_INITDIALOG).
BOOL EndDialog(HWND hDlg, INT_PTR nResult);
// The modal window the user works in (the topmost modal dialog or box), or null.
HWND GetActiveWindow();

// Message filters: every key message for a dialog is offered to the WH_MSGFILTER hooks of the
// user-interface thread (code MSGF_DIALOGBOX, lParam the MSG*) before the dialog manager sees
// it; a hook that returns nonzero has consumed it. The newest hook is asked first; when none
// consumes it, the dialog manager has the message (IsDialogMessage).
#define WH_MSGFILTER (-1)
#define MSGF_DIALOGBOX 0
HHOOK SetWindowsHookExA(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId);
BOOL UnhookWindowsHookEx(HHOOK hhk);

// Focus and dialog navigation
HWND GetFocus();
HWND SetFocus(HWND hWnd);
HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
BOOL IsDialogMessageA(HWND hDlg, LPMSG msg);
short GetKeyState(int nVirtKey);

// Timers: one per window and id; setting it again restarts it; periods below 10 ms run at 10 ms.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);
#define USER_TIMER_MINIMUM 0x0000000A

// Painting and icons
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT ps);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* ps);
BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon);
int GetSystemMetrics(int nIndex);
BOOL InvalidateRect(HWND hWnd, const RECT* rect, BOOL bErase);

// Resources of a module
HICON LoadIconA(HINSTANCE hInstance, LPCSTR name);
HACCEL LoadAcceleratorsA(HINSTANCE hInstance, LPCSTR name);
int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR buffer, int cchBufferMax);
int TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG msg);

// Menus
HMENU GetSystemMenu(HWND hWnd, BOOL bRevert);
BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
int GetMenuItemCount(HMENU hMenu);
UINT GetMenuItemID(HMENU hMenu, int nPos);
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
int GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR buffer, int cchMax, UINT flags);

// Message boxes: caption, then the buttons of the type, in the UI's language.
int MessageBoxA(HWND hWnd, LPCSTR text, LPCSTR caption, UINT uType);

// The names without A: texts are UTF-8 here, so there is one form of each call.
inline LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SendMessageA(hWnd, msg, wParam, lParam);
}
inline BOOL PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return PostMessageA(hWnd, msg, wParam, lParam);
}
inline LRESULT DefWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}
inline LRESULT DefDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefDlgProcA(hDlg, msg, wParam, lParam);
}
inline BOOL SetWindowText(HWND hWnd, LPCSTR text) {
    return SetWindowTextA(hWnd, text);
}
inline int GetWindowText(HWND hWnd, LPSTR buffer, int nMaxCount) {
    return GetWindowTextA(hWnd, buffer, nMaxCount);
}
inline BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                        UINT wRemoveMsg) {
    return PeekMessageA(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg);
}
inline BOOL IsDialogMessage(HWND hDlg, LPMSG msg) {
    return IsDialogMessageA(hDlg, msg);
}
inline HICON LoadIcon(HINSTANCE hInstance, LPCSTR name) {
    return LoadIconA(hInstance, name);
}
inline HACCEL LoadAccelerators(HINSTANCE hInstance, LPCSTR name) {
    return LoadAcceleratorsA(hInstance, name);
}
inline int LoadString(HINSTANCE hInstance, UINT uID, LPSTR buffer, int cchBufferMax) {
    return LoadStringA(hInstance, uID, buffer, cchBufferMax);
}
inline int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, LPMSG msg) {
    return TranslateAcceleratorA(hWnd, hAccTable, msg);
}
inline BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
    return AppendMenuA(hMenu, uFlags, uIDNewItem, lpNewItem);
}
inline int GetMenuString(HMENU hMenu, UINT uIDItem, LPSTR buffer, int cchMax, UINT flags) {
    return GetMenuStringA(hMenu, uIDItem, buffer, cchMax, flags);
}
inline INT_PTR DialogBoxParam(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                              DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    return DialogBoxParamA(hInstance, lpTemplateName, hWndParent, lpDialogFunc, dwInitParam);
}
inline int MessageBox(HWND hWnd, LPCSTR text, LPCSTR caption, UINT uType) {
    return MessageBoxA(hWnd, text, caption, uType);
}

#endif
