// SPDX-License-Identifier: MIT
// The WH_MSGFILTER hooks of the user-interface thread, which see a dialog's key messages before
// the dialog manager does. Internal.
#ifndef KORVANE_PLATFORM_WIN32_USER_SRC_MESSAGE_FILTERS_H
#define KORVANE_PLATFORM_WIN32_USER_SRC_MESSAGE_FILTERS_H

#include "platform/win32/api/winuser.h"

namespace win32 {

// Offers a key message to the hooks, newest first, then to the dialog manager of the message's
// dialog, as a dialog's modal loop does. TRUE when one of them consumed it.
BOOL FilterDialogMessage(MSG* msg);

}  // namespace win32

#endif
