// SPDX-License-Identifier: MIT
// What a combo box is beside its Qt widget: its list as a window of its own (COMBOBOXINFO's
// hwndList, which answers LB_GETITEMRECT), the rectangles of its items, and the notifications it
// sends its dialog (CBN_SELCHANGE, CBN_SETFOCUS, CBN_DROPDOWN). Internal.
#ifndef KORVANE_PLATFORM_WIN32_USER_SRC_COMBO_BOXES_H
#define KORVANE_PLATFORM_WIN32_USER_SRC_COMBO_BOXES_H

#include <QRect>

#include "platform/win32/user/src/window_table.h"

class QComboBox;

namespace win32 {

// Makes the list window of a combo box just created and connects its notifications.
void AttachComboList(WindowRecord& combo);

// An item's rectangle in its list's client coordinates; empty for an index the box lacks.
QRect ComboItemRect(QComboBox* combo, int index);
// The item whose rectangle holds the centre of `rect`, -1 for none.
int ComboItemAt(QComboBox* combo, const RECT& rect);

// Held while a combo box message of the program changes the selection: what the program does
// sends no CBN_SELCHANGE, only what the user does.
class ProgramSelection {
public:
    explicit ProgramSelection(WindowRecord& combo);
    ~ProgramSelection();
    ProgramSelection(const ProgramSelection&) = delete;
    ProgramSelection& operator=(const ProgramSelection&) = delete;

private:
    HWND m_hCombo;
};

}  // namespace win32

#endif
