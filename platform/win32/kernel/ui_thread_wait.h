// SPDX-License-Identifier: MIT
// A wait of the user-interface thread (for a thread to end) must go on servicing what other
// threads send to its windows, or a worker blocked in such a send and the UI thread waiting for
// it deadlock. The window layer, which owns that thread, installs how such a wait is made; the
// kernel objects know nothing of windows. Without one installed, waits just block.
#ifndef KORVANE_PLATFORM_WIN32_KERNEL_UI_THREAD_WAIT_H
#define KORVANE_PLATFORM_WIN32_KERNEL_UI_THREAD_WAIT_H

#include <functional>

namespace win32 {

// On the user-interface thread: waits until done() holds, servicing sends meanwhile, and returns
// true. On any other thread: returns false at once, without waiting.
using UiThreadWait = bool (*)(const std::function<bool()>& done);

// Installed once, when the user interface comes up, before any thread is waited for.
void InstallUiThreadWait(UiThreadWait wait);
UiThreadWait InstalledUiThreadWait();

}  // namespace win32

#endif
