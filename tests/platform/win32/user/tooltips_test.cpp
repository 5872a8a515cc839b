// SPDX-License-Identifier: MIT
// The tooltip control and a combo box's list: a tool on a control, or on the rectangle of an
// item of a combo box's list, shows its text there and is what assistive technology reads as
// the description; records that do not carry their size are refused. And the notifications a
// combo box sends its dialog: only what the user does changes the selection's.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <cstring>

#include "platform/win32/api/commctrl.h"
#include "tests/support/modal_driver.h"
#include "tests/support/platform_fixture.h"

namespace {

enum Id { BUTTON = 101, COMBO };

class ToolWindow {
public:
    ToolWindow() : window(ptest::MakeTemplate({ptest::Button(BUTTON, "甲"), ptest::Combo(COMBO)})) {
        for (const char* item : {"COM 1", "COM 2", "COM 3"})
            ::SendMessageA(Combo(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        tips = ::CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                 window.Hwnd(), nullptr, nullptr, nullptr);
    }
    HWND Combo() const { return ::GetDlgItem(window.Hwnd(), COMBO); }
    QComboBox* ComboWidget() const {
        return qobject_cast<QComboBox*>(testsupport::Widget(Combo()));
    }
    HWND List() const {
        COMBOBOXINFO info;
        std::memset(&info, 0, sizeof info);
        info.cbSize = sizeof info;
        EXPECT_TRUE(::GetComboBoxInfo(Combo(), &info));
        return info.hwndList;
    }
    static TTTOOLINFOA Tool(HWND hwnd, UINT_PTR id, UINT flags, const char* text) {
        TTTOOLINFOA tool;
        std::memset(&tool, 0, sizeof tool);
        tool.cbSize = TTTOOLINFOA_V2_SIZE;
        tool.uFlags = flags | TTF_SUBCLASS;
        tool.hwnd = hwnd;
        tool.uId = id;
        tool.lpszText = const_cast<LPSTR>(text);
        return tool;
    }
    LRESULT Send(UINT message, TTTOOLINFOA& tool) const {
        return ::SendMessageA(tips, message, 0, reinterpret_cast<LPARAM>(&tool));
    }

    ptest::TestWindow window;
    HWND tips = nullptr;
};

}  // namespace

TEST(Tooltip, OnAControlIsItsTipAndDescription) {
    ToolWindow w;
    ASSERT_NE(w.tips, nullptr);
    HWND button = ::GetDlgItem(w.window.Hwnd(), BUTTON);
    TTTOOLINFOA tool = ToolWindow::Tool(w.window.Hwnd(), reinterpret_cast<UINT_PTR>(button),
                                        TTF_IDISHWND, "第一个按钮");
    EXPECT_TRUE(w.Send(TTM_ADDTOOLA, tool));
    QWidget* widget = testsupport::Widget(button);
    EXPECT_EQ(widget->toolTip().toStdString(), "第一个按钮");
    EXPECT_EQ(widget->accessibleDescription().toStdString(), "第一个按钮");
    tool.lpszText = const_cast<LPSTR>("新的说明");
    w.Send(TTM_UPDATETIPTEXTA, tool);
    EXPECT_EQ(widget->toolTip().toStdString(), "新的说明");
    EXPECT_EQ(w.Send(TTM_GETTOOLCOUNT, tool), 1);
    ::DestroyWindow(w.tips);
    EXPECT_TRUE(widget->toolTip().isEmpty()) << "a tooltip control gone leaves its tips behind";
}

TEST(Tooltip, OnAnItemOfAComboBoxsListIsThatItemsTipAndDescription) {
    ToolWindow w;
    HWND list = w.List();
    ASSERT_NE(list, nullptr);
    RECT rects[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(::SendMessageA(list, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&rects[i])),
                  LB_ERR);
        EXPECT_LT(rects[i].top, rects[i].bottom);
        if (i > 0) {
            EXPECT_GE(rects[i].top, rects[i - 1].bottom) << "items overlap";
        }
    }
    RECT beyond;
    EXPECT_EQ(::SendMessageA(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&beyond)), LB_ERR);
    TTTOOLINFOA tool = ToolWindow::Tool(list, 1, 0, "第二项");
    tool.rect = rects[1];
    EXPECT_TRUE(w.Send(TTM_ADDTOOLA, tool));
    QComboBox* combo = w.ComboWidget();
    EXPECT_EQ(combo->itemData(1, Qt::ToolTipRole).toString().toStdString(), "第二项");
    EXPECT_EQ(combo->itemData(1, Qt::AccessibleDescriptionRole).toString().toStdString(), "第二项");
    EXPECT_TRUE(combo->itemData(0, Qt::ToolTipRole).toString().isEmpty());
    w.Send(TTM_DELTOOLA, tool);
    EXPECT_TRUE(combo->itemData(1, Qt::ToolTipRole).toString().isEmpty());
}

// A record whose size is not one the control knows is refused, as Windows refuses it.
TEST(Tooltip, RefusesARecordWithoutItsSize) {
    ToolWindow w;
    HWND button = ::GetDlgItem(w.window.Hwnd(), BUTTON);
    TTTOOLINFOA tool =
        ToolWindow::Tool(w.window.Hwnd(), reinterpret_cast<UINT_PTR>(button), TTF_IDISHWND, "说明");
    tool.cbSize = 0xA5A5A5A5;
    EXPECT_FALSE(w.Send(TTM_ADDTOOLA, tool));
    EXPECT_TRUE(testsupport::Widget(button)->toolTip().isEmpty());
    COMBOBOXINFO info;
    std::memset(&info, 0xA5, sizeof info);
    EXPECT_FALSE(::GetComboBoxInfo(w.Combo(), &info));
}

// What the program does to the selection sends nothing; the user's choice sends CBN_SELCHANGE,
// the focus CBN_SETFOCUS and the list dropping down CBN_DROPDOWN.
TEST(ComboBox, TellsItsDialogWhatTheUserDoes) {
    ToolWindow w;
    ::SendMessageA(w.Combo(), CB_SETCURSEL, 0, 0);
    auto notified = [&](WORD code) {
        int count = 0;
        for (const MSG& msg : w.window.Received(WM_COMMAND)) {
            if (LOWORD(msg.wParam) == COMBO && HIWORD(msg.wParam) == code &&
                reinterpret_cast<HWND>(msg.lParam) == w.Combo())
                ++count;
        }
        return count;
    };
    EXPECT_EQ(notified(CBN_SELCHANGE), 0) << "CB_SETCURSEL notified";
    testsupport::Widget(w.window.Hwnd())->show();
    ::SetFocus(w.Combo());
    testsupport::PumpUntil([&] { return notified(CBN_SETFOCUS) > 0; }, 2000);
    EXPECT_EQ(notified(CBN_SETFOCUS), 1);
    testsupport::PressKey(w.window.Hwnd(), Qt::Key_Down);
    EXPECT_EQ(notified(CBN_SELCHANGE), 1);
    ::SendMessageA(w.Combo(), CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_EQ(notified(CBN_DROPDOWN), 1);
    ::SendMessageA(w.Combo(), CB_SHOWDROPDOWN, FALSE, 0);
}
