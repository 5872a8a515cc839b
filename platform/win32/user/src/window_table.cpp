// SPDX-License-Identifier: MIT
#include "platform/win32/user/src/window_table.h"

namespace win32 {

// Maps HWND values to the window records they stand for and searches those records by widget,
// owner or visibility. The single table owns each record from Add to Remove, and one mutex guards
// the map during each lookup or change. Find hands out a bare pointer that outlives the lock, so
// the pointer holds just until the window is removed. TopLevelOf and TopVisibleDialog build on
// these lookups.
WindowTable& WindowTable::Instance() {
    static WindowTable table;
    return table;
}

HWND WindowTable::Add(std::unique_ptr<WindowRecord> record) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts up from 0x10000, so the first handle is 0x10002 and the next 0x10004. Key order is
    // therefore creation order, on which LastVisibleDialog relies.
    m_nNextValue += 2;  // handles are never reused: a stale one finds nothing
    HWND hwnd = reinterpret_cast<HWND>(m_nNextValue);
    record->hwnd = hwnd;
    m_records.emplace(m_nNextValue, std::move(record));
    return hwnd;
}

WindowRecord* WindowTable::Find(HWND hwnd) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_records.find(reinterpret_cast<std::uintptr_t>(hwnd));
    return it == m_records.end() ? nullptr : it->second.get();
}

bool WindowTable::IsAlive(HWND hwnd) {
    return Find(hwnd) != nullptr;
}

void WindowTable::Remove(HWND hwnd) {
    // Declared outside the locked block, so the record is destroyed after the mutex is released.
    // Its destructor then cannot run into the non-recursive mutex.
    std::unique_ptr<WindowRecord> doomed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_records.find(reinterpret_cast<std::uintptr_t>(hwnd));
        if (it == m_records.end())
            return;
        doomed = std::move(it->second);
        m_records.erase(it);
    }
}

HWND WindowTable::FromWidget(const QWidget* widget) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        for (auto& entry : m_records) {
            if (entry.second->widget == w)
                return entry.second->hwnd;
        }
        // Stops at the window's edge: a dialog's Qt parent may be another window, which must not
        // answer for it.
        if (w->isWindow())
            break;
    }
    return nullptr;
}

std::vector<HWND> WindowTable::PopupsOwnedBy(HWND owner) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<HWND> owned;
    for (auto& entry : m_records) {
        const WindowRecord& r = *entry.second;
        if (r.owner == owner && r.kind == WindowKind::Tooltip)
            owned.push_back(r.hwnd);
    }
    return owned;
}

QWidget* WindowTable::LastVisibleDialog() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Walks from the highest handle down, so the newest visible dialog wins. With 0x10002 and
    // 0x10008 both visible, it is 0x10008.
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it) {
        const WindowRecord& r = *it->second;
        if (r.kind == WindowKind::Dialog && r.widget && r.widget->isVisible())
            return r.widget;
    }
    return nullptr;
}

HWND TopLevelOf(HWND hwnd) {
    WindowRecord* r = FindWindowRecord(hwnd);
    if (!r)
        return nullptr;
    return r->kind == WindowKind::Dialog ? hwnd : r->parent;
}

QWidget* TopVisibleDialog() {
    return WindowTable::Instance().LastVisibleDialog();
}

}  // namespace win32
