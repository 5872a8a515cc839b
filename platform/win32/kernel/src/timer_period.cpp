// SPDX-License-Identifier: MIT
#include <atomic>

#include "platform/win32/api/mmsystem.h"

namespace {

// Requests still open, as Windows counts them.
std::atomic<int>& OpenRequests() {
    static std::atomic<int> requests{0};
    return requests;
}

}  // namespace

MMRESULT timeBeginPeriod(UINT uPeriod) {
    if (uPeriod == 0)
        return TIMERR_NOCANDO;
    ++OpenRequests();
    return TIMERR_NOERROR;
}

// A failed exchange reloads open, so the zero test runs again and the count cannot go negative. If
// two threads race to end one request, the loser sees 0 and gets TIMERR_NOCANDO.
MMRESULT timeEndPeriod(UINT uPeriod) {
    int open = OpenRequests().load();
    do {
        if (uPeriod == 0 || open == 0)
            return TIMERR_NOCANDO;
    } while (!OpenRequests().compare_exchange_weak(open, open - 1));
    return TIMERR_NOERROR;
}
