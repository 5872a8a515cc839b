// SPDX-License-Identifier: MIT
#include "platform/win32/kernel/ui_thread_wait.h"

#include <atomic>

namespace win32 {
namespace {

// Keeps one process-wide function pointer, null until installed, in an atomic so that threads can
// store and load it without a lock.
std::atomic<UiThreadWait>& Installed() {
    static std::atomic<UiThreadWait> wait{nullptr};
    return wait;
}

}  // namespace

void InstallUiThreadWait(UiThreadWait wait) {
    Installed().store(wait);
}

UiThreadWait InstalledUiThreadWait() {
    return Installed().load();
}

}  // namespace win32
