// SPDX-License-Identifier: MIT
// A signal that ends the session, in the window layer: every window open at that moment is closed
// as its user would close it at once (a box as by Esc, a dialog through its cancel path), so is
// every window that opens afterwards, and the process then ends by that signal. The end of a
// session is for good, so each case runs in a process of its own (a death test); what the
// windows answered is told on stderr just before the end.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QTimer>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/win32/user/src/session_end.h"
#include "platform/afx/afxwin.h"
#include "res/resource.h"
#include "tests/support/modal_driver.h"

namespace {

enum class Moment { BeforeTheDialogOpens, WhileABoxIsOpen };

struct EndCase {
    const char* name;
    int sig;
    Moment moment;
    friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};

// A modal dialog whose code, after the signal, goes on as code on its way out may: it answers a
// box, then opens another box and a dialog of its own. Every one of them must end.
void RunDialogEndedBySignal(const EndCase& c) {
    if (c.moment == Moment::BeforeTheDialogOpens)
        kill(getpid(), c.sig);
    CDialog dialog(IDD_ABOUT);
    int first = 0;
    int second = 0;
    INT_PTR nested = 0;
    INT_PTR result = testsupport::RunModal(dialog, [&] {
        if (c.moment == Moment::WhileABoxIsOpen)
            QTimer::singleShot(50, [&c] { kill(getpid(), c.sig); });
        first = AfxMessageBox("正在下载.....", MB_OK);
        second = AfxMessageBox("文件太长，请重新选择文件！", MB_YESNO);
        CDialog inner(IDD_ABOUT);
        nested = inner.DoModal();
        testsupport::PumpUntil([&] { return !::IsWindowVisible(dialog.m_hWnd); });
    });
    std::fprintf(stderr, "result %d, boxes %d %d, nested %d, signal %d\n", static_cast<int>(result),
                 first, second, static_cast<int>(nested), win32::SessionEndSignal());
    win32::EndProcessIfSignalled();
    std::fprintf(stderr, "outlived the signal\n");
    std::_Exit(0);
}

class SessionEndOf : public testing::TestWithParam<EndCase> {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

}  // namespace

// The dialog ends through IDCANCEL, the OK box with OK, the Yes/No box with neither Yes nor
// No pressed, the dialog opened late with IDCANCEL; then the process ends by the signal.
TEST_P(SessionEndOf, ClosesEveryWindowThenEndsByTheSignal) {
    const EndCase& c = GetParam();
    const std::string told = "result 2, boxes 1 2, nested 2, signal " + std::to_string(c.sig);
    EXPECT_EXIT(RunDialogEndedBySignal(c), testing::KilledBySignal(c.sig), told);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SessionEndOf,
    testing::Values(EndCase{"TermWhileABoxIsOpen", SIGTERM, Moment::WhileABoxIsOpen},
                    EndCase{"IntWhileABoxIsOpen", SIGINT, Moment::WhileABoxIsOpen},
                    EndCase{"HupWhileABoxIsOpen", SIGHUP, Moment::WhileABoxIsOpen},
                    EndCase{"TermBeforeTheDialogOpens", SIGTERM, Moment::BeforeTheDialogOpens}),
    [](const testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// The UI thread serves the signal only from a loop. When it runs none (stuck), the same signal
// again ends the process at once, by that signal.
TEST(SessionEndWithoutALoop, TheSameSignalTwiceEndsTheProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto askTwice = [] {
        kill(getpid(), SIGINT);
        kill(getpid(), SIGINT);
        std::this_thread::sleep_for(std::chrono::seconds(10));
        std::fprintf(stderr, "outlived the signal\n");
        std::_Exit(0);
    };
    EXPECT_EXIT(askTwice(), testing::KilledBySignal(SIGINT), "");
}
