// SPDX-License-Identifier: MIT
// The UI state of a dialog: its focus rectangles hidden when it opens after a mouse button and
// shown when it opens after a key; shown in the whole dialog once Tab moves the focus; a
// control's change decided by its dialog; and the rectangle itself, dotted inside the control.
#include <gtest/gtest.h>

#include <QImage>

#include "tests/support/platform_fixture.h"
#include "tests/support/modal_driver.h"

namespace {

enum Id { FIRST = 101, SECOND, BOX };

constexpr WORD kHidden = UISF_HIDEFOCUS | UISF_HIDEACCEL;

win32::DialogTemplate Controls() {
    return ptest::MakeTemplate(
        {ptest::Button(FIRST, "甲"), ptest::Button(SECOND, "乙"), ptest::Combo(BOX)});
}

WORD StateOf(HWND hwnd) {
    return static_cast<WORD>(::SendMessageA(hwnd, WM_QUERYUISTATE, 0, 0));
}

void ShowActive(HWND hwnd) {
    QWidget* widget = testsupport::Widget(hwnd);
    widget->show();
    widget->activateWindow();
    testsupport::PumpUntil([widget] { return widget->isActiveWindow(); }, 2000);
}

// Makes the application's last input a key or a mouse button, on a window of its own.
void LastInputWas(bool key) {
    ptest::TestWindow other;
    ShowActive(other.Hwnd());
    if (key)
        testsupport::PressKey(other.Hwnd(), Qt::Key_Shift);
    else
        testsupport::ClickAt(other.Hwnd());
}

// The dialog's state and each control's, as WM_QUERYUISTATE answers.
std::vector<WORD> TreeState(HWND dialog) {
    std::vector<WORD> states{StateOf(dialog)};
    for (int id : {FIRST, SECOND, BOX})
        states.push_back(StateOf(::GetDlgItem(dialog, id)));
    return states;
}

QImage Picture(HWND control) {
    return testsupport::Widget(control)->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

struct OpenedAfter {
    const char* name;
    bool key;
    WORD expected;
    friend void PrintTo(const OpenedAfter& c, std::ostream* os) { *os << c.name; }
};

class UiStateOfADialog : public testing::TestWithParam<OpenedAfter> {};

TEST_P(UiStateOfADialog, StartsAsTheLastInputAsks) {
    LastInputWas(GetParam().key);
    ptest::TestWindow window(Controls());
    EXPECT_EQ(TreeState(window.Hwnd()), std::vector<WORD>(4, GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Inputs, UiStateOfADialog,
                         testing::Values(OpenedAfter{"Key", true, 0},
                                         OpenedAfter{"MouseButton", false, kHidden}),
                         [](const testing::TestParamInfo<OpenedAfter>& info) {
                             return info.param.name;
                         });

TEST(UiState, TabShowsTheFocusInTheWholeDialogOnce) {
    LastInputWas(false);
    ptest::TestWindow window(Controls());
    HWND dialog = window.Hwnd();
    ShowActive(dialog);
    ::SetFocus(::GetDlgItem(dialog, FIRST));
    testsupport::PressKey(dialog, Qt::Key_Tab);
    EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), SECOND);
    EXPECT_EQ(TreeState(dialog), std::vector<WORD>(4, UISF_HIDEACCEL));
    testsupport::PressKey(dialog, Qt::Key_Tab);
    EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), BOX);
    ASSERT_EQ(window.Received(WM_UPDATEUISTATE).size(), 2u)
        << "one at the start, one for the first Tab, none for a state that stays";
    EXPECT_EQ(window.Received(WM_UPDATEUISTATE)[1].wParam,
              static_cast<WPARAM>(MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS)));
}

TEST(UiState, AControlsChangeIsItsDialogsForTheWholeTree) {
    LastInputWas(false);
    ptest::TestWindow window(Controls());
    HWND dialog = window.Hwnd();
    HWND box = ::GetDlgItem(dialog, BOX);
    ::SendMessageA(box, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL), 0);
    ASSERT_EQ(window.Received(WM_CHANGEUISTATE).size(), 2u) << "the start's and the control's";
    EXPECT_EQ(TreeState(dialog), std::vector<WORD>(4, UISF_HIDEFOCUS));
    ::SendMessageA(box, WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEACCEL), 0);
    EXPECT_EQ(TreeState(dialog), std::vector<WORD>(4, kHidden));
    ::SendMessageA(box, WM_CHANGEUISTATE, MAKEWPARAM(7, UISF_HIDEFOCUS), 0);  // no such action
    ::SendMessageA(dialog, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, 0), 0);    // no flag
    EXPECT_EQ(TreeState(dialog), std::vector<WORD>(4, kHidden));
}

// What shows of the state: every other pixel of a frame three pixels inside the focused push
// button, and nothing else of it changed.
TEST(UiState, TheFocusRectangleIsADottedFrameInsideTheButton) {
    LastInputWas(false);
    ptest::TestWindow window(Controls());
    HWND dialog = window.Hwnd();
    HWND first = ::GetDlgItem(dialog, FIRST);
    ShowActive(dialog);
    ::SetFocus(first);
    testsupport::PumpUntil([first] { return ::GetFocus() == first; }, 2000);
    const QImage hidden = Picture(first);
    ::SendMessageA(dialog, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    const QImage shown = Picture(first);
    ASSERT_EQ(hidden.size(), shown.size());

    const QRect frame = hidden.rect().adjusted(3, 3, -3, -3);
    int onFrame = 0;
    int parity = -1;  // of x + y on the dots
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const bool changed = hidden.pixel(x, y) != shown.pixel(x, y);
            const bool onEdge = frame.contains(x, y) && (x == frame.left() || x == frame.right() ||
                                                         y == frame.top() || y == frame.bottom());
            if (changed) {
                ASSERT_TRUE(onEdge) << "pixel " << x << "," << y << " changed off the frame";
                if (parity < 0)
                    parity = (x + y) % 2;
                ASSERT_EQ((x + y) % 2, parity) << "pixel " << x << "," << y << " breaks the dots";
                ++onFrame;
            }
        }
    }
    const int perimeter = 2 * (frame.width() + frame.height()) - 4;
    EXPECT_GE(onFrame, perimeter / 2 - 2) << "the dots cover every other pixel of the frame";

    ::SetFocus(::GetDlgItem(dialog, SECOND));
    testsupport::PumpUntil([dialog] { return ::GetDlgCtrlID(::GetFocus()) == SECOND; }, 2000);
    EXPECT_EQ(Picture(first), hidden) << "the rectangle goes with the focus";
}
