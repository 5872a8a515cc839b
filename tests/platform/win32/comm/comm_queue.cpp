// SPDX-License-Identifier: MIT
#include "tests/platform/win32/comm/comm_queue.h"

#include <chrono>
#include <thread>

#include "platform/win32/api/commapi.h"

namespace serial_test {

bool WaitForQueued(HANDLE port, DWORD count) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    COMSTAT status{};
    DWORD errors = 0;
    // Ends at `count` or more, or when ClearCommError fails; the exact comparison after the loop
    // then turns an overshoot, such as 5 queued for 3, into false.
    while (ClearCommError(port, &errors, &status) && status.cbInQue < count) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::yield();
    }
    return status.cbInQue == count;
}

}  // namespace serial_test
