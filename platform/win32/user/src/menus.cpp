// SPDX-License-Identifier: MIT
// Menus and the system menu. Linux window managers have no system menu a program can extend, so
// each dialog has its own, opened by a right-click on the dialog or by Alt+Space.
#include "platform/win32/user/src/menus.h"

#include <QKeySequence>
#include <QMenu>

#include "platform/win32/user/src/dialog_accessible.h"
#include "platform/win32/user/src/window_table.h"
#include "platform/win32/user/src/text_util.h"
#include "platform/win32/trace/trace.h"

namespace {

// What the menu calls answer for an item that does not exist.
constexpr UINT kNoSuchItem = static_cast<UINT>(-1);

}  // namespace

namespace win32 {

std::unique_ptr<HMENU__> CreateSystemMenu(DWORD style) {
    auto menu = std::make_unique<HMENU__>();
    if (style & WS_MINIMIZEBOX)
        menu->items.push_back({MF_STRING, SC_MINIMIZE, "最小化(&N)"});
    menu->items.push_back({MF_STRING, SC_CLOSE, "关闭(&C)\tAlt+F4"});
    return menu;
}

void ShowSystemMenu(HWND hwnd, const QPoint& globalPos) {
    WindowRecord* record = FindWindowRecord(hwnd);
    if (!record || !record->systemMenu || !record->widget)
        return;
    auto* popup = new QMenu(record->widget);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName("systemMenu");
    for (const auto& item : record->systemMenu->items) {
        if (item.flags & MF_SEPARATOR) {
            popup->addSeparator();
            continue;
        }
        // "关闭(&C)\tAlt+F4": the item's name, then the key shown beside it.
        QStringList parts = QString::fromStdString(item.text).split(QLatin1Char('\t'));
        QAction* action = popup->addAction(parts.value(0));
        if (parts.size() > 1) {
            action->setShortcut(QKeySequence::fromString(parts.value(1)));
            action->setShortcutContext(Qt::WidgetShortcut);  // shown only, the layer owns the key
        }
        action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
        UINT_PTR id = item.id;
        QObject::connect(action, &QAction::triggered, [hwnd, id] {
            PostMessageA(hwnd, WM_SYSCOMMAND, id, 0);  // as Windows posts the chosen command
        });
    }
    popup->popup(globalPos);
    AnnounceSystemMenu(popup);
}

}  // namespace win32

HMENU GetSystemMenu(HWND hWnd, BOOL bRevert) {
    win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    if (!record || !(record->style & WS_SYSMENU))
        return nullptr;
    if (bRevert) {
        record->systemMenu = win32::CreateSystemMenu(record->style);
        return nullptr;
    }
    if (!record->systemMenu)
        record->systemMenu = win32::CreateSystemMenu(record->style);
    // The window owns its system menu; the handle is valid until the window is destroyed.
    return record->systemMenu.get();
}

BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
    if (UINT unsupported = uFlags & ~(MF_STRING | MF_GRAYED | MF_DISABLED | MF_SEPARATOR))
        win32::TraceFixme("AppendMenuA", "uFlags " + win32::TraceHex(unsupported) +
                                             " are not supported, appending a text item");
    if (!hMenu)
        return FALSE;
    std::string text =
        (uFlags & MF_SEPARATOR) || !lpNewItem ? std::string() : std::string(lpNewItem);
    hMenu->items.push_back({uFlags, uIDNewItem, text});
    return TRUE;
}

int GetMenuItemCount(HMENU hMenu) {
    return hMenu ? static_cast<int>(hMenu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU hMenu, int nPos) {
    if (!hMenu || nPos < 0 || nPos >= static_cast<int>(hMenu->items.size()))
        return kNoSuchItem;
    const auto& item = hMenu->items[static_cast<size_t>(nPos)];
    return (item.flags & MF_SEPARATOR) ? 0 : static_cast<UINT>(item.id);
}

static const HMENU__::Item* FindItem(HMENU hMenu, UINT uId, UINT flags) {
    if (!hMenu)
        return nullptr;
    if (flags & MF_BYPOSITION) {
        return uId < hMenu->items.size() ? &hMenu->items[uId] : nullptr;
    }
    for (const auto& item : hMenu->items) {
        if (!(item.flags & MF_SEPARATOR) && item.id == uId)
            return &item;
    }
    return nullptr;
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
    const HMENU__::Item* item = FindItem(hMenu, uId, uFlags);
    return item ? item->flags : kNoSuchItem;
}

int GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR buffer, int cchMax, UINT flags) {
    const HMENU__::Item* item = FindItem(hMenu, uIDItem, flags);
    if (!item)
        return 0;
    if (!buffer || cchMax <= 0)
        return static_cast<int>(item->text.size());
    return win32::CopyToApi(QString::fromStdString(item->text), buffer, cchMax);
}
