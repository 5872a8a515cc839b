// SPDX-License-Identifier: MIT
// SendMessage: at once on the window's own thread; from another thread it blocks the sender until
// the UI thread has run the handler, in whatever loop the UI thread is running; a window that is
// gone answers 0 and never blocks.
#include <gtest/gtest.h>

#include <QTimer>
#include <array>
#include <memory>

#include "res/resource.h"
#include "tests/support/modal_driver.h"
#include "tests/support/platform_fixture.h"

using ptest::TestWindow;
using ptest::Worker;

namespace {

constexpr UINT WM_PROBE = WM_USER + 100;
constexpr UINT WM_NESTED = WM_USER + 101;

LRESULT Answer(WPARAM wParam) {
    return static_cast<LRESULT>(wParam) * 3 + 1;
}

// A window answering WM_PROBE with Answer(wParam), counting the probes it handled and whether
// each ran on the UI thread.
struct ProbeWindow {
    TestWindow window;
    int handled = 0;
    int offUiThread = 0;
    std::function<void(WPARAM)> onProbe;
    DWORD uiThread = GetCurrentThreadId();

    ProbeWindow() {
        window.handler = [this](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
            if (msg != WM_PROBE)
                return ::DefWindowProcA(h, msg, w, l);
            ++handled;
            if (GetCurrentThreadId() != uiThread)
                ++offUiThread;
            if (onProbe)
                onProbe(w);
            return Answer(w);
        };
    }
    HWND Hwnd() const { return window.Hwnd(); }
};

}  // namespace

TEST(SendMessage, OnTheWindowsOwnThreadRunsTheHandlerBeforeReturning) {
    TestWindow window;
    std::vector<std::string> order;
    window.handler = [&](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        if (msg == WM_PROBE) {
            order.push_back("outer");
            LRESULT inner = ::SendMessageA(h, WM_NESTED, w, l);  // a send from inside a handler
            order.push_back("outer done");
            return inner + 1;
        }
        if (msg == WM_NESTED) {
            order.push_back("inner");
            return static_cast<LRESULT>(w * 100 + l);
        }
        return ::DefWindowProcA(h, msg, w, l);
    };
    EXPECT_EQ(::SendMessageA(window.Hwnd(), WM_PROBE, 4, 2), 403);
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner", "outer done"}));
}

TEST(SendMessage, FromOtherThreadsEachSenderGetsItsOwnResultAfterTheUiThreadRanTheHandler) {
    ProbeWindow probe;
    constexpr int kSenders = 4;
    constexpr int kSendsEach = 25;
    std::array<std::atomic<int>, kSenders> lastHandled{};
    std::atomic<int> wrongResults{0};
    std::atomic<int> returnedEarly{0};
    probe.onProbe = [&](WPARAM w) { lastHandled[w / 1000] = static_cast<int>(w % 1000); };
    std::vector<std::unique_ptr<Worker>> workers;
    for (int s = 0; s < kSenders; ++s) {
        workers.push_back(std::make_unique<Worker>([&, s] {
            for (int i = 0; i < kSendsEach; ++i) {
                WPARAM w = static_cast<WPARAM>(s * 1000 + i);
                if (::SendMessageA(probe.Hwnd(), WM_PROBE, w, 0) != Answer(w))
                    ++wrongResults;
                if (lastHandled[s] != i)
                    ++returnedEarly;
            }
        }));
    }
    // Nobody services the sends yet: every sender is still blocked in its first one.
    EXPECT_FALSE(workers[0]->WaitWithoutPumping(100));
    EXPECT_EQ(probe.handled, 0);
    for (auto& worker : workers)
        EXPECT_TRUE(worker->PumpUntilFinished());
    EXPECT_EQ(probe.handled, kSenders * kSendsEach);
    EXPECT_EQ(probe.offUiThread, 0);
    EXPECT_EQ(wrongResults, 0);
    EXPECT_EQ(returnedEarly, 0) << "a send returned before its handler had run";
}

// Each case runs one kind of loop on the UI thread until the probe window has handled all the
// sends of a worker; `end` leaves the loop.
struct LoopCase {
    const char* name;
    std::function<void(std::function<void()>& end)> run;
    friend void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }
};

class SendsServicedIn : public testing::TestWithParam<LoopCase> {};

TEST_P(SendsServicedIn, EveryLoopTheUiThreadRuns) {
    constexpr int kSends = 10;
    ProbeWindow probe;
    std::function<void()> end;
    probe.onProbe = [&](WPARAM) {
        if (probe.handled == kSends && end)
            end();
    };
    bool gaveUp = false;
    QTimer guard;  // a loop that never services the sends is left after a while: a failure
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        gaveUp = true;
        if (end)
            end();
    });
    guard.start(10000);
    std::atomic<int> wrongResults{0};
    Worker worker([&] {
        for (int i = 0; i < kSends; ++i) {
            if (::SendMessageA(probe.Hwnd(), WM_PROBE, i, 0) != Answer(i))
                ++wrongResults;
        }
    });
    GetParam().run(end);
    guard.stop();
    EXPECT_FALSE(gaveUp) << "the sends were not handled inside the loop";
    EXPECT_EQ(probe.handled, kSends);
    EXPECT_TRUE(worker.PumpUntilFinished());
    EXPECT_EQ(wrongResults, 0);
}

