// SPDX-License-Identifier: MIT
// What assistive technology sees of a dialog window: a dialog holding its controls and, while it
// is open, the window's own menu. Qt lists a popup menu under no window, so a screen reader
// walking the tree would never find the menu's items. Internal.
#ifndef KORVANE_PLATFORM_WIN32_USER_SRC_DIALOG_ACCESSIBLE_H
#define KORVANE_PLATFORM_WIN32_USER_SRC_DIALOG_ACCESSIBLE_H

class QMenu;
class QWidget;

namespace win32 {

// Makes every dialog window answer for itself on the accessibility bus; once, at start-up.
void InstallDialogAccessibility();
// Tells assistive technology that the window's menu has opened under its dialog.
void AnnounceSystemMenu(QMenu* menu);

}  // namespace win32

#endif
