// SPDX-License-Identifier: MIT
// Window timers: one per (window, id), restarted by setting it again, never faster than 10 ms,
// safe to kill from their own tick, and without a backlog of ticks after a long handler.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <map>

#include "platform/win32/user/src/window_table.h"
#include "tests/support/modal_driver.h"
#include "tests/support/platform_fixture.h"

using ptest::TestWindow;

namespace {

// Window timers are checked from two sides: the WM_TIMER messages logged by a TestWindow, and the
// QTimer objects behind them, reached through the window record's timers map or as children of the
// widget. The tests set timers, pump the event loop so that ticks can arrive, then compare counts
// and intervals. Upper limits on ticks are worked out from measured time, so a slow run does not
// break them. Looking up a timer gives null both for a window without a record and for an id that
// is not set.
QTimer* TimerOf(HWND hwnd, UINT_PTR id) {
    win32::WindowRecord* record = win32::FindWindowRecord(hwnd);
    if (!record)
        return nullptr;
    auto it = record->timers.find(id);
    return it == record->timers.end() ? nullptr : it->second;
}

// Searches the widget's children instead of the record's map, so a replaced timer that still runs
// is counted even when the map no longer holds it.
int ActiveTimersOf(HWND hwnd) {
    int active = 0;
    for (QTimer* timer : testsupport::Widget(hwnd)->findChildren<QTimer*>())
        active += timer->isActive() ? 1 : 0;
    return active;
}

int TicksOf(const TestWindow& window, UINT_PTR id) {
    int ticks = 0;
    for (const MSG& msg : window.Received(WM_TIMER))
        ticks += msg.wParam == id ? 1 : 0;
    return ticks;
}

}  // namespace

TEST(SetTimer, KeepsOneTimerPerWindowAndIdAndSettingItAgainRestartsIt) {
    TestWindow window;
    HWND h = window.Hwnd();
    // Id 1 is set three times, once to change the period and once with the same period; id 2 shows
    // that another id gets a timer of its own.
    EXPECT_EQ(::SetTimer(h, 1, 500, nullptr), 1u);
    EXPECT_EQ(::SetTimer(h, 1, 40, nullptr), 1u);
    EXPECT_EQ(::SetTimer(h, 1, 40, nullptr), 1u);
    EXPECT_EQ(::SetTimer(h, 2, 1000, nullptr), 2u);
    ASSERT_NE(TimerOf(h, 1), nullptr);
    EXPECT_EQ(win32::FindWindowRecord(h)->timers.size(), 2u);
    EXPECT_EQ(TimerOf(h, 1)->interval(), 40) << "setting the timer again keeps the old period";
    EXPECT_EQ(ActiveTimersOf(h), 2) << "a timer set again runs twice";

    QElapsedTimer clock;
    clock.start();
    testsupport::PumpUntil([&] { return clock.elapsed() >= 400; }, 2000);
    qint64 elapsed = clock.elapsed();
    ::KillTimer(h, 1);
    int ticks = TicksOf(window, 1);
    // Only one tick is demanded, since a loaded machine may merge or delay many of them.
    EXPECT_GE(ticks, 1);
    // At 400 ms the limit is 400 / 40 + 2 = 12 ticks; two timers running side by side would give
    // about 20.
    EXPECT_LE(ticks, elapsed / 40 + 2)
        << "more ticks than one timer of 40 ms gives in " << elapsed << " ms";
}

// Each pair holds the period asked for and the interval expected, both in milliseconds.
class TimerPeriod : public testing::TestWithParam<std::pair<UINT, int>> {};

TEST_P(TimerPeriod, IsTheRequestedOneButNeverBelowTenMilliseconds) {
    TestWindow window;
    ASSERT_EQ(::SetTimer(window.Hwnd(), 3, GetParam().first, nullptr), 3u);
    ASSERT_NE(TimerOf(window.Hwnd(), 3), nullptr);
    EXPECT_EQ(TimerOf(window.Hwnd(), 3)->interval(), GetParam().second);
}

// The values lie on both sides of the limit: 0, 1 and 9 are raised to 10, while 10, 11 and 1000
// stay as they are.
INSTANTIATE_TEST_SUITE_P(Requested, TimerPeriod,
                         testing::Values(std::make_pair(0u, 10), std::make_pair(1u, 10),
                                         std::make_pair(9u, 10), std::make_pair(10u, 10),
                                         std::make_pair(11u, 11), std::make_pair(1000u, 1000)));

TEST(KillTimer, InsideItsOwnTickStopsItAndAnotherTimerCanBeSetThere) {
    TestWindow window;
    HWND h = window.Hwnd();
    BOOL killedInside = FALSE;
    window.handler = [&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        if (msg == WM_TIMER && w == 1) {
            killedInside = ::KillTimer(hwnd, 1);
            ::SetTimer(hwnd, 2, 1, nullptr);  // as the sync timer hands over to the progress timer
        }
        // The log already holds the tick being handled, so timer 2 is killed in its third tick and
        // the exact count of 3 below can hold.
        if (msg == WM_TIMER && w == 2 && TicksOf(window, 2) == 3)
            ::KillTimer(hwnd, 2);
        return ::DefWindowProcA(hwnd, msg, w, l);
    };
    ::SetTimer(h, 1, 10, nullptr);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return TicksOf(window, 2) >= 3; }, 3000));
    // Five more periods of 10 ms, in which a timer that survived its kill would show up in the
    // exact counts below.
    testsupport::Pump(50);
    EXPECT_TRUE(killedInside);
    EXPECT_EQ(TicksOf(window, 1), 1);
    EXPECT_EQ(TicksOf(window, 2), 3);
    EXPECT_TRUE(win32::FindWindowRecord(h)->timers.empty());
    EXPECT_FALSE(::KillTimer(h, 1)) << "a killed timer is still known";
}

