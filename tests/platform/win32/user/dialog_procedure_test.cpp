// SPDX-License-Identifier: MIT
// A dialog procedure's contract: it returns FALSE for what it leaves to the dialog manager, and
// TRUE for what it handled, with the result in DWLP_MSGRESULT (a few messages return theirs
// directly). The dialog manager's defaults are a dialog's own; DefWindowProc is a plain
// window's, as on Windows.
#include <gtest/gtest.h>

#include <QTimer>
#include <functional>

#include "res/resource.h"
#include "tests/support/modal_driver.h"
#include "tests/support/platform_fixture.h"

namespace {

constexpr UINT WM_ASK = WM_USER + 40;

// What a test's dialog procedure does: `handle` answers a message (true when handled, with the
// value for DWLP_MSGRESULT in *result), and `script` runs inside the modal loop.
struct DialogScript {
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> handle;
    std::function<void(HWND)> script;
    std::vector<UINT> seen;
};

INT_PTR TestDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, lParam);
        auto* test = reinterpret_cast<DialogScript*>(lParam);
        QTimer::singleShot(0, [hwnd, test] {
            test->script(hwnd);
            if (::IsWindow(hwnd) && ::IsWindowVisible(hwnd))
                ::EndDialog(hwnd, -2);  // the script left it open: a failure, not a hang
        });
        return TRUE;
    }
    auto* test = reinterpret_cast<DialogScript*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!test)
        return FALSE;
    test->seen.push_back(message);
    LRESULT result = 0;
    if (!test->handle || !test->handle(hwnd, message, wParam, lParam, &result))
        return FALSE;
    if (message == WM_QUERYDRAGICON)
        return result;
    ::SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, result);
    return TRUE;
}

INT_PTR RunDialog(DialogScript& test) {
    return ::DialogBoxParamA(nullptr, MAKEINTRESOURCE(IDD_ABOUT), nullptr, &TestDialogProc,
                             reinterpret_cast<LPARAM>(&test));
}

bool EndsOnCancel(HWND hwnd, UINT message, WPARAM wParam, LPARAM, LRESULT*) {
    if (message != WM_COMMAND || LOWORD(wParam) != IDCANCEL)
        return false;
    ::EndDialog(hwnd, 7);
    return true;
}

}  // namespace

// The close box sends WM_CLOSE; a procedure that leaves it alone gets IDCANCEL from the dialog
// manager.
TEST(DialogProcedure, ThatLeavesTheCloseToTheDialogManagerGetsCancel) {
    DialogScript test;
    test.handle = EndsOnCancel;
    test.script = [](HWND hwnd) {
        ::SendMessageA(hwnd, WM_CLOSE, 0, 0);
        testsupport::PumpUntil([&] { return !::IsWindowVisible(hwnd); }, 2000);
    };
    EXPECT_EQ(RunDialog(test), 7);
}

// What the procedure handled gets no default: a WM_CLOSE it took leaves the dialog open.
TEST(DialogProcedure, ThatHandlesAMessageKeepsTheDialogManagerOutOfIt) {
    DialogScript test;
    bool stillOpen = false;
    test.handle = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
        if (message == WM_CLOSE)
            return true;
        return EndsOnCancel(hwnd, message, wParam, lParam, result);
    };
    test.script = [&](HWND hwnd) {
        ::SendMessageA(hwnd, WM_CLOSE, 0, 0);
        testsupport::Pump(30);
        stillOpen = ::IsWindowVisible(hwnd);
        ::EndDialog(hwnd, 1);
    };
    EXPECT_EQ(RunDialog(test), 1);
    EXPECT_TRUE(stillOpen) << "a WM_CLOSE the procedure handled still cancelled the dialog";
}

struct ResultCase {
    const char* name;
    UINT message;
    bool handled;
    LRESULT procedureResult;  // DWLP_MSGRESULT, or the return value where it is the result
    LRESULT expected;         // what SendMessage returns
    friend void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }
};

class DialogResult : public testing::TestWithParam<ResultCase> {};

TEST_P(DialogResult, ReachesTheSenderTheWayTheContractSays) {
    const ResultCase& c = GetParam();
    DialogScript test;
    LRESULT answer = -1;
    test.handle = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
        if (message != c.message)
            return EndsOnCancel(hwnd, message, wParam, lParam, result);
        *result = c.procedureResult;
        return c.handled;
    };
    test.script = [&](HWND hwnd) {
        answer = ::SendMessageA(hwnd, c.message, 0, 0);
        ::EndDialog(hwnd, 1);
    };
    RunDialog(test);
    EXPECT_EQ(answer, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, DialogResult,
    testing::Values(ResultCase{"HandledGivesTheMessageResult", WM_ASK, true, 4321, 4321},
                    ResultCase{"NotHandledGivesTheDefault", WM_ASK, false, 4321, 0},
                    ResultCase{"QueryDragIconGivesTheReturnValue", WM_QUERYDRAGICON, true, 99, 99},
                    ResultCase{"DefaultButtonFromTheDialogManager", DM_GETDEFID, false, 0,
                               MAKELPARAM(IDOK, DC_HASDEFID)}),
    [](const testing::TestParamInfo<ResultCase>& info) { return info.param.name; });

// A message the procedure leaves alone is the dialog manager's, and through it a window's:
// the caption changes.
TEST(DialogProcedure, ThatLeavesTheTextToTheDialogManagerGetsItSet) {
    DialogScript test;
    std::string caption;
    test.handle = EndsOnCancel;
    test.script = [&](HWND hwnd) {
        EXPECT_TRUE(::SetWindowTextA(hwnd, "新的标题"));
        caption = ptest::WindowText(hwnd);
        ::EndDialog(hwnd, 1);
    };
    RunDialog(test);
    EXPECT_EQ(caption, "新的标题");
}

// DefWindowProc is the plain window's default: it destroys the window on WM_CLOSE rather than
// cancelling the dialog, so code that hands a dialog's messages to it behaves as on Windows.
TEST(DefWindowProc, OfADialogIsAPlainWindowsDefault) {
    DialogScript test;
    bool cancelled = false;
    bool destroyed = false;
    test.handle = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM, LRESULT*) {
        if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL)
            cancelled = true;
        (void)hwnd;
        return false;
    };
    test.script = [&](HWND hwnd) {
        ::DefWindowProcA(hwnd, WM_CLOSE, 0, 0);
        testsupport::Pump(30);
        destroyed = !::IsWindow(hwnd);
    };
    RunDialog(test);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(cancelled);
}

// The framework's dialogs keep the contract: the close box, and the default button that only
// the dialog manager knows, reach a CDialog that handles neither.
TEST(CDialogProcedure, LeavesWhatItDoesNotHandleToTheDialogManager) {
    CDialog about(IDD_ABOUT);
    LRESULT defaultButton = 0;
    INT_PTR result = testsupport::RunModal(about, [&] {
        defaultButton = ::SendMessageA(about.m_hWnd, DM_GETDEFID, 0, 0);
        ::SendMessageA(about.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        testsupport::PumpUntil([&] { return !::IsWindowVisible(about.m_hWnd); }, 2000);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(defaultButton, MAKELPARAM(IDOK, DC_HASDEFID));
}
