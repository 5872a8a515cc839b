// SPDX-License-Identifier: MIT
// The read of the bytes a COM port's driver says it holds, which the line makes once the first
// byte has come. Such a read completes at once. One still under way after a moment lacks bytes
// that another opener of the port took in between (Wine lets a second program open a port that
// one holds); with the line's timeouts, none, it would wait for the next bytes for as long as
// none come, holding the line and every wait on it. It is cut off then, keeping what it got.
#ifndef KORVANE_PLATFORM_SERIAL_LINE_SRC_HELD_READ_WINDOWS_H
#define KORVANE_PLATFORM_SERIAL_LINE_SRC_HELD_READ_WINDOWS_H

#include <windows.h>

#include "platform/serial_line/status.h"

namespace serial_line {

// Reads up to `count` bytes into `buffer` through the overlapped record `io` (its own event),
// within kHeldReadMs: *got tells how many came, possibly none. A failure of the read itself (the
// device gone) is returned as it is.
Status ReadHeldBytes(HANDLE port, OVERLAPPED* io, void* buffer, DWORD count, DWORD* got);

// How long the read may take: a moment, many times what a read of held bytes takes.
constexpr DWORD kHeldReadMs = 20;

}  // namespace serial_line

#endif
