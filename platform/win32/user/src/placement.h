// SPDX-License-Identifier: MIT
// Where the top-level windows open, as Windows places them: a dialog where its template says,
// a message box in the middle of the work area. A window's frame is not known before it is
// shown; it is taken to be its owner's (the same window manager draws both), and none without
// an owner. Internal.
#ifndef KORVANE_PLATFORM_WIN32_USER_SRC_PLACEMENT_H
#define KORVANE_PLATFORM_WIN32_USER_SRC_PLACEMENT_H

#include <QWidget>

#include "platform/win32/resources/resources.h"
#include "platform/win32/user/src/dialog_units.h"

namespace win32 {

// DS_CENTER centres the dialog on the work area of its owner's screen (the primary screen's
// without an owner). Otherwise the template's x and y place its client area in client
// coordinates of the owner, or in screen coordinates with DS_ABSALIGN or without an owner.
// Either way the whole window is then moved onto the work area.
void PlaceDialog(QWidget* dialog, const DialogTemplate& tpl, QWidget* owner,
                 const DialogUnits& units);

// Centres the window on the work area of its owner's screen (the primary screen's without an
// owner), as Windows places a message box, wherever on that screen the owner is.
void CentreOnWorkArea(QWidget* window, QWidget* owner);

}  // namespace win32

#endif
