// SPDX-License-Identifier: MIT
// The receive worker on a line of the test's own: what it hands the dialog, when it is quiet,
// and what ends it. The dialog records each chunk instead of answering it.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <numeric>
#include <set>
#include <vector>

#include "bench/process_usage.h"
#include "tests/download/download_fixture.h"

using testsupport::Pump;
using testsupport::PumpUntil;
using testsupport::RunModal;

namespace {

using Chunk = std::vector<uint8_t>;

class ChunkRecordingDialog : public DownloadDialog {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_RXDATA)
            return DownloadDialog::WindowProc(message, wParam, lParam);
        m_chunks.emplace_back(m_rxChunk, m_rxChunk + m_nRxChunkLen);
        return 0;
    }

    Chunk Received() const {
        Chunk all;
        for (const Chunk& c : m_chunks)
            all.insert(all.end(), c.begin(), c.end());
        return all;
    }

    std::vector<Chunk> m_chunks;
};

// The worker as a start launches it, kept so that the test can see it end.
class Worker {
public:
    explicit Worker(ChunkRecordingDialog& dlg) : m_dlg(dlg) {
        EXPECT_EQ(dlg.m_port.Open(LINE_SETTINGS, 1), 0);
        const std::set<pid_t> before = bench::LiveThreads();
        SetRunning(TRUE);
        m_thread = AfxBeginThread(ReceiveThreadProc, &dlg, THREAD_PRIORITY_NORMAL, 0,
                                  CREATE_SUSPENDED, nullptr);
        EXPECT_NE(m_thread, nullptr);
        if (!m_thread)
            return;
        m_thread->m_bAutoDelete = FALSE;
        m_thread->ResumeThread();
        EXPECT_TRUE(PumpUntil([&] { return FindNewThread(before); }));
    }
    ~Worker() {
        SetRunning(FALSE);
        EXPECT_TRUE(Ended(5000));
        delete m_thread;
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void SetRunning(BOOL running) { InterlockedExchange(&m_dlg.m_bRunning, running); }
    // The wait lets the worker's sends through, as the dialog's own does.
    bool Ended(DWORD timeoutMs) {
        if (!m_thread)
            return false;
        HANDLE handle = m_thread->m_hThread;
        DWORD woke;
        while ((woke = ::MsgWaitForMultipleObjects(1, &handle, FALSE, timeoutMs, QS_SENDMESSAGE)) ==
               WAIT_OBJECT_0 + 1) {
            MSG msg;
            ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        return woke == WAIT_OBJECT_0;
    }
    // The processor time the worker has used so far.
    double CpuMs() const { return bench::ThreadCpuMs(m_tid); }
    bool Active() {
        DWORD code = 0;
        return m_thread && ::GetExitCodeThread(m_thread->m_hThread, &code) && code == STILL_ACTIVE;
    }

private:
    // The worker's thread is the program's thread that came with it.
    bool FindNewThread(const std::set<pid_t>& before) {
        for (pid_t tid : bench::LiveThreads()) {
            if (before.count(tid) == 0 && DownloadTest::IsProgramThread(tid))
                m_tid = tid;
        }
        return m_tid != 0;
    }

    ChunkRecordingDialog& m_dlg;
    CWinThread* m_thread = nullptr;
    pid_t m_tid = 0;
};

Chunk Burst(size_t size) {
    Chunk bytes(size);
    std::iota(bytes.begin(), bytes.end(), 0);
    return bytes;
}

bool Send(devsim::Line& line, const Chunk& bytes) {
    std::string error;
    return line.WriteAll(bytes.data(), bytes.size(), 5000, &error);
}

}  // namespace

class ReceiveWorker : public DownloadTest {
protected:
    // Runs `script` in the dialog's modal loop with the worker running on a line of our own.
    void WithWorker(const std::function<void(ChunkRecordingDialog&, Worker&)>& script) {
        m_line = OpenOwnLine();
        ASSERT_NE(m_line, nullptr);
        ChunkRecordingDialog dlg;
        RunModal(dlg, [&] {
            Worker worker(dlg);
            script(dlg, worker);
        });
    }

    // Sends bytes from the device's end and waits until the dialog has `total` bytes in all.
    void SendAndWait(ChunkRecordingDialog& dlg, const Chunk& bytes, size_t total) {
        ASSERT_TRUE(Send(*m_line, bytes));
        ASSERT_TRUE(PumpUntil([&] { return dlg.Received().size() >= total; }));
    }

