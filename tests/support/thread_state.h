// SPDX-License-Identifier: MIT
// Where another thread of the test's process is, as the kernel sees it: a test waits until the
// thread is asleep in the call it means to catch, instead of giving it a while to get there.
#ifndef KORVANE_TESTS_SUPPORT_THREAD_STATE_H
#define KORVANE_TESTS_SUPPORT_THREAD_STATE_H

#include <sys/types.h>

#include <chrono>
#include <string>

namespace testsupport {

// Whether thread `tid` of this process is asleep ('S' in its stat) in a kernel function whose
// name holds `where` (its wchan: "poll" for poll(), "futex" for a lock or condition).
bool IsAsleepIn(pid_t tid, const std::string& where);

// Waits, with a generous safety limit that is no timing check, until IsAsleepIn holds; false
// when it never did, and the test could not set up its case.
bool WaitUntilAsleepIn(pid_t tid, const std::string& where,
                       std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace testsupport

#endif
