// SPDX-License-Identifier: MIT
// PostMessage: queued for the window's thread, delivered later and in order; dropped when the
// window is gone.
#include <gtest/gtest.h>

#include "tests/support/modal_driver.h"
#include "tests/support/platform_fixture.h"

using ptest::TestWindow;
using ptest::Worker;

namespace {

// The tests post numbered WM_POSTED messages to a TestWindow and read them back from the window's
// log of received messages. The parameterised test posts from the UI thread or from a Worker,
// checks that nothing has arrived while no loop has run, then pumps and compares the wParams with
// the numbers 0 to 49. The last test destroys the window with one post still queued and counts in
// its own handler whether anything gets through.
constexpr UINT WM_POSTED = WM_USER + 200;

std::vector<WPARAM> PostedValues(const TestWindow& window) {
    std::vector<WPARAM> values;
    for (const MSG& msg : window.Received(WM_POSTED))
        values.push_back(msg.wParam);
    return values;
}

std::vector<WPARAM> Sequence(int n) {
    std::vector<WPARAM> values;
    for (int i = 0; i < n; ++i)
        values.push_back(static_cast<WPARAM>(i));
    return values;
}

}  // namespace

class PostMessageFrom : public testing::TestWithParam<bool> {};

TEST_P(PostMessageFrom, ThreadIsDeliveredLaterInTheOrderPosted) {
    bool fromWorker = GetParam();
    constexpr int kPosts = 50;
    TestWindow window;
    // Atomic because postAll may run on the worker's thread while the checks run on this one.
    std::atomic<int> refused{0};
    auto postAll = [&] {
        for (int i = 0; i < kPosts; ++i) {
            if (!::PostMessageA(window.Hwnd(), WM_POSTED, static_cast<WPARAM>(i), 7))
                ++refused;
        }
    };
    if (fromWorker) {
        Worker worker(postAll);
        EXPECT_TRUE(worker.WaitWithoutPumping(5000)) << "a post waited for the UI thread";
    } else {
        postAll();
    }
    EXPECT_EQ(refused, 0);
    EXPECT_TRUE(PostedValues(window).empty()) << "a posted message was handled before any loop ran";
    // The result is not checked here: after a timeout the shorter list fails the comparison with
    // Sequence.
    testsupport::PumpUntil([&] { return PostedValues(window).size() >= kPosts; }, 5000);
    EXPECT_EQ(PostedValues(window), Sequence(kPosts));
    for (const MSG& msg : window.Received(WM_POSTED))
        EXPECT_EQ(msg.lParam, 7);
}

INSTANTIATE_TEST_SUITE_P(Threads, PostMessageFrom, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "AnotherThread" : "TheUiThread";
                         });

TEST(PostMessage, ToAWindowThatIsGoneIsRefusedOrDropped) {
    TestWindow window;
    HWND hwnd = window.Hwnd();
    int handled = 0;
    window.handler = [&](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        if (msg == WM_POSTED)
            ++handled;
        return ::DefWindowProcA(h, msg, w, l);
    };
    EXPECT_TRUE(::PostMessageA(hwnd, WM_POSTED, 1, 0));
    window.Destroy();  // before the posted message is delivered
    EXPECT_FALSE(::PostMessageA(hwnd, WM_POSTED, 2, 0));
    // Gives a leftover post the chance to arrive; without a loop the zero below would prove
    // nothing.
    testsupport::Pump(30);
    EXPECT_EQ(handled, 0);
}
