// SPDX-License-Identifier: MIT
// The built-in controls through their messages and the framework's wrappers: combo box lists and
// selection, progress position, texts, enabling, ids.
#include <cstring>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QProgressBar>

#include "res/resource.h"
#include "tests/support/modal_driver.h"
#include "tests/support/platform_fixture.h"

using ptest::TestWindow;

namespace {

constexpr int ID_UNSORTED = 10;
constexpr int ID_BUTTON = 11;
constexpr int ID_LABEL = 12;
constexpr int ID_GROUP = 13;
constexpr int ID_DISABLED = 14;

win32::DialogTemplate ControlsTemplate() {
    return ptest::MakeTemplate({ptest::Combo(ID_UNSORTED), ptest::Button(ID_BUTTON, "按钮"),
                                ptest::Label(ID_LABEL, "静态"),
                                ptest::Button(ID_GROUP, "分组", BS_GROUPBOX),
                                ptest::Button(ID_DISABLED, "禁用", WS_TABSTOP | WS_DISABLED)});
}

std::vector<std::string> Items(const CComboBox& combo) {
    std::vector<std::string> items;
    for (int i = 0; i < combo.GetCount(); ++i) {
        CString text;
        combo.GetLBText(i, text);
        items.push_back(text.Std());
    }
    return items;
}

// A wrapper attached to a control of a window for the length of a test.
template <class Wrapper>
struct Attached : Wrapper {
    Attached(HWND dialog, int id) { this->Attach(::GetDlgItem(dialog, id)); }
    ~Attached() override { this->Detach(); }
};

}  // namespace

struct AddCase {
    const char* name;
    int comboId;
    std::vector<std::pair<const char*, int>> adds;  // text, index it must land at
    std::vector<std::string> finalOrder;
    friend void PrintTo(const AddCase& c, std::ostream* os) { *os << c.name; }
};

class ComboAddString : public testing::TestWithParam<AddCase> {};

TEST_P(ComboAddString, ReturnsWhereTheItemWentAndKeepsTheListOrder) {
    const AddCase& c = GetParam();
    TestWindow window(c.comboId == ID_UNSORTED ? ControlsTemplate()
                                               : ptest::LoadTemplate(IDD_MAIN));
    Attached<CComboBox> combo(window.Hwnd(), c.comboId);
    for (const auto& add : c.adds)
        EXPECT_EQ(combo.AddString(add.first), add.second) << add.first;
    EXPECT_EQ(Items(combo), c.finalOrder);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ComboAddString,
    testing::Values(AddCase{"SortedIgnoringCase",
                            IDC_COMBO_PORT,
                            {{"COM3", 0}, {"com1", 0}, {"Com2", 1}, {"COM10", 1}, {"com4", 4}},
                            {"com1", "COM10", "Com2", "COM3", "com4"}},
                    AddCase{"SortedChineseAndDigits",
                            IDC_COMBO_BAUD,
                            {{"19200", 0}, {"115200", 0}, {"串口", 2}, {"9600", 2}},
                            {"115200", "19200", "9600", "串口"}},
                    AddCase{"Unsorted",
                            ID_UNSORTED,
                            {{"COM3", 0}, {"com1", 1}, {"串口二", 2}},
                            {"COM3", "com1", "串口二"}}),
    [](const testing::TestParamInfo<AddCase>& info) { return info.param.name; });

TEST(ComboBox, HasNoSelectionUntilOneIsSet) {
    TestWindow window(ptest::LoadTemplate(IDD_MAIN));
    Attached<CComboBox> combo(window.Hwnd(), IDC_COMBO_PORT);
    combo.AddString("COM2");
    combo.AddString("COM1");
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(ptest::WindowText(combo.m_hWnd), "");
}

struct SelectCase {
    int index;
    int expectedResult;
    int expectedSelection;
    const char* expectedText;
    friend void PrintTo(const SelectCase& c, std::ostream* os) { *os << "index " << c.index; }
};

class ComboSetCurSel : public testing::TestWithParam<SelectCase> {};

TEST_P(ComboSetCurSel, SelectsAValidIndexAndClearsTheSelectionOtherwise) {
    const SelectCase& c = GetParam();
    TestWindow window(ptest::LoadTemplate(IDD_MAIN));
    Attached<CComboBox> combo(window.Hwnd(), IDC_COMBO_PORT);
    for (const char* port : {"COM1", "COM2", "COM3"})
        combo.AddString(port);
    ASSERT_EQ(combo.SetCurSel(1), 1);
    EXPECT_EQ(combo.SetCurSel(c.index), c.expectedResult);
    EXPECT_EQ(combo.GetCurSel(), c.expectedSelection);
    EXPECT_EQ(ptest::WindowText(combo.m_hWnd), c.expectedText);
}

INSTANTIATE_TEST_SUITE_P(Indexes, ComboSetCurSel,
                         testing::Values(SelectCase{0, 0, 0, "COM1"}, SelectCase{2, 2, 2, "COM3"},
                                         SelectCase{3, CB_ERR, CB_ERR, ""},
                                         SelectCase{99, CB_ERR, CB_ERR, ""},
                                         SelectCase{-1, CB_ERR, CB_ERR, ""}));

