// SPDX-License-Identifier: MIT
// Controls of a dialog as Qt widgets of their kind, built from the template's items. Internal.
#ifndef KORVANE_PLATFORM_WIN32_USER_SRC_CONTROLS_H
#define KORVANE_PLATFORM_WIN32_USER_SRC_CONTROLS_H

#include "platform/win32/resources/resources.h"
#include "platform/win32/user/src/dialog_units.h"
#include "platform/win32/user/src/window_table.h"

namespace win32 {

HWND CreateControl(HWND dialog, const DialogItemTemplate& item, const DialogUnits& units);

}  // namespace win32

#endif
