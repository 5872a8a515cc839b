// SPDX-License-Identifier: MIT
// CMenu: a wrapper of a menu handle.
#ifndef KORVANE_PLATFORM_AFX_CMENU_H
#define KORVANE_PLATFORM_AFX_CMENU_H

#include "platform/afx/cwnd.h"

class CMenu : public CObject {
public:
    HMENU m_hMenu = nullptr;

    // A wrapper that lives as long as the program, or null for no menu.
    static CMenu* FromHandle(HMENU hMenu);
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr) {
        return ::AppendMenuA(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
    }
    UINT GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }
    UINT GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
    UINT GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
    int GetMenuString(UINT nIDItem, CString& text, UINT nFlags) const;
};

#endif
