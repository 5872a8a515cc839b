// SPDX-License-Identifier: MIT
// The compiled dialog templates against the layout of the two windows, control by control.
#include <gtest/gtest.h>

#include <strings.h>

#include <string>
#include <vector>

#include "platform/win32/resources/resources.h"
#include "res/module.h"

namespace {

using win32::DialogItemTemplate;
using win32::DialogTemplate;

// Loads dialogs by number from the program's resources and compares the resulting DialogTemplate
// with expected values. Each window has a table of ExpectedItem rows in template order;
// ExpectItems walks table and template side by side, ExpectShellFont checks the font and language
// that both windows share, and the tests compare title, styles and size themselves. Positions and
// sizes are dialog units, which Windows scales with the dialog font, not pixels.
constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;
constexpr WORD LANG_ZH_CN = 0x0804;
constexpr const char* PROGRESS = "msctls_progress32";

struct ExpectedItem {
    WORD atom;              // ATOM_NONE: the class is `className`
    const char* className;  // compared without case, as Windows compares class names
    // An id of -1 must come back as -1; a 16-bit id widened without its sign would read 65535 and
    // fail.
    int id;
    // The u8 literals in the tables fit this type up to C++17; from C++20 on they are char8_t and
    // no longer convert.
    const char* text;
    WORD textOrdinal;
    int x, y, cx, cy;
    DWORD style;
};

// The row order is the order in which Windows creates the controls and so the tab order, and a
// later test picks the eighth row as items[7]. The combo box heights 77 and 57 include the dropped
// list. The three bars at the bottom touch: 54 + 10 = 64 and 64 + 10 = 74.
const std::vector<ExpectedItem> kMainItems = {
    {win32::ATOM_BUTTON, "", 1005, u8"添加文件", 0, 112, 39, 34, 13,
     CHILD | WS_TABSTOP | BS_PUSHBUTTON},
    {win32::ATOM_COMBOBOX, "", 1000, "", 0, 47, 34, 48, 77,
     CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT},
    {win32::ATOM_COMBOBOX, "", 1004, "", 0, 47, 17, 48, 57,
     CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT},
    {win32::ATOM_BUTTON, "", 1001, u8"开始下载", 0, 112, 9, 34, 13,
     CHILD | WS_TABSTOP | BS_PUSHBUTTON},
    {win32::ATOM_BUTTON, "", 1002, u8"停止下载", 0, 112, 24, 34, 13,
     CHILD | WS_TABSTOP | BS_PUSHBUTTON},
    {win32::ATOM_STATIC, "", -1, u8"波特率：", 0, 14, 35, 29, 10, CHILD | WS_GROUP | SS_LEFT},
    {win32::ATOM_STATIC, "", 1003, u8"静态", 0, 7, 74, 139, 10,
     CHILD | WS_GROUP | SS_LEFT | SS_SUNKEN},
    {win32::ATOM_STATIC, "", -1, u8"串  口：", 0, 14, 20, 28, 10, CHILD | WS_GROUP | SS_LEFT},
    {win32::ATOM_BUTTON, "", -1, u8"串口设置", 0, 7, 7, 93, 45, CHILD | BS_GROUPBOX},
    {win32::ATOM_STATIC, "", 1006, u8"静态", 0, 7, 54, 139, 10,
     CHILD | WS_GROUP | SS_LEFT | SS_SUNKEN},
    {win32::ATOM_NONE, PROGRESS, 1007, "", 0, 7, 64, 139, 10, CHILD | WS_BORDER},
};

// SS_ICON makes the first control show resource 128 instead of a text. The button's id 1 is IDOK.
const std::vector<ExpectedItem> kAboutItems = {
    {win32::ATOM_STATIC, "", -1, "", 128, 11, 17, 20, 20, CHILD | SS_ICON},
    {win32::ATOM_STATIC, "", -1, "Korvane Version 1.0", 0, 40, 10, 119, 8,
     CHILD | WS_GROUP | SS_LEFT | SS_NOPREFIX},
    {win32::ATOM_STATIC, "", -1, u8"Copyright (C) 2026 Korvane 开发组", 0, 40, 25, 119, 8,
     CHILD | WS_GROUP | SS_LEFT},
    {win32::ATOM_BUTTON, "", 1, u8"确定", 0, 178, 7, 50, 16,
     CHILD | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
};

void ExpectItems(const DialogTemplate& dialog, const std::vector<ExpectedItem>& expected) {
    // Has to come first, since the loop indexes dialog.items up to the size of the expected table.
    // On failure it leaves only this function, and the calling test goes on.
    ASSERT_EQ(dialog.items.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const DialogItemTemplate& item = dialog.items[i];
        const ExpectedItem& want = expected[i];
        SCOPED_TRACE("item " + std::to_string(i + 1) + " (id " + std::to_string(want.id) + ")");
        EXPECT_EQ(item.classAtom, want.atom);
        EXPECT_EQ(strcasecmp(item.className.c_str(), want.className), 0) << item.className;
        EXPECT_EQ(item.id, want.id);
        EXPECT_EQ(item.text, want.text);
        EXPECT_EQ(item.textOrdinal, want.textOrdinal);
        EXPECT_EQ(item.x, want.x);
        EXPECT_EQ(item.y, want.y);
        EXPECT_EQ(item.cx, want.cx);
        EXPECT_EQ(item.cy, want.cy);
        EXPECT_EQ(item.style, want.style) << std::hex << item.style;
        // No expected control has an extended style, so the table has no column for it.
        EXPECT_EQ(item.exStyle, 0u);
    }
}

// DS_SHELLFONT in the window styles goes together with the face name MS Shell Dlg, which Windows
// maps to a system font.
void ExpectShellFont(const DialogTemplate& dialog) {
    EXPECT_EQ(dialog.faceName, "MS Shell Dlg");
    EXPECT_EQ(dialog.pointSize, 9);
    EXPECT_EQ(dialog.weight, 0);
    EXPECT_FALSE(dialog.italic);
    EXPECT_EQ(dialog.charset, 1);  // DEFAULT_CHARSET
    EXPECT_EQ(dialog.language, LANG_ZH_CN);
}

TEST(CompiledDialogs, MainWindowTemplateMatchesItsLayout) {
    DialogTemplate dialog;
    ASSERT_TRUE(win32::ProgramResources().LoadDialog(102, dialog));
    EXPECT_EQ(dialog.style, DWORD(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                                  DS_MODALFRAME | DS_SHELLFONT));
    // Already covered by the exact match above, but a failure here says directly that the window
    // could be maximised or resized.
    EXPECT_EQ(dialog.style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0u);
    EXPECT_EQ(dialog.exStyle, DWORD(WS_EX_APPWINDOW | WS_EX_STATICEDGE | WS_EX_WINDOWEDGE));
    EXPECT_EQ(dialog.x, 0);
    EXPECT_EQ(dialog.y, 0);
    EXPECT_EQ(dialog.cx, 151);
    EXPECT_EQ(dialog.cy, 92);
    EXPECT_EQ(dialog.title, "Korvane");
    ExpectShellFont(dialog);
    ExpectItems(dialog, kMainItems);
}

TEST(CompiledDialogs, AboutBoxTemplateMatchesItsLayout) {
    DialogTemplate dialog;
    ASSERT_TRUE(win32::ProgramResources().LoadDialog(100, dialog));
    // Not WS_VISIBLE: the modal loop shows the box.
    EXPECT_EQ(dialog.style,
              DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SHELLFONT));
    EXPECT_EQ(dialog.exStyle, 0u);
    EXPECT_EQ(dialog.cx, 235);
    EXPECT_EQ(dialog.cy, 55);
    EXPECT_EQ(dialog.title, u8"关于 Korvane");
    ExpectShellFont(dialog);
    ExpectItems(dialog, kAboutItems);
}

// The escapes give the UTF-8 bytes without depending on how the compiler reads this source file,
// as the u8 texts in the table do. The blank after \xB2 also ends that escape, which would
// otherwise take in any hex digits that follow.
TEST(CompiledDialogs, ChineseTextsComeBackByteForByte) {
    DialogTemplate dialog;
    ASSERT_TRUE(win32::ProgramResources().LoadDialog(102, dialog));
    ASSERT_EQ(dialog.items.size(), kMainItems.size());
    // 串, two blanks, 口, and the full-width colon U+FF1A.
    EXPECT_EQ(dialog.items[7].text, "\xE4\xB8\xB2  \xE5\x8F\xA3\xEF\xBC\x9A");
}

// The misses are the number of an icon group, a number without a dialog, and dialog 102 asked of a
// different module. All three calls share one object, whose title shows that a failed load leaves
// it as it was.
TEST(CompiledDialogs, AbsentTemplateIsNotFound) {
    DialogTemplate dialog;
    dialog.title = "untouched";
    EXPECT_FALSE(win32::ProgramResources().LoadDialog(128, dialog));  // the icon group's number
    EXPECT_FALSE(win32::ProgramResources().LoadDialog(103, dialog));
    EXPECT_FALSE(win32::ResourceModule().LoadDialog(102, dialog));
    EXPECT_EQ(dialog.title, "untouched");
}

}  // namespace
