// SPDX-License-Identifier: MIT
// The common controls used by the program: the progress bar and the tooltip.
#ifndef KORVANE_PLATFORM_WIN32_API_COMMCTRL_H
#define KORVANE_PLATFORM_WIN32_API_COMMCTRL_H

#include "platform/win32/api/windef.h"
#include "platform/win32/api/winuser.h"

#define PROGRESS_CLASSA "msctls_progress32"
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)

// Registers the common control classes. Here they always exist; kept for the call's sake.
void InitCommonControls();

// The tooltip control (CreateWindowExA of TOOLTIPS_CLASSA, owned by a dialog). A tool is a
// control of the dialog (TTF_IDISHWND, uId its handle) or a rectangle of a window, such as an
// item of a combo box's list (uId the caller's own id). A tool's text shows when the pointer
// rests on it, and is what assistive technology reads as its description. Texts are copied;
// TTF_SUBCLASS is how the control learns of the pointer, and is taken for granted here.
#define TOOLTIPS_CLASSA "tooltips_class32"
#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02
#define TTF_IDISHWND 0x0001
#define TTF_CENTERTIP 0x0002
#define TTF_SUBCLASS 0x0010
#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_ADDTOOLA (WM_USER + 4)
#define TTM_DELTOOLA (WM_USER + 5)
#define TTM_UPDATETIPTEXTA (WM_USER + 12)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)

struct TTTOOLINFOA {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;  // the window the tool lies in (or, with TTF_IDISHWND, that owns it)
    UINT_PTR uId;
    RECT rect;  // the tool's area in hwnd's client coordinates, without TTF_IDISHWND
    HINSTANCE hinst;
    LPSTR lpszText;
    LPARAM lParam;
    void* lpReserved;
};
using LPTTTOOLINFOA = TTTOOLINFOA*;
// The sizes the control takes: up to lpszText, up to lParam, the whole record.
#define TTTOOLINFOA_V1_SIZE (offsetof(TTTOOLINFOA, lpszText) + sizeof(LPSTR))
#define TTTOOLINFOA_V2_SIZE (offsetof(TTTOOLINFOA, lParam) + sizeof(LPARAM))
#define TTTOOLINFOA_V3_SIZE sizeof(TTTOOLINFOA)
#define LPSTR_TEXTCALLBACKA (reinterpret_cast<LPSTR>(static_cast<LONG_PTR>(-1)))

#endif
