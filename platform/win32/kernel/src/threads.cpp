// SPDX-License-Identifier: MIT
// Threads as kernel objects over std::thread.
#include <pthread.h>

#include <condition_variable>
#include <csignal>
#include <initializer_list>
#include <mutex>
#include <thread>

#include "platform/win32/api/winbase.h"
#include "platform/win32/kernel/kernel_objects.h"
#include "platform/win32/trace/trace.h"

namespace win32 {
namespace {

// ResumeThread's answer for a handle that is not a thread's.
constexpr DWORD kResumeFailed = static_cast<DWORD>(-1);

class ThreadObject : public KernelObject {
public:
    ThreadObject(LPTHREAD_START_ROUTINE start, LPVOID parameter)
        : m_pfnStart(start), m_pParameter(parameter) {}
    ~ThreadObject() override {
        if (m_thread.joinable())
            m_thread.detach();  // an ended thread's last instructions
    }

    void Start(std::shared_ptr<ThreadObject> self) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bStarted)
            return;
        m_bStarted = true;
        // The signals that ask the process to end are the UI thread's to serve (they close its
        // windows); a worker inherits this mask and never takes them, nor an EINTR from them.
        sigset_t endSignals, previous;
        sigemptyset(&endSignals);
        for (int sig : {SIGHUP, SIGINT, SIGTERM})
            sigaddset(&endSignals, sig);
        pthread_sigmask(SIG_BLOCK, &endSignals, &previous);
        m_thread = std::thread([self] { self->Body(); });
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    // A plain wait, on any thread: the user-interface thread handles nothing while it waits,
    // as on Windows; MsgWaitForMultipleObjects is the wait that lets it serve sends.
    DWORD Wait(DWORD timeoutMs) override {
        auto ended = [this] { return m_bEnded; };
        std::unique_lock<std::mutex> lock(m_mutex);
        if (timeoutMs == INFINITE) {
            m_cond.wait(lock, ended);
        } else if (!m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended)) {
            return WAIT_TIMEOUT;
        }
        return WAIT_OBJECT_0;
    }
    bool ExitCode(DWORD& code) {
        std::lock_guard<std::mutex> lock(m_mutex);
        code = m_bEnded ? m_nExitCode : STILL_ACTIVE;
        return true;
    }
    DWORD ThreadId() const { return m_nThreadId; }

private:
    void Body() {
        m_nThreadId = GetCurrentThreadId();
        DWORD code = m_pfnStart(m_pParameter);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nExitCode = code;
        m_bEnded = true;
        m_cond.notify_all();
    }

    LPTHREAD_START_ROUTINE m_pfnStart;
    LPVOID m_pParameter;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_bStarted = false;
    bool m_bEnded = false;
    DWORD m_nExitCode = 0;
    DWORD m_nThreadId = 0;
};

}  // namespace
}  // namespace win32

// Threads here have the default stack and no security, and tell their id once they run.
static void TraceUnsupportedThread(LPSECURITY_ATTRIBUTES security, std::size_t stackSize,
                                   DWORD flags, LPDWORD threadId) {
    if (security != nullptr)
        win32::TraceFixme("CreateThread", "security attributes are not supported, ignoring them");
    if (stackSize != 0)
        win32::TraceFixme("CreateThread", "a stack size is not supported, using the default");
    if (DWORD unsupported = flags & ~static_cast<DWORD>(CREATE_SUSPENDED))
        win32::TraceFixme("CreateThread",
                          "flags " + win32::TraceHex(unsupported, 8) + " are not supported");
    if (threadId != nullptr)
        win32::TraceFixme("CreateThread", "the thread's id is not returned, giving 0");
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, std::size_t stackSize,
                    LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags, LPDWORD threadId) {
    TraceUnsupportedThread(security, stackSize, flags, threadId);
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto thread = std::make_shared<win32::ThreadObject>(start, parameter);
    HANDLE handle = win32::RegisterKernelObject(thread);
    if (!(flags & CREATE_SUSPENDED))
        thread->Start(thread);
    if (threadId)
        *threadId = 0;
    return handle;
}

DWORD ResumeThread(HANDLE handle) {
    auto thread = win32::FindKernelObjectAs<win32::ThreadObject>(handle);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return win32::kResumeFailed;
    }
    thread->Start(thread);
    return 1;
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
    auto thread = win32::FindKernelObjectAs<win32::ThreadObject>(handle);
    if (!thread || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return thread->ExitCode(*exitCode) ? TRUE : FALSE;
}
