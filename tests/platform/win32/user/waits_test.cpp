// SPDX-License-Identifier: MIT
// Which waits of the user-interface thread serve what other threads send to its windows, as on
// Windows: WaitForSingleObject serves nothing, MsgWaitForMultipleObjects returns when a send
// arrives, and PeekMessage with PM_QS_SENDMESSAGE runs it. A thread blocked in a send to the UI
// thread ends only when the UI thread waits for it in the second way.
#include <gtest/gtest.h>

#include <atomic>

#include "tests/support/modal_driver.h"
#include "tests/support/platform_fixture.h"

namespace {

constexpr UINT WM_PROBE = WM_USER + 50;
constexpr UINT WM_POSTED = WM_USER + 51;

struct Sender {
    HWND hwnd;
    int sends;
    std::atomic<int> answered{0};
};

DWORD SendProbes(LPVOID param) {
    auto* sender = static_cast<Sender*>(param);
    for (int i = 0; i < sender->sends; ++i) {
        ::SendMessageA(sender->hwnd, WM_PROBE, i, 0);
        ++sender->answered;
    }
    return 0;
}

// A window that counts the sends it handled on the UI thread, and the posts.
class ProbeWindow {
public:
    ProbeWindow() {
        window.handler = [this](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
            if (msg == WM_PROBE)
                ++probes;
            if (msg == WM_POSTED)
                ++posts;
            return ::DefDlgProcA(h, msg, w, l);
        };
    }
    ptest::TestWindow window;
    int probes = 0;
    int posts = 0;
};

// The classic loop: wait for the thread or a send, run the sends, wait again.
DWORD WaitServingSends(HANDLE thread, int* rounds) {
    for (;;) {
        DWORD woke = ::MsgWaitForMultipleObjects(1, &thread, FALSE, 10000, QS_SENDMESSAGE);
        if (woke != WAIT_OBJECT_0 + 1)
            return woke;
        ++*rounds;
        MSG msg;
        EXPECT_FALSE(::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE));
    }
}

}  // namespace

// A worker that sends to the dialog while the UI thread waits for it in WaitForSingleObject
// waits in its send until the wait gives up: the wait serves nothing.
TEST(WaitForSingleObject, OnTheUiThreadServesNoSend) {
    ProbeWindow probe;
    Sender sender{probe.window.Hwnd(), 1};
    HANDLE thread = ::CreateThread(nullptr, 0, SendProbes, &sender, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(::WaitForSingleObject(thread, 200), WAIT_TIMEOUT);
    EXPECT_EQ(probe.probes, 0) << "the wait ran a handler for another thread";
    EXPECT_EQ(sender.answered, 0);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return sender.answered == 1; }));
    EXPECT_EQ(::WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    ::CloseHandle(thread);
}

// MsgWaitForMultipleObjects wakes for each send and PeekMessage runs it; posted messages stay
// queued for the message loop, and the wait ends with the thread.
TEST(MsgWaitForMultipleObjects, WakesForSendsThatPeekMessageRuns) {
    ProbeWindow probe;
    Sender sender{probe.window.Hwnd(), 5};
    ::PostMessageA(probe.window.Hwnd(), WM_POSTED, 0, 0);
    HANDLE thread = ::CreateThread(nullptr, 0, SendProbes, &sender, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    int rounds = 0;
    EXPECT_EQ(WaitServingSends(thread, &rounds), WAIT_OBJECT_0);
    EXPECT_EQ(probe.probes, 5);
    EXPECT_GE(rounds, 1);
    EXPECT_LE(rounds, 5);
    EXPECT_EQ(probe.posts, 0) << "the wait dispatched a posted message";
    testsupport::PumpUntil([&] { return probe.posts == 1; }, 2000);
    EXPECT_EQ(probe.posts, 1);
    ::CloseHandle(thread);
}

TEST(MsgWaitForMultipleObjects, TellsWhichObjectIsSignalledAndTimesOut) {
    HANDLE events[2] = {::CreateEventA(nullptr, TRUE, FALSE, nullptr),
                        ::CreateEventA(nullptr, FALSE, FALSE, nullptr)};
    EXPECT_EQ(::MsgWaitForMultipleObjects(2, events, FALSE, 20, QS_SENDMESSAGE), WAIT_TIMEOUT);
    ::SetEvent(events[1]);
    EXPECT_EQ(::MsgWaitForMultipleObjects(2, events, FALSE, 1000, QS_SENDMESSAGE),
              WAIT_OBJECT_0 + 1);
    EXPECT_EQ(::WaitForSingleObject(events[1], 0), WAIT_TIMEOUT) << "an auto-reset event stays set";
    ::SetEvent(events[0]);
    EXPECT_EQ(::MsgWaitForMultipleObjects(2, events, FALSE, 1000, QS_SENDMESSAGE), WAIT_OBJECT_0);
    ::CloseHandle(events[0]);
    ::CloseHandle(events[1]);
}
