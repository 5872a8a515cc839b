// SPDX-License-Identifier: MIT
// Dialog units: template coordinates in quarters of the dialog font's average character width
// and eighths of its height. Internal.
#ifndef KORVANE_PLATFORM_WIN32_USER_SRC_DIALOG_UNITS_H
#define KORVANE_PLATFORM_WIN32_USER_SRC_DIALOG_UNITS_H

#include <QFont>
#include <QRect>

#include "platform/win32/resources/resources.h"

namespace win32 {

// Dialog units to pixels, from the dialog font's average character width and height.
struct DialogUnits {
    int baseX = 6;
    int baseY = 13;
    int X(int dlu) const { return (dlu * baseX + 2) / 4; }
    int Y(int dlu) const { return (dlu * baseY + 4) / 8; }
    // Both corners converted, so controls that meet in dialog units meet in pixels, never
    // overlapping by a pixel of rounding (which would hide a frame line under the neighbour).
    QRect Rect(int x, int y, int cx, int cy) const {
        return QRect(QPoint(X(x), Y(y)), QPoint(X(x + cx) - 1, Y(y + cy) - 1));
    }
};

// The template's font, on the desktop's CJK-capable sans serif.
QFont DialogFont(const DialogTemplate& tpl);
DialogUnits MeasureDialogUnits(const QFont& font);

}  // namespace win32

#endif
