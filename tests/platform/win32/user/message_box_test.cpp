// SPDX-License-Identifier: MIT
// Message boxes: the application's name as caption, the buttons of the type in Chinese, the
// answer by the button pressed; and the program's string resource.
#include <gtest/gtest.h>

#include "res/resource.h"
#include "tests/support/modal_driver.h"
#include "tests/support/platform_fixture.h"

// Checks message boxes by opening them modally and reading back what they showed and returned.
// Each case pairs a box type with the button to press, the full button texts in order and the ID
// the call must return. A watcher set up before the call keeps a record of the box, which is
// compared once the call is back.
struct BoxCase {
    const char* name;
    UINT type;
    const char* press;  // start of the button's text
    std::vector<std::string> buttons;
    int expected;
    friend void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }
};

class AfxMessageBoxOf : public testing::TestWithParam<BoxCase> {};

TEST_P(AfxMessageBoxOf, TypeShowsItsButtonsAndAnswersWithTheOnePressed) {
    const BoxCase& c = GetParam();
    // Must exist before the box opens, because AfxMessageBox blocks until a button is pressed.
    testsupport::BoxWatcher watcher(c.press);
    const char* text = "文件超过 5120 字节，是否继续？";
    EXPECT_EQ(AfxMessageBox(text, c.type), c.expected);
    // Stops the test here if no box was recorded, so that index 0 below is valid.
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    const testsupport::BoxRecord& box = watcher.Boxes()[0];
    EXPECT_EQ(box.title, "korvane") << "the caption is the application's name";
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.buttons, c.buttons);
}

// The names become test name suffixes, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Types, AfxMessageBoxOf,
    testing::Values(BoxCase{"Ok", MB_OK, "确定", {"确定"}, IDOK},
                    BoxCase{"YesNoAnsweredYes", MB_YESNO, "是", {"是(&Y)", "否(&N)"}, IDYES},
                    BoxCase{"YesNoAnsweredNo", MB_YESNO, "否", {"是(&Y)", "否(&N)"}, IDNO}),
    [](const testing::TestParamInfo<BoxCase>& info) { return info.param.name; });

TEST(MessageBoxA, ShowsTheCaptionAndTextItIsGiven) {
    ptest::TestWindow owner;
    ::ShowWindow(owner.Hwnd(), SW_SHOW);
    testsupport::BoxWatcher watcher;
    EXPECT_EQ(::MessageBoxA(owner.Hwnd(), "flash下载失败！！", "下载", MB_OK | MB_ICONERROR), IDOK);
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    EXPECT_EQ(watcher.Boxes()[0].title, "下载");
    EXPECT_EQ(watcher.Boxes()[0].text, "flash下载失败！！");
    EXPECT_TRUE(::IsWindow(owner.Hwnd()));
}

TEST(CString, LoadStringReadsTheResourceAndEmptiesItselfForAMissingOne) {
    CString text;
    EXPECT_TRUE(text.LoadString(IDS_ABOUT_ITEM));
    EXPECT_STREQ(text, "关于 Korvane(&A)...");
    // Reuses the filled string, so that the emptiness checked next comes from the failed load.
    EXPECT_FALSE(text.LoadString(4095));
    EXPECT_TRUE(text.IsEmpty());
}
