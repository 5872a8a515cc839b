// Dialog windows and their controls as Qt widgets, built from dialog templates. Internal.
#ifndef KORVANE_PLATFORM_WIN32_CONTROLS_H
#define KORVANE_PLATFORM_WIN32_CONTROLS_H

#include <QFont>
#include <QSize>

#include "platform/win32/resources/resources.h"
#include "platform/win32/user/window_table.h"

namespace win32 {

// Dialog units to pixels, from the dialog font's average character width and height.
struct DialogUnits {
    int baseX = 6;
    int baseY = 13;
    int X(int dlu) const { return (dlu * baseX + 2) / 4; }
    int Y(int dlu) const { return (dlu * baseY + 4) / 8; }
};

QFont DialogFont(const DialogTemplate& tpl);
DialogUnits MeasureDialogUnits(const QFont& font);

// Creates the dialog window and every control of the template, hidden. The window procedure and
// user data are set before any message reaches the window.
HWND CreateDialogWindow(const DialogTemplate& tpl, HWND owner, WNDPROC proc, void* userData);
HWND CreateControl(HWND dialog, const DialogItemTemplate& item, const DialogUnits& units);

LRESULT DefDialogProc(WindowRecord& record, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefControlProc(WindowRecord& record, UINT msg, WPARAM wParam, LPARAM lParam);

// The system menu of a window, shown as a popup at a global position.
void ShowSystemMenu(HWND hwnd, const QPoint& globalPos);

void EnsureMessageObjects();

}  // namespace win32

#endif
