// SPDX-License-Identifier: MIT
// Worker threads of the framework.
#include "platform/afx/cwinapp.h"

namespace {

struct ThreadStart {
    AFX_THREADPROC proc;
    LPVOID param;
    CWinThread* thread;
};

DWORD ThreadEntry(LPVOID p) {
    auto* start = static_cast<ThreadStart*>(p);
    UINT code = start->proc(start->param);
    CWinThread* thread = start->thread;
    delete start;
    if (thread->m_bAutoDelete)
        delete thread;
    return code;
}

}  // namespace

CWinThread::~CWinThread() {
    if (m_hThread)
        CloseHandle(m_hThread);
}

DWORD CWinThread::ResumeThread() {
    return ::ResumeThread(m_hThread);
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
    auto* thread = new CWinThread;
    auto* start = new ThreadStart{pfnThreadProc, pParam, thread};
    // Created suspended so that the object is complete before the procedure can end and free it.
    thread->m_hThread =
        ::CreateThread(lpSecurityAttrs, nStackSize, &ThreadEntry, start, CREATE_SUSPENDED, nullptr);
    if (!thread->m_hThread) {
        delete start;
        delete thread;
        return nullptr;
    }
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        thread->ResumeThread();
    return thread;
}
