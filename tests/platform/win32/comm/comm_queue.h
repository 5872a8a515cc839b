// SPDX-License-Identifier: MIT
// What a COM port has received and not yet handed out, as ClearCommError tells it: the state a
// test waits for before it reads, instead of a while for the kernel to pass the bytes on.
#ifndef KORVANE_TESTS_PLATFORM_WIN32_COMM_COMM_QUEUE_H
#define KORVANE_TESTS_PLATFORM_WIN32_COMM_COMM_QUEUE_H

#include "platform/win32/api/windef.h"

namespace serial_test {

// Waits (with a generous safety limit, not a timing check) until `count` bytes are queued;
// false when another number is there at the end.
bool WaitForQueued(HANDLE port, DWORD count);

}  // namespace serial_test

#endif
