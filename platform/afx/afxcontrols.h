// SPDX-License-Identifier: MIT
// The control wrappers: thin objects over the control's messages.
#ifndef KORVANE_PLATFORM_AFX_AFXCONTROLS_H
#define KORVANE_PLATFORM_AFX_AFXCONTROLS_H

#include <windows.h>
#include <commctrl.h>

#include "platform/afx/cwnd.h"

class CStatic : public CWnd {};

class CButton : public CWnd {};

class CComboBox : public CWnd {
public:
    // Returns the new entry's index, or a negative value (CB_ERR, CB_ERRSPACE) on failure.
    int AddString(LPCTSTR text) {
        return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    }
    // An index of -1 clears the selection and also returns CB_ERR, so that result alone does not
    // prove a failure.
    int SetCurSel(int nSelect) {
        return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect), 0));
    }
    // CB_ERR (-1) when no entry is selected.
    int GetCurSel() const { return static_cast<int>(::SendMessageA(m_hWnd, CB_GETCURSEL, 0, 0)); }
    int GetCount() const { return static_cast<int>(::SendMessageA(m_hWnd, CB_GETCOUNT, 0, 0)); }
    void GetLBText(int nIndex, CString& text) const;
};

class CProgressCtrl : public CWnd {
public:
    // Returns the previous position, not the one just set.
    int SetPos(int nPos) {
        return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(nPos), 0));
    }
    int GetPos() const { return static_cast<int>(::SendMessageA(m_hWnd, PBM_GETPOS, 0, 0)); }
    // Both limits share one LPARAM as 16-bit words, nLower in the low one.
    void SetRange(short nLower, short nUpper) {
        SendMessage(PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper));
    }
};

#endif
