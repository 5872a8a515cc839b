// SPDX-License-Identifier: MIT
// The dialog manager: the tab order of a dialog, and Tab, Shift+Tab, Esc and Enter as the
// dialog handles them before any control sees the key.
#include <gtest/gtest.h>

#include "res/resource.h"
#include "tests/support/modal_driver.h"
#include "tests/support/platform_fixture.h"

using ptest::ControlItem;

namespace {

// Ids clear of IDOK and IDCANCEL, which the dialog handles itself.
enum Id { A = 101, STATIC, B_DISABLED, C_NO_TABSTOP, D_COMBO, E_DEFAULT, H_HIDDEN };

// Tab stops in template order: A, D and E; the others are skipped for one reason each.
win32::DialogTemplate TabOrderTemplate() {
    ControlItem hidden = ptest::Button(H_HIDDEN, "戊");
    hidden.hidden = true;
    return ptest::MakeTemplate(
        {ptest::Button(A, "甲"), ptest::Label(STATIC, "标签"),
         ptest::Button(B_DISABLED, "乙", WS_TABSTOP | WS_DISABLED),
         ptest::Button(C_NO_TABSTOP, "丙", BS_PUSHBUTTON), ptest::Combo(D_COMBO),
         ptest::Button(E_DEFAULT, "丁", WS_TABSTOP | BS_DEFPUSHBUTTON), hidden});
}

int FocusId() {
    return ::GetDlgCtrlID(::GetFocus());
}

}  // namespace

struct TabCase {
    int from;  // 0: no control
    BOOL previous;
    int expected;
    friend void PrintTo(const TabCase& c, std::ostream* os) {
        *os << "from " << c.from << (c.previous ? " backward" : " forward");
    }
};

class NextTabItem : public testing::TestWithParam<TabCase> {};

