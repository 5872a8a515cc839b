// SPDX-License-Identifier: MIT
#include "platform/afx/afxcontrols.h"

// The first message asks for the item's length, which goes to FromApiBuffer; CB_GETLBTEXT takes no
// buffer size, so the lambda ignores it.
void CComboBox::GetLBText(int nIndex, CString& text) const {
    LRESULT length = ::SendMessageA(m_hWnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex), 0);
    text = CString::FromApiBuffer(static_cast<int>(length), [&](LPSTR buffer, int) {
        return ::SendMessageA(m_hWnd, CB_GETLBTEXT, static_cast<WPARAM>(nIndex),
                              reinterpret_cast<LPARAM>(buffer));
    });
}