TEST(ProgressBar, StartsAtZeroOf0To100AndSetPosClampsAndReturnsThePreviousPosition) {
    TestWindow window(ptest::LoadTemplate(IDD_MAIN));
    Attached<CProgressCtrl> progress(window.Hwnd(), IDC_PROGRESS);
    EXPECT_EQ(::SendMessageA(progress.m_hWnd, PBM_GETRANGE, TRUE, 0), 0);
    EXPECT_EQ(::SendMessageA(progress.m_hWnd, PBM_GETRANGE, FALSE, 0), 100);
    EXPECT_EQ(progress.GetPos(), 0);
    struct Step {
        int set;
        int previous;
        int now;
    };
    for (Step s : {Step{40, 0, 40}, Step{100, 40, 100}, Step{150, 100, 100}, Step{-5, 100, 0},
                   Step{7, 0, 7}}) {
        EXPECT_EQ(progress.SetPos(s.set), s.previous) << "SetPos(" << s.set << ")";
        EXPECT_EQ(progress.GetPos(), s.now) << "after SetPos(" << s.set << ")";
        EXPECT_EQ(qobject_cast<QProgressBar*>(testsupport::Widget(progress.m_hWnd))->value(),
                  s.now);
    }
}

class WindowTextRoundTrip : public testing::TestWithParam<const char*> {};

TEST_P(WindowTextRoundTrip, KeepsEveryByteOnEachKindOfWindow) {
    std::string text = GetParam();
    TestWindow window(ControlsTemplate());
    HWND dialog = window.Hwnd();
    for (HWND target : {dialog, ::GetDlgItem(dialog, ID_BUTTON), ::GetDlgItem(dialog, ID_LABEL),
                        ::GetDlgItem(dialog, ID_GROUP)}) {
        EXPECT_TRUE(::SetWindowTextA(target, text.c_str()));
        EXPECT_EQ(ptest::WindowText(target), text) << "control " << ::GetDlgCtrlID(target);
        EXPECT_EQ(::GetWindowTextLengthA(target), static_cast<int>(text.size()));
    }
    CString viaFramework;
    CWnd::FromHandle(::GetDlgItem(dialog, ID_LABEL))->GetWindowText(viaFramework);
    EXPECT_EQ(viaFramework.Std(), text);
}

INSTANTIATE_TEST_SUITE_P(Texts, WindowTextRoundTrip,
                         testing::Values("下载完成！校验无误！", "flash下载失败！！", "串  口：",
                                         "开始下载.....", "COM1 打开失败 & 重试", ""));

// A buffer too small for the whole text gets whole characters only: "下载" is 6 bytes in UTF-8.
TEST(WindowText, ASmallBufferNeverEndsInsideACharacter) {
    TestWindow window(ControlsTemplate());
    HWND label = ::GetDlgItem(window.Hwnd(), ID_LABEL);
    ::SetWindowTextA(label, "下载完成");
    for (int size : {1, 3, 4, 6, 7, 8, 9}) {
        char buffer[16];
        std::memset(buffer, 'x', sizeof(buffer));
        int n = ::GetWindowTextA(label, buffer, size);
        EXPECT_EQ(n, (size - 1) / 3 * 3) << "buffer of " << size;
        EXPECT_EQ(std::string(buffer), std::string("下载完成").substr(0, static_cast<size_t>(n)));
    }
}

TEST(EnableWindow, ReturnsWhetherTheWindowWasDisabledAndIsSeenByIsWindowEnabled) {
    TestWindow window(ControlsTemplate());
    HWND button = ::GetDlgItem(window.Hwnd(), ID_BUTTON);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(window.Hwnd(), ID_DISABLED)))
        << "WS_DISABLED ignored";
    EXPECT_TRUE(::IsWindowEnabled(button));
    EXPECT_FALSE(::EnableWindow(button, FALSE));
    EXPECT_FALSE(::IsWindowEnabled(button));
    EXPECT_FALSE(testsupport::Widget(button)->isEnabled());
    EXPECT_TRUE(::EnableWindow(button, FALSE));
    EXPECT_TRUE(::EnableWindow(button, TRUE));
    EXPECT_TRUE(::IsWindowEnabled(button));
    EXPECT_FALSE(::EnableWindow(button, TRUE));
}

TEST(GetDlgItem, FindsEachControlByIdAndGetDlgCtrlIdGivesItBack) {
    TestWindow window(ptest::LoadTemplate(IDD_MAIN));
    HWND dialog = window.Hwnd();
    for (int id = IDC_COMBO_BAUD; id <= IDC_PROGRESS; ++id) {
        HWND control = ::GetDlgItem(dialog, id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_EQ(::GetDlgCtrlID(control), id);
        EXPECT_EQ(::GetParent(control), dialog);
        EXPECT_EQ(CWnd::FromHandle(dialog)->GetDlgItem(id)->m_hWnd, control);
    }
    EXPECT_EQ(::GetDlgItem(dialog, 999), nullptr);
    EXPECT_EQ(::GetDlgCtrlID(nullptr), 0);
    HWND control = ::GetDlgItem(dialog, IDC_BTN_START);
    window.Destroy();
    EXPECT_EQ(::GetDlgItem(dialog, IDC_BTN_START), nullptr);
    EXPECT_EQ(::GetDlgCtrlID(control), 0);
}
