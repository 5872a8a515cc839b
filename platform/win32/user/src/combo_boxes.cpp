// SPDX-License-Identifier: MIT
#include "platform/win32/user/src/combo_boxes.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <set>

#include "platform/win32/api/winbase.h"
#include "platform/win32/user/src/control_procs.h"

namespace win32 {
namespace {

// The boxes whose selection a program message is changing now (UI thread only).
std::set<HWND>& BoxesChangedByTheProgram() {
    // Holds handles rather than record pointers, so an entry can be compared and erased without
    // touching the window it stands for.
    static std::set<HWND> boxes;
    return boxes;
}

// Looks the record up by handle at the moment of sending, so a box that has left the table sends
// nothing. The low word of wParam is the control's id and the high word the code: id 5 with
// CBN_SELCHANGE (1) gives 0x10005.
void Notify(HWND combo, WORD code) {
    WindowRecord* record = FindWindowRecord(combo);
    if (!record)
        return;
    SendMessageA(record->parent, WM_COMMAND, MAKEWPARAM(record->id, code),
                 reinterpret_cast<LPARAM>(combo));
}

// Tells the dialog when the box gets the focus and when its list is about to be seen.
class ComboNotifier : public QObject {
public:
    // The box is the notifier's QObject parent, so the notifier is deleted along with it and needs
    // no other owner.
    ComboNotifier(QComboBox* combo, HWND hwnd) : QObject(combo), m_combo(combo), m_hwnd(hwnd) {
        combo->installEventFilter(this);
        combo->view()->parentWidget()->installEventFilter(this);  // the frame that drops down
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_combo && event->type() == QEvent::FocusIn)
            Notify(m_hwnd, CBN_SETFOCUS);
        else if (watched != m_combo && event->type() == QEvent::Show)
            Notify(m_hwnd, CBN_DROPDOWN);
        // The filter only observes: returning true would swallow the event, and the box would
        // neither take the focus nor show its list.
        return false;
    }

private:
    QComboBox* m_combo;
    HWND m_hwnd;
};

int ItemHeight(QComboBox* combo) {
    // An empty list has no row to measure and the hint is -1, so the height then comes from the
    // font: a 16-pixel font gives 18.
    const int row = combo->view()->sizeHintForRow(0);
    return row > 0 ? row : combo->fontMetrics().height() + 2;
}

}  // namespace

// The box must already be in the window table, because its handle becomes the list's partner and
// is captured by the notifications. The two records point at each other through `partner`, while
// the list's parent is the dialog, not the box.
void AttachComboList(WindowRecord& combo) {
    auto* box = static_cast<QComboBox*>(combo.widget.data());
    auto list = std::make_unique<WindowRecord>();
    list->kind = WindowKind::ComboList;
    list->parent = combo.parent;
    list->partner = combo.hwnd;
    list->widget = box->view();
    list->proc = &ControlClassProc;
    combo.partner = WindowTable::Instance().Add(std::move(list));
    new ComboNotifier(box, combo.hwnd);
    const HWND hwnd = combo.hwnd;
    // The lambda keeps the handle, not the record reference. With the box as context object the
    // connection ends when the box is destroyed.
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [hwnd] {
        if (BoxesChangedByTheProgram().count(hwnd) == 0)
            Notify(hwnd, CBN_SELCHANGE);
    });
}

QRect ComboItemRect(QComboBox* combo, int index) {
    if (index < 0 || index >= combo->count())
        return QRect();
    // Rows are taken as equally high and stacked from the top: with a height of 18, item 3 spans
    // 54 to 72.
    const int height = ItemHeight(combo);
    return QRect(0, index * height, combo->view()->viewport()->width(), height);
}

int ComboItemAt(QComboBox* combo, const RECT& rect) {
    const int height = ItemHeight(combo);
    const int centre = (rect.top + rect.bottom) / 2;
    // A negative centre is caught before dividing, since integer division rounds towards zero and
    // -5 / 18 would name item 0. A rectangle from 54 to 72 has its centre at 63, which gives item
    // 3.
    const int index = centre >= 0 ? centre / height : -1;
    return index < combo->count() ? index : -1;
}

ProgramSelection::ProgramSelection(WindowRecord& combo) : m_hCombo(combo.hwnd) {
    BoxesChangedByTheProgram().insert(m_hCombo);
}

ProgramSelection::~ProgramSelection() {
    BoxesChangedByTheProgram().erase(m_hCombo);
}

}  // namespace win32

BOOL GetComboBoxInfo(HWND hwndCombo, PCOMBOBOXINFO pcbi) {
    win32::WindowRecord* record = win32::FindWindowRecord(hwndCombo);
    // The caller must set cbSize beforehand. On failure the structure is left untouched.
    if (!pcbi || pcbi->cbSize != sizeof(COMBOBOXINFO) || !record ||
        record->kind != win32::WindowKind::ComboBox || !record->widget) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const QRect box = record->widget->rect();
    const int button = box.height();  // the drop-down arrow is as wide as the box is high
    // A box 100 wide and 24 high gives an item part from 0 to 76 and a button from 76 to 100.
    pcbi->rcItem = RECT{0, 0, box.width() - button, box.height()};
    pcbi->rcButton = RECT{box.width() - button, 0, box.width(), box.height()};
    pcbi->stateButton = 0;
    pcbi->hwndCombo = hwndCombo;
    pcbi->hwndItem = hwndCombo;  // a drop-down list has no edit control: the box shows the item
    pcbi->hwndList = record->partner;
    return TRUE;
}
