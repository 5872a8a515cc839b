// SPDX-License-Identifier: MIT
// Focus as Windows keeps it: a control that is disabled while it has the focus loses it and no
// control has it then; keys reach the dialog itself as system keys, which the dialog manager
// does not take, so Esc closes nothing until a control has the focus again.
#include <gtest/gtest.h>

#include "tests/support/modal_driver.h"
#include "tests/support/platform_fixture.h"

namespace {

enum Id { FIRST = 101, SECOND, THIRD };

win32::DialogTemplate ThreeButtons() {
    return ptest::MakeTemplate(
        {ptest::Button(FIRST, "甲"), ptest::Button(SECOND, "乙"), ptest::Button(THIRD, "丙")});
}

// The key messages the message filter is offered, as the framework's pre-translation sees them.
std::vector<MSG>& FilteredKeys() {
    static std::vector<MSG> keys;
    return keys;
}

LRESULT RecordKeys(int code, WPARAM, LPARAM lParam) {
    if (code == MSGF_DIALOGBOX)
        FilteredKeys().push_back(*reinterpret_cast<MSG*>(lParam));
    return FALSE;
}

}  // namespace

TEST(EnableWindow, TakesTheFocusAwayFromTheControlItDisables) {
    ptest::CommandLogDialog dialog(ThreeButtons());
    HWND second = ::GetDlgItem(dialog.m_hWnd, SECOND);
    ::SetFocus(second);
    ASSERT_EQ(::GetFocus(), second);
    ::EnableWindow(second, FALSE);
    testsupport::Pump(10);
    EXPECT_EQ(::GetFocus(), nullptr) << "the focus moved on by itself";
    ::EnableWindow(second, TRUE);
    EXPECT_EQ(::GetFocus(), nullptr) << "enabling a control gives it no focus";
}

TEST(EnableWindow, OfAControlWithoutTheFocusLeavesTheFocusWhereItIs) {
    ptest::CommandLogDialog dialog(ThreeButtons());
    HWND first = ::GetDlgItem(dialog.m_hWnd, FIRST);
    ::SetFocus(first);
    ::EnableWindow(::GetDlgItem(dialog.m_hWnd, THIRD), FALSE);
    EXPECT_EQ(::GetFocus(), first);
}

// With no control focused, Esc arrives as WM_SYSKEYDOWN for the dialog and ends nothing.
TEST(Keys, WithNoControlFocusedReachTheDialogAsSystemKeys) {
    ptest::CommandLogDialog dialog(ThreeButtons());
    HWND second = ::GetDlgItem(dialog.m_hWnd, SECOND);
    ::SetFocus(second);
    ::EnableWindow(second, FALSE);
    FilteredKeys().clear();
    HHOOK hook = ::SetWindowsHookExA(WH_MSGFILTER, &RecordKeys, nullptr, ::GetCurrentThreadId());
    testsupport::PressKey(dialog.m_hWnd, Qt::Key_Escape);
    testsupport::Pump(10);
    ::UnhookWindowsHookEx(hook);
    ASSERT_FALSE(FilteredKeys().empty());
    EXPECT_EQ(FilteredKeys().front().message, static_cast<UINT>(WM_SYSKEYDOWN));
    EXPECT_EQ(FilteredKeys().front().hwnd, dialog.m_hWnd);
    EXPECT_EQ(FilteredKeys().front().wParam, static_cast<WPARAM>(VK_ESCAPE));
    EXPECT_TRUE(dialog.commands.empty()) << "Esc cancelled a dialog with no focused control";
    EXPECT_TRUE(::IsWindowVisible(dialog.m_hWnd));
}

// WM_NEXTDLGCTL, as the framework's GotoDlgCtrl sends it, gives a control the focus back.
TEST(Keys, ReachTheControlAgainOnceTheDialogGivesItTheFocus) {
    ptest::CommandLogDialog dialog(ThreeButtons());
    HWND second = ::GetDlgItem(dialog.m_hWnd, SECOND);
    ::SetFocus(second);
    ::EnableWindow(second, FALSE);
    dialog.GotoDlgCtrl(CWnd::FromHandle(::GetDlgItem(dialog.m_hWnd, THIRD)));
    EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), THIRD);
    testsupport::PressKey(dialog.m_hWnd, Qt::Key_Escape);
    testsupport::Pump(10);
    EXPECT_EQ(dialog.commands, std::vector<int>{IDCANCEL});
}