TEST(SetTimer, AgainInsideItsOwnTickKeepsItTicking) {
    TestWindow window;
    window.handler = [&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        // Set again in the first tick only, so the second and third ticks must come from the timer
        // as restarted there.
        if (msg == WM_TIMER && TicksOf(window, 4) == 1)
            ::SetTimer(hwnd, 4, 10, nullptr);
        return ::DefWindowProcA(hwnd, msg, w, l);
    };
    ::SetTimer(window.Hwnd(), 4, 10, nullptr);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return TicksOf(window, 4) >= 3; }, 3000));
    ::KillTimer(window.Hwnd(), 4);
}

TEST(SetTimer, OfAWindowThatIsGoneFailsAndItsTimersTickNoMore) {
    TestWindow window;
    HWND h = window.Hwnd();
    ::SetTimer(h, 5, 10, nullptr);
    window.Destroy();
    // Four periods of 10 ms, enough for a timer that outlived its window to tick.
    testsupport::Pump(40);
    EXPECT_EQ(TicksOf(window, 5), 0);
    EXPECT_EQ(::SetTimer(h, 6, 10, nullptr), 0u);
    EXPECT_FALSE(::KillTimer(h, 5));
}

// While the first tick's handler of timer 1 is busy for many periods, ticks do not queue up
// behind it: once it returns, one pass of the event loop delivers at most one tick of each timer.
// Timer 2 runs alongside; a modal loop in the handler keeps handling its ticks.
struct BusyCase {
    const char* name;
    std::function<void()> busy;
    // When true, at least one tick of timer 2 must arrive during busy(); when false, nothing is
    // demanded about it.
    bool otherTimerTicksWhileBusy;
    friend void PrintTo(const BusyCase& c, std::ostream* os) { *os << c.name; }
};

class TicksAfterABusyHandler : public testing::TestWithParam<BusyCase> {};

TEST_P(TicksAfterABusyHandler, DoNotPileUp) {
    TestWindow window;
    // The phase decides which map a tick is counted in. The first tick of timer 1 moves it through
    // Busy and JustAfter to Done, all within one call of the handler, and Done ends the pumping
    // below.
    enum Phase { Before, Busy, JustAfter, Done } phase = Before;
    std::map<WPARAM, int> ticksWhileBusy;
    std::map<WPARAM, int> pendingAfterBusy;
    window.handler = [&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        if (msg != WM_TIMER)
            return ::DefWindowProcA(hwnd, msg, w, l);
        // Reached only by re-entry: the outer call is still inside busy(), and a loop running
        // there has delivered this tick.
        if (phase == Busy)
            ++ticksWhileBusy[w];
        if (phase == JustAfter)
            ++pendingAfterBusy[w];
        if (phase == Before && w == 1) {
            phase = Busy;
            GetParam().busy();
            phase = JustAfter;
            // Ticks delivered here re-enter the handler while the phase is JustAfter, so the pass
            // has to come before the phase moves to Done.
            QCoreApplication::processEvents();  // one pass: whatever is pending comes now
            phase = Done;
        }
        return 0;
    };
    QElapsedTimer clock;
    clock.start();
    ::SetTimer(window.Hwnd(), 1, 10, nullptr);
    ::SetTimer(window.Hwnd(), 2, 10, nullptr);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return phase == Done; }, 5000));
    ::KillTimer(window.Hwnd(), 1);
    ::KillTimer(window.Hwnd(), 2);
    // The clock was started before the timers were set and is read after they are killed, so it
    // covers their whole life.
    qint64 elapsed = clock.elapsed();
    for (WPARAM id : {1, 2}) {
        EXPECT_LE(pendingAfterBusy[id], 1)
            << "a backlog of ticks of timer " << id << " was waiting";
        // For a run of 200 ms the limit is 200 / 10 + 2 = 22 ticks.
        EXPECT_LE(TicksOf(window, id), elapsed / 10 + 2)
            << "timer " << id << ": more ticks than " << elapsed << " ms allow";
    }
    if (GetParam().otherTimerTicksWhileBusy) {
        EXPECT_GE(ticksWhileBusy[2], 1) << "no tick while the box was open";
    }
}

namespace {

// Thread routine for the case that waits on a thread; its 150 ms are fifteen periods of the
// timers, as in the other two cases.
DWORD SleepAWhile(LPVOID) {
    ::Sleep(150);
    return 0;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Handlers, TicksAfterABusyHandler,
    testing::Values(BusyCase{"Blocked", [] { ::Sleep(150); }, false},
                    BusyCase{"WaitingForAThread",
                             [] {
                                 HANDLE thread =
                                     ::CreateThread(nullptr, 0, SleepAWhile, nullptr, 0, nullptr);
                                 ::WaitForSingleObject(thread, INFINITE);
                                 ::CloseHandle(thread);
                             },
                             false},
                    BusyCase{"InAMessageBox",
                             [] {
                                 testsupport::BoxWatcher watcher;
                                 // The hold must be in place before the box opens. The single shot
                                 // then fires from the box's own loop and releases it, and the
                                 // watcher captured by reference is still alive because
                                 // MessageBoxA has not returned yet.
                                 watcher.Hold(true);
                                 QTimer::singleShot(150, [&watcher] { watcher.Hold(false); });
                                 ::MessageBoxA(nullptr, "请稍候", "korvane", MB_OK);
                             },
                             true}),
    [](const testing::TestParamInfo<BusyCase>& info) { return info.param.name; });