namespace {

// Shows a box that stays open until `end` is called; the box is then answered with OK.
void HoldBoxOpen(std::function<void()>& end, const std::function<int()>& show) {
    testsupport::BoxWatcher watcher;
    watcher.Hold(true);
    end = [&watcher] { watcher.Hold(false); };
    EXPECT_EQ(show(), IDOK);
    end = nullptr;
}

void RunAboutBoxModally(std::function<void()>& end) {
    CDialog dialog(IDD_ABOUT);
    end = [&dialog] { dialog.EndDialog(IDOK); };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    end = nullptr;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Loops, SendsServicedIn,
    testing::Values(LoopCase{"ModalDialog", RunAboutBoxModally},
                    LoopCase{"AfxMessageBox",
                             [](std::function<void()>& end) {
                                 HoldBoxOpen(end, [] { return AfxMessageBox("正在等待"); });
                             }},
                    LoopCase{"MessageBoxA",
                             [](std::function<void()>& end) {
                                 HoldBoxOpen(end, [] {
                                     return ::MessageBoxA(nullptr, "正在等待", "korvane", MB_OK);
                                 });
                             }}),
    [](const testing::TestParamInfo<LoopCase>& info) { return info.param.name; });

namespace {

struct ProbeThreadArgs {
    HWND hwnd;
    int sends;
};

UINT SendProbesAndSumTheAnswers(LPVOID param) {
    auto* args = static_cast<ProbeThreadArgs*>(param);
    UINT sum = 0;
    for (int i = 0; i < args->sends; ++i)
        sum += static_cast<UINT>(::SendMessageA(args->hwnd, WM_PROBE, i, 0));
    return sum;
}

}  // namespace

// The receive worker's shape: it sends to the dialog while the UI thread waits for it to end,
// in the wait that lets sends through.
TEST(SendMessage, IsServicedWhileTheUiThreadWaitsForTheSendingThread) {
    ProbeWindow probe;
    ProbeThreadArgs args{probe.Hwnd(), 20};
    CWinThread* thread = AfxBeginThread(SendProbesAndSumTheAnswers, &args, THREAD_PRIORITY_NORMAL,
                                        0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    thread->m_bAutoDelete = FALSE;
    thread->ResumeThread();
    HANDLE handle = thread->m_hThread;
    DWORD waited = WAIT_FAILED;
    while ((waited = ::MsgWaitForMultipleObjects(1, &handle, FALSE, 10000, QS_SENDMESSAGE)) ==
           WAIT_OBJECT_0 + 1) {
        MSG msg;
        ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    EXPECT_EQ(waited, WAIT_OBJECT_0) << "the wait did not service the thread's sends";
    if (waited != WAIT_OBJECT_0) {
        testsupport::PumpUntil(
            [&] { return ::WaitForSingleObject(thread->m_hThread, 0) == WAIT_OBJECT_0; });
    }
    DWORD code = 0;
    EXPECT_TRUE(::GetExitCodeThread(thread->m_hThread, &code));
    UINT expected = 0;
    for (int i = 0; i < args.sends; ++i)
        expected += static_cast<UINT>(Answer(i));
    EXPECT_EQ(code, expected);
    EXPECT_EQ(probe.handled, args.sends);
    EXPECT_EQ(probe.offUiThread, 0);
    delete thread;
}

TEST(SendMessage, ToAWindowThatIsGoneReturnsZeroAtOnceFromAnyThread) {
    ProbeWindow probe;
    HWND gone = probe.Hwnd();
    probe.window.Destroy();
    ASSERT_FALSE(::IsWindow(gone));
    EXPECT_EQ(::SendMessageA(gone, WM_PROBE, 1, 0), 0);
    EXPECT_EQ(::SendMessageA(nullptr, WM_PROBE, 1, 0), 0);
    LRESULT fromWorker = -1;
    Worker worker([&] { fromWorker = ::SendMessageA(gone, WM_PROBE, 1, 0); });
    EXPECT_TRUE(worker.WaitWithoutPumping(5000))
        << "a send to a gone window waited for the UI thread";
    EXPECT_EQ(fromWorker, 0);
    EXPECT_EQ(probe.handled, 0);
}

// A sender already blocked when the window (or its dialog) is destroyed is released with 0.
struct GoneWhileWaitingCase {
    const char* name;
    int controlId;  // 0: the dialog itself
    UINT message;
    friend void PrintTo(const GoneWhileWaitingCase& c, std::ostream* os) { *os << c.name; }
};

class SendToAWindowDestroyedWhileWaiting : public testing::TestWithParam<GoneWhileWaitingCase> {};

TEST_P(SendToAWindowDestroyedWhileWaiting, ReleasesTheSenderWithZero) {
    const GoneWhileWaitingCase& c = GetParam();
    ProbeWindow probe;
    TestWindow owner(ptest::MakeTemplate({ptest::Button(10, "按钮")}));
    HWND target = c.controlId ? ::GetDlgItem(owner.Hwnd(), c.controlId) : probe.Hwnd();
    ASSERT_NE(::SendMessageA(target, c.message, 0, 0), 0)
        << "the case must answer nonzero when alive";
    std::atomic<bool> sending{false};
    LRESULT result = -1;
    Worker worker([&] {
        sending = true;
        result = ::SendMessageA(target, c.message, 0, 0);
    });
    while (!sending)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let it block in the send
    int handledBefore = probe.handled;
    if (c.controlId) {
        owner.Destroy();
    } else {
        probe.window.Destroy();
    }
    EXPECT_TRUE(worker.WaitWithoutPumping(5000)) << "the sender stayed blocked";
    EXPECT_EQ(result, 0);
    testsupport::Pump(20);
    EXPECT_EQ(probe.handled, handledBefore) << "a cancelled send reached its handler";
}

INSTANTIATE_TEST_SUITE_P(
    Targets, SendToAWindowDestroyedWhileWaiting,
    testing::Values(GoneWhileWaitingCase{"Dialog", 0, WM_PROBE},
                    GoneWhileWaitingCase{"ControlOfTheDialog", 10, WM_GETTEXTLENGTH}),
    [](const testing::TestParamInfo<GoneWhileWaitingCase>& info) { return info.param.name; });