TEST_P(NextTabItem, WalksTheTabStopsInTemplateOrderWithWrapAround) {
    const TabCase& c = GetParam();
    ptest::TestWindow window(TabOrderTemplate());
    HWND from = c.from ? ::GetDlgItem(window.Hwnd(), c.from) : nullptr;
    EXPECT_EQ(::GetDlgCtrlID(::GetNextDlgTabItem(window.Hwnd(), from, c.previous)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, NextTabItem,
    testing::Values(TabCase{A, FALSE, D_COMBO}, TabCase{D_COMBO, FALSE, E_DEFAULT},
                    TabCase{E_DEFAULT, FALSE, A}, TabCase{A, TRUE, E_DEFAULT},
                    TabCase{E_DEFAULT, TRUE, D_COMBO}, TabCase{D_COMBO, TRUE, A},
                    TabCase{C_NO_TABSTOP, FALSE, D_COMBO}, TabCase{C_NO_TABSTOP, TRUE, A},
                    TabCase{0, FALSE, A}, TabCase{0, TRUE, E_DEFAULT}));

TEST(NextTabItem, FollowsControlsBeingDisabledAndFindsNothingWhenAllAre) {
    ptest::TestWindow window(TabOrderTemplate());
    HWND h = window.Hwnd();
    ::EnableWindow(::GetDlgItem(h, D_COMBO), FALSE);
    EXPECT_EQ(::GetDlgCtrlID(::GetNextDlgTabItem(h, ::GetDlgItem(h, A), FALSE)), E_DEFAULT);
    ::EnableWindow(::GetDlgItem(h, A), FALSE);
    ::EnableWindow(::GetDlgItem(h, E_DEFAULT), FALSE);
    EXPECT_EQ(::GetNextDlgTabItem(h, nullptr, FALSE), nullptr);
    EXPECT_EQ(::GetNextDlgTabItem(h, ::GetDlgItem(h, A), TRUE), nullptr);
}

// Keys pressed on the focused control of a running framework dialog.
struct KeyCase {
    const char* name;
    int focus;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    int disable;                // a control disabled first, 0 for none
    int expectedFocus;          // after the key, 0 when the dialog has ended
    std::vector<int> commands;  // every command the dialog got, in order
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class DialogKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(DialogKeys, AreHandledByTheDialogManagerOnce) {
    const KeyCase& c = GetParam();
    ptest::CommandLogDialog dialog(TabOrderTemplate());
    HWND h = dialog.m_hWnd;
    if (c.disable)
        ::EnableWindow(::GetDlgItem(h, c.disable), FALSE);
    ::SetFocus(::GetDlgItem(h, c.focus));
    ASSERT_EQ(FocusId(), c.focus);
    testsupport::PressKey(h, c.qtKey, c.modifiers);
    testsupport::Pump(10);
    EXPECT_EQ(dialog.commands, c.commands);
    if (c.expectedFocus) {
        EXPECT_EQ(FocusId(), c.expectedFocus);
        EXPECT_TRUE(::IsWindowVisible(h));
    } else {
        EXPECT_FALSE(::IsWindowVisible(h)) << "the dialog did not end";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DialogKeys,
    testing::Values(
        KeyCase{"TabSkipsToTheNextTabStop", A, Qt::Key_Tab, Qt::NoModifier, 0, D_COMBO, {}},
        KeyCase{"TabWrapsAround", E_DEFAULT, Qt::Key_Tab, Qt::NoModifier, 0, A, {}},
        KeyCase{"ShiftTabWrapsBack", A, Qt::Key_Backtab, Qt::ShiftModifier, 0, E_DEFAULT, {}},
        KeyCase{"ShiftTabSkipsBack", D_COMBO, Qt::Key_Backtab, Qt::ShiftModifier, 0, A, {}},
        KeyCase{"EscapeCancels", D_COMBO, Qt::Key_Escape, Qt::NoModifier, 0, 0, {IDCANCEL}},
        KeyCase{"EnterPressesTheFocusedButton", A, Qt::Key_Return, Qt::NoModifier, 0, A, {A}},
        KeyCase{"EnterElsewherePressesTheDefault",
                D_COMBO,
                Qt::Key_Return,
                Qt::NoModifier,
                0,
                D_COMBO,
                {E_DEFAULT}},
        KeyCase{
            "KeypadEnterToo", D_COMBO, Qt::Key_Enter, Qt::KeypadModifier, 0, D_COMBO, {E_DEFAULT}},
        KeyCase{"EnterWithTheDefaultDisabledDoesNothing",
                D_COMBO,
                Qt::Key_Return,
                Qt::NoModifier,
                E_DEFAULT,
                D_COMBO,
                {}},
        KeyCase{"SpacePressesTheFocusedButton", A, Qt::Key_Space, Qt::NoModifier, 0, A, {A}}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST(IsDialogMessage, LeavesOtherDialogsKeysAndOtherMessagesAlone) {
    ptest::TestWindow first(TabOrderTemplate());
    ptest::TestWindow second(TabOrderTemplate());
    HWND control = ::GetDlgItem(second.Hwnd(), A);
    MSG tab{control, WM_KEYDOWN, VK_TAB, 1, 0, {}};
    EXPECT_FALSE(::IsDialogMessageA(first.Hwnd(), &tab)) << "a key of another dialog was taken";
    MSG letter{control, WM_KEYDOWN, 'A', 1, 0, {}};
    EXPECT_FALSE(::IsDialogMessageA(second.Hwnd(), &letter));
    MSG character{control, WM_CHAR, 'a', 1, 0, {}};
    EXPECT_FALSE(::IsDialogMessageA(second.Hwnd(), &character));
    EXPECT_TRUE(first.Received(WM_COMMAND).empty());
    EXPECT_TRUE(second.Received(WM_COMMAND).empty());
}

// The About box: its OK button is the default, so Enter ends it with IDOK and Esc with IDCANCEL.
class AboutBoxKey : public testing::TestWithParam<std::pair<int, INT_PTR>> {};

TEST_P(AboutBoxKey, EndsTheDialogWithItsCommand) {
    CDialog about(IDD_ABOUT);
    INT_PTR result = testsupport::RunModal(about, [&] {
        testsupport::PressKey(about.m_hWnd, GetParam().first);
        testsupport::PumpUntil([&] { return !::IsWindowVisible(about.m_hWnd); }, 2000);
    });
    EXPECT_EQ(result, GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, AboutBoxKey,
    testing::Values(std::make_pair(static_cast<int>(Qt::Key_Return), INT_PTR{IDOK}),
                    std::make_pair(static_cast<int>(Qt::Key_Escape), INT_PTR{IDCANCEL})));
