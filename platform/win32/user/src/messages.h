// SPDX-License-Identifier: MIT
// Sending, posting and default handling of window messages. Internal.
#ifndef KORVANE_PLATFORM_WIN32_USER_SRC_MESSAGES_H
#define KORVANE_PLATFORM_WIN32_USER_SRC_MESSAGES_H

namespace win32 {

// Creates, on the UI thread, the object that receives posted messages.
void EnsureMessageObjects();

}  // namespace win32

#endif
