/*
 * Copies a combo box entry into a CString, asking for its length before its text.
 */
#include "platform/afx/afxcontrols.h"

void CComboBox::GetLBText(int nIndex, CString& text) const {
    LRESULT length = ::SendMessageA(m_hWnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex), 0);
    if (length < 0) {
        text.Empty();
        return;
    }
    // One byte more than the length, for the terminating zero that CB_GETLBTEXT writes.
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    ::SendMessageA(m_hWnd, CB_GETLBTEXT, static_cast<WPARAM>(nIndex),
                   reinterpret_cast<LPARAM>(buffer.data()));
    text = CString(buffer.data(), static_cast<int>(length));
}
