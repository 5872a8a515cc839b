// SPDX-License-Identifier: MIT
// Threads of the framework and the kernel: the procedure gets its parameter, a suspended thread
// waits for ResumeThread, a wait on the handle returns when the thread ends (or times out), and
// the exit code is the procedure's result.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "tests/support/platform_fixture.h"

namespace {

struct Job {
    int input = 0;
    std::atomic<bool> started{false};
    std::atomic<int> output{0};
    std::atomic<DWORD> threadId{0};
    HANDLE release = nullptr;  // when set, the job waits for this event before it ends
};

UINT RunJob(LPVOID param) {
    auto* job = static_cast<Job*>(param);
    job->threadId = GetCurrentThreadId();
    job->started = true;
    if (job->release)
        ::WaitForSingleObject(job->release, INFINITE);
    job->output = job->input * 2;
    return static_cast<UINT>(job->input + 1);
}

DWORD RunJobThread(LPVOID param) {
    return RunJob(param);
}

bool WaitFor(const std::atomic<bool>& flag) {
    for (int i = 0; i < 5000 && !flag; ++i)
        ::Sleep(1);
    return flag;
}

}  // namespace

TEST(AfxBeginThread, RunsTheProcedureWithItsParameterOnAnotherThread) {
    Job job;
    job.input = 21;
    ASSERT_NE(AfxBeginThread(RunJob, &job), nullptr);  // deletes itself when it ends
    ASSERT_TRUE(WaitFor(job.started));
    for (int i = 0; i < 5000 && job.output == 0; ++i)
        ::Sleep(1);
    EXPECT_EQ(job.output, 42);
    EXPECT_NE(job.threadId, GetCurrentThreadId());
}

TEST(AfxBeginThread, SuspendedStartsOnResumeAndItsHandleGivesTheEndAndTheExitCode) {
    Job job;
    job.input = 1233;
    CWinThread* thread = AfxBeginThread(RunJob, &job, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    thread->m_bAutoDelete = FALSE;
    HANDLE handle = thread->m_hThread;
    EXPECT_EQ(::WaitForSingleObject(handle, 30), WAIT_TIMEOUT);
    EXPECT_FALSE(job.started) << "a suspended thread ran";
    DWORD code = 0;
    EXPECT_TRUE(::GetExitCodeThread(handle, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    thread->ResumeThread();
    EXPECT_EQ(::WaitForSingleObject(handle, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(job.started);
    EXPECT_TRUE(::GetExitCodeThread(handle, &code));
    EXPECT_EQ(code, 1234u);
    delete thread;  // closes the handle
    EXPECT_EQ(::WaitForSingleObject(handle, 0), WAIT_FAILED);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// A wait with a limit times out on a thread still running and succeeds once it has ended, on the
// UI thread (which services sends while it waits) and on any other thread alike.
class WaitForAThreadFrom : public testing::TestWithParam<bool> {};

TEST_P(WaitForAThreadFrom, TimesOutWhileItRunsAndReturnsWhenItEnds) {
    Job job;
    job.release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = ::CreateThread(nullptr, 0, RunJobThread, &job, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    DWORD whileRunning = 0;
    DWORD afterRelease = 0;
    auto waits = [&] {
        whileRunning = ::WaitForSingleObject(thread, 30);
        ::SetEvent(job.release);
        afterRelease = ::WaitForSingleObject(thread, 10000);
    };
    if (GetParam()) {
        ptest::Worker worker(waits);
        EXPECT_TRUE(worker.WaitWithoutPumping(15000));
    } else {
        waits();
    }
    EXPECT_EQ(whileRunning, WAIT_TIMEOUT);
    EXPECT_EQ(afterRelease, WAIT_OBJECT_0);
    ::CloseHandle(thread);
    ::CloseHandle(job.release);
}

INSTANTIATE_TEST_SUITE_P(Threads, WaitForAThreadFrom, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "AnotherThread" : "TheUiThread";
                         });

// The signals that end a session are the UI thread's: a worker never takes them (nor the EINTR
// they would bring into its blocking calls), whether started at once or resumed later.
TEST(CreateThread, WorkersStartWithTheSessionEndSignalsBlocked) {
    for (DWORD flags : {DWORD{0}, DWORD{CREATE_SUSPENDED}}) {
        sigset_t seen;
        sigemptyset(&seen);
        auto probe = [](LPVOID param) -> DWORD {
            pthread_sigmask(SIG_BLOCK, nullptr, static_cast<sigset_t*>(param));
            return 0;
        };
        HANDLE thread = ::CreateThread(nullptr, 0, probe, &seen, flags, nullptr);
        ASSERT_NE(thread, nullptr);
        if (flags & CREATE_SUSPENDED)
            ::ResumeThread(thread);
        ASSERT_EQ(::WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
        ::CloseHandle(thread);
        for (int sig : {SIGHUP, SIGINT, SIGTERM})
            EXPECT_EQ(sigismember(&seen, sig), 1) << strsignal(sig) << " reaches a worker";
    }
    sigset_t own;
    pthread_sigmask(SIG_BLOCK, nullptr, &own);
    EXPECT_EQ(sigismember(&own, SIGTERM), 0) << "the creating thread keeps taking them";
}
