// SPDX-License-Identifier: MIT
// The multimedia timer period. On Windows it sets how often the system's timers tick (15.6 ms
// unless a program asks for less). This platform's window timers always run at their 10 ms
// floor, so a request is only checked and counted.
#ifndef KORVANE_PLATFORM_WIN32_MMSYSTEM_H
#define KORVANE_PLATFORM_WIN32_MMSYSTEM_H

#include "platform/win32/api/windef.h"

using MMRESULT = UINT;
#define TIMERR_NOERROR 0
#define TIMERR_NOCANDO 97

// TIMERR_NOCANDO for a period of 0; every timeBeginPeriod is to be matched by a timeEndPeriod
// of the same period, and an end without its begin is refused the same way.
MMRESULT timeBeginPeriod(UINT uPeriod);
MMRESULT timeEndPeriod(UINT uPeriod);

#endif
