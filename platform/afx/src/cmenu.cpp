// SPDX-License-Identifier: MIT
#include "platform/afx/cmenu.h"

#include <map>
#include <memory>

CMenu* CMenu::FromHandle(HMENU hMenu) {
    if (!hMenu)
        return nullptr;
    // One wrapper per handle, owned by this map until the program ends, so callers get a stable
    // pointer and must not delete it.
    static std::map<HMENU, std::unique_ptr<CMenu>> wrappers;
    auto& slot = wrappers[hMenu];
    if (!slot) {
        slot = std::make_unique<CMenu>();
        slot->m_hMenu = hMenu;
    }
    return slot.get();
}

int CMenu::GetMenuString(UINT nIDItem, CString& text, UINT nFlags) const {
    // With no buffer the call only returns the text's length.
    int length = ::GetMenuStringA(m_hMenu, nIDItem, nullptr, 0, nFlags);
    text = CString::FromApiBuffer(length, [&](LPSTR buffer, int size) {
        return ::GetMenuStringA(m_hMenu, nIDItem, buffer, size, nFlags);
    });
    return text.GetLength();
}