    std::unique_ptr<devsim::Line> m_line;
};

TEST_F(ReceiveWorker, HandsABurstOverInOrderInChunksOfAtMost1024Bytes) {
    WithWorker([&](ChunkRecordingDialog& dlg, Worker&) {
        Chunk burst = Burst(3000);
        SendAndWait(dlg, burst, burst.size());
        EXPECT_EQ(dlg.Received(), burst);
        EXPECT_GE(dlg.m_chunks.size(), 3u);
        for (const Chunk& c : dlg.m_chunks) {
            EXPECT_GT(c.size(), 0u);
            EXPECT_LE(c.size(), 1024u);
        }
    });
}

TEST_F(ReceiveWorker, SendsNothingWhileIdleButGoesOnReading) {
    WithWorker([&](ChunkRecordingDialog& dlg, Worker& worker) {
        Pump(200);
        EXPECT_TRUE(dlg.m_chunks.empty());
        EXPECT_TRUE(worker.Active());
        Chunk late = {0x46, 0xB9, 0x68};
        SendAndWait(dlg, late, late.size());
        EXPECT_EQ(dlg.Received(), late);
    });
}

// As a stop does: the port closes, then the flag clears; the worker ends and hands over nothing
// more.
TEST_F(ReceiveWorker, EndsAfterAStop) {
    WithWorker([&](ChunkRecordingDialog& dlg, Worker& worker) {
        SendAndWait(dlg, Burst(10), 10);
        ASSERT_EQ(dlg.m_port.Close(), 0);
        worker.SetRunning(FALSE);
        EXPECT_TRUE(worker.Ended(5000));
        Send(*m_line, Burst(10));  // nobody has the line open now: this may fail, and that is fine
        Pump(100);
        EXPECT_EQ(dlg.Received().size(), 10u);
    });
}

// Only the flag ends the worker. A stop whose close fails leaves the flag set (a close of a
// serial line cannot be made to fail here), and the worker goes on delivering; with the port
// closed under it it goes on polling, quietly, until the flag clears.
TEST_F(ReceiveWorker, LivesAsLongAsTheFlagIsSet) {
    WithWorker([&](ChunkRecordingDialog& dlg, Worker& worker) {
        SendAndWait(dlg, Burst(10), 10);
        SendAndWait(dlg, Burst(20), 30);
        ASSERT_EQ(dlg.m_port.Close(), 0);
        Pump(200);
        EXPECT_TRUE(worker.Active());
        EXPECT_EQ(dlg.Received().size(), 30u);
        worker.SetRunning(FALSE);
        EXPECT_TRUE(worker.Ended(5000));
    });
}

// Waiting for the chip can last minutes: the worker must sleep meanwhile, not spin. Over a
// second of a quiet line, and of a line whose device has gone, it uses far less than that
// second of processor time (a spinning worker uses nearly all of it, even on a busy machine).
TEST_F(ReceiveWorker, NeitherAQuietNorAHungUpLineKeepsItBusy) {
    for (const bool hangUp : {false, true}) {
        WithWorker([&](ChunkRecordingDialog& dlg, Worker& worker) {
            if (hangUp)
                m_line.reset();
            const double before = worker.CpuMs();
            Pump(1000);
            EXPECT_LT(worker.CpuMs() - before, 200.0) << (hangUp ? "hung up" : "quiet");
            EXPECT_TRUE(dlg.m_chunks.empty());
            EXPECT_TRUE(worker.Active());
            ASSERT_EQ(dlg.m_port.Close(), 0);
            worker.SetRunning(FALSE);
            EXPECT_TRUE(worker.Ended(5000));
        });
    }
}

// The worker sits in the port's wait for a first byte when the stop closes the port: the close
// ends the wait, and the worker ends at its next look at the flag.
TEST_F(ReceiveWorker, StopDuringTheWaitForAByteEndsIt) {
    WithWorker([&](ChunkRecordingDialog& dlg, Worker& worker) {
        Pump(100);
        ASSERT_EQ(dlg.m_port.Close(), 0);
        worker.SetRunning(FALSE);
        EXPECT_TRUE(worker.Ended(5000));
        EXPECT_TRUE(dlg.m_chunks.empty());
    });
}

namespace {

// Ends the process if the test is still running after a while: a deadlock would otherwise hold
// the whole suite until its time runs out.
class DeadlockGuard {
public:
    explicit DeadlockGuard(const char* what)
        : m_thread([this, what] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_cond.wait_for(lock, std::chrono::seconds(30), [this] { return m_bDone; })) {
                  std::fprintf(stderr, "deadlock: %s\n", what);
                  std::abort();
              }
          }) {}
    ~DeadlockGuard() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bDone = true;
        }
        m_cond.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_bDone = false;
    std::thread m_thread;
};

}  // namespace

// A stop and a start handled in one go (two quick clicks) while the stopped run's worker is
// inside its send to the window: the start waits for that worker in the wait that lets its send
// through, so both go on. A wait that served no send would never return.
TEST_F(DownloadTest, AStartRightAfterAStopMeetsTheLastWorkerInItsSend) {
    std::unique_ptr<devsim::Line> line = OpenOwnLine();
    ASSERT_NE(line, nullptr);
    DownloadDialog dlg;
    auto running = [&] { return InterlockedCompareExchange(&dlg.m_bRunning, 0, 0) != 0; };
    RunModal(dlg, [&] {
        StartRun(dlg, Pattern(300));
        ASSERT_TRUE(PumpUntil(running));
        const Chunk greetingStart = {0x46, 0xB9};
        ASSERT_TRUE(Send(*line, greetingStart));
        // The UI thread is busy here: the worker reads the bytes and waits in its send.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        DeadlockGuard guard("the start's wait for the last worker");
        dlg.OnStop();
        dlg.OnStart();
        EXPECT_TRUE(running()) << "the second start did not run";
        dlg.OnStop();
    });
}
