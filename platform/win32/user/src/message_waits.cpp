// SPDX-License-Identifier: MIT
// The waits of the user-interface thread that serve what other threads send to its windows:
// MsgWaitForMultipleObjects wakes for a send, PeekMessage runs it. Kernel objects are waited on
// through WaitForSingleObject, so the kernel knows nothing of windows.
#include <chrono>

#include "platform/win32/api/winbase.h"
#include "platform/win32/api/winuser.h"
#include "platform/win32/user/src/send_queue.h"
#include "platform/win32/trace/trace.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long one look at the objects lasts before the send queue is looked at again; a send
// arriving meanwhile ends it at once.
constexpr int kSliceMs = 2;

// WAIT_OBJECT_0 + i for the first signalled object, WAIT_FAILED for a handle that cannot be
// waited on, WAIT_TIMEOUT when none is signalled.
DWORD FirstSignalled(DWORD count, const HANDLE* handles) {
    for (DWORD i = 0; i < count; ++i) {
        const DWORD state = WaitForSingleObject(handles[i], 0);
        if (state != WAIT_TIMEOUT)
            return state == WAIT_OBJECT_0 ? WAIT_OBJECT_0 + i : WAIT_FAILED;
    }
    return WAIT_TIMEOUT;
}

}  // namespace

DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll,
                                DWORD dwMilliseconds, DWORD dwWakeMask) {
    if (fWaitAll)
        win32::TraceFixme("MsgWaitForMultipleObjects", "waiting for all is not supported, failing");
    if (DWORD others = dwWakeMask & ~static_cast<DWORD>(QS_SENDMESSAGE))
        win32::TraceFixme("MsgWaitForMultipleObjects", "wake mask " + win32::TraceHex(others) +
                                                           " is not supported, waking for sends");
    if ((nCount > 0 && !pHandles) || fWaitAll) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // Only the UI thread has windows, so only it has sends to wake for.
    const bool wakesForSends = (dwWakeMask & QS_SENDMESSAGE) != 0 && win32::SendQueue::OnUiThread();
    const auto deadline = Clock::now() + std::chrono::milliseconds(dwMilliseconds);
    auto& queue = win32::SendQueue::Instance();
    for (;;) {
        const DWORD signalled = FirstSignalled(nCount, pHandles);
        if (signalled != WAIT_TIMEOUT)
            return signalled;
        if (wakesForSends && queue.HasPending())
            return WAIT_OBJECT_0 + nCount;
        const auto left = deadline - Clock::now();
        if (dwMilliseconds != INFINITE && left <= Clock::duration::zero())
            return WAIT_TIMEOUT;
        int sliceMs = kSliceMs;
        if (dwMilliseconds != INFINITE)
            sliceMs = static_cast<int>(std::min<long long>(
                kSliceMs, std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1));
        queue.WaitForSend(sliceMs);
    }
}

BOOL PeekMessageA(LPMSG lpMsg, HWND, UINT, UINT, UINT wRemoveMsg) {
    if (lpMsg == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Sent messages are all a thread's queue holds here: a look for anything else finds nothing.
    if ((wRemoveMsg & 0xFFFF0000u) != PM_QS_SENDMESSAGE)
        win32::TraceFixme("PeekMessageA", "wRemoveMsg " + win32::TraceHex(wRemoveMsg, 8) +
                                              " is not supported, serving sends alone");
    if (win32::SendQueue::OnUiThread())
        win32::SendQueue::Instance().ServicePending();
    return FALSE;
}
