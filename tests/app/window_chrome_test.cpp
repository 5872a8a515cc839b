// SPDX-License-Identifier: MIT
// The system menu with its About item, the About box, the minimized icon.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "platform/win32/user/src/icons.h"
#include "platform/win32/user/src/window_table.h"
#include "tests/app/loader_dialog_fixture.h"

using testsupport::RunModal;

namespace {

// Checks what surrounds the main dialog's controls: the system menu, the About box, the minimized
// icon and the message boxes. A modal box holds up the call that opens it, so
// CloseAboutWhenItOpens is called first and queues a watcher, which runs inside the box's own
// loop, fills an AboutSeen owned by the test and closes the box; only then does the opening call
// return and the test read the record. The icon tests compare a picture of the window with the
// icon pixel by pixel, through IconPixelsAt.
struct AboutSeen {
    // Stays false when no box came up, which tells a missing box from one with the wrong contents.
    bool opened = false;
    std::string title;
    std::vector<std::string> texts;
    bool modal = false;
};

// Watches for the About box, records it and closes it with the given key or its OK button.
void CloseAboutWhenItOpens(AboutSeen& seen, HWND mainWindow, int qtKey) {
    // The timer fires on the next pass of an event loop, which is the box's own once the caller
    // has sent the command. The record is held by reference and must live until then.
    QTimer::singleShot(0, [&seen, mainWindow, qtKey] {
        QWidget* main = testsupport::Widget(mainWindow);
        testsupport::PumpUntil([main] { return win32::TopVisibleDialog() != main; }, 2000);
        // Asked again, because the wait also ends when time runs out, with the main dialog still
        // on top, or when no dialog is visible at all.
        QWidget* about = win32::TopVisibleDialog();
        if (!about || about == main)
            return;
        seen.opened = true;
        seen.title = about->windowTitle().toStdString();
        for (QLabel* label : about->findChildren<QLabel*>())
            seen.texts.push_back(label->text().toStdString());
        seen.modal = about->isModal();
        HWND h = win32::WindowTable::Instance().FromWidget(about);
        if (qtKey)
            testsupport::PressKey(h, qtKey);
        else
            testsupport::ClickAt(::GetDlgItem(h, IDOK));
    });
}

}  // namespace

TEST(SystemMenu, EndsWithSeparatorAndAboutItem) {
    TestLoaderDialog dlg;
    RunModal(dlg, [&] {
        // FALSE asks for the window's own, changed copy of the menu; TRUE would put the standard
        // menu back and drop the About item.
        CMenu* menu = dlg.GetSystemMenu(FALSE);
        ASSERT_NE(menu, nullptr);
        UINT n = menu->GetMenuItemCount();
        // The count is unsigned: with fewer than two items, n - 2 would wrap round to a huge
        // position.
        ASSERT_GE(n, 2u);
        EXPECT_EQ(menu->GetMenuState(n - 2, MF_BYPOSITION) & MF_SEPARATOR,
                  static_cast<UINT>(MF_SEPARATOR));
        EXPECT_EQ(menu->GetMenuItemID(static_cast<int>(n - 1)), static_cast<UINT>(IDM_ABOUT));
        CString text;
        menu->GetMenuString(n - 1, text, MF_BYPOSITION);
        EXPECT_STREQ(text, "关于 Korvane(&A)...");
        // GetMenuState returns -1 for an item that does not exist, so any other value proves it is
        // there.
        EXPECT_NE(menu->GetMenuState(SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));
        EXPECT_NE(menu->GetMenuState(SC_MINIMIZE, MF_BYCOMMAND), static_cast<UINT>(-1));
    });
}

TEST(SystemMenu, OpensOnRightClickAndItsCloseEndsTheDialog) {
    TestLoaderDialog dlg;
    INT_PTR result = RunModal(dlg, [&] {
        QWidget* window = testsupport::Widget(dlg.m_hWnd);
        QPoint spot(window->width() - 3, window->height() - 3);  // the dialog's own background
        testsupport::ClickAt(dlg.m_hWnd, spot, Qt::RightButton);
        auto* menu = window->findChild<QMenu*>("systemMenu");
        ASSERT_NE(menu, nullptr);
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << (a->isSeparator() ? QString("-") : a->text());
        EXPECT_EQ(texts.last(), QString("关于 Korvane(&A)..."));
        EXPECT_EQ(texts.at(texts.size() - 2), QString("-"));
        QAction* close = nullptr;
        for (QAction* a : menu->actions()) {
            // Only the start is compared, because the text goes on with the shortcut letter.
            if (a->text().startsWith(QString("关闭")))
                close = a;
        }
        ASSERT_NE(close, nullptr);
        // The menu deletes itself once an item is chosen.
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(close).center());
        testsupport::PumpUntil([&] { return !::IsWindowVisible(dlg.m_hWnd); }, 2000);
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST(SystemMenu, OpensWithAltSpace) {
    TestLoaderDialog dlg;
    RunModal(dlg, [&] {
        testsupport::PressKey(dlg.m_hWnd, Qt::Key_Space, Qt::AltModifier);
        auto* menu = testsupport::Widget(dlg.m_hWnd)->findChild<QMenu*>("systemMenu");
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(menu->actions().last()->text(), QString("关于 Korvane(&A)..."));
        menu->close();
    });
}

// A screen reader walking the tree finds the open menu under its window, with its items.
TEST(SystemMenu, IsInTheAccessibilityTreeWhileOpen) {
    TestLoaderDialog dlg;
    RunModal(dlg, [&] {
        QWidget* window = testsupport::Widget(dlg.m_hWnd);
        QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->role(), QAccessible::Dialog);
        // Taken before the menu opens. The menu must then come after the existing children: with
        // 12 of them it is child 12, counted from 0, and the count becomes 13.
        int controls = dialog->childCount();
        testsupport::ClickAt(dlg.m_hWnd, QPoint(window->width() - 3, window->height() - 3),
                             Qt::RightButton);
        auto* menu = window->findChild<QMenu*>("systemMenu");
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(dialog->childCount(), controls + 1);
        QAccessibleInterface* shown = dialog->child(controls);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->object(), menu);
        EXPECT_EQ(dialog->indexOfChild(shown), controls);
        QStringList names;
        for (int i = 0; i < shown->childCount(); ++i) {
            // The separator has another role and is left out, so three names remain.
            if (shown->child(i)->role() == QAccessible::MenuItem)
                names << shown->child(i)->text(QAccessible::Name);
        }
        // Accessible names carry no ampersand: the item shown as (&A) reads (A).
        EXPECT_EQ(names, QStringList({"最小化(N)", "关闭(C)", "关于 Korvane(A)..."}));
        menu->close();
        // The menu's object goes away only after it has closed, so the child count needs further
        // events to fall back.
        testsupport::PumpUntil([&] { return dialog->childCount() == controls; }, 2000);
        EXPECT_EQ(dialog->childCount(), controls);
    });
}

// Commands 0x0010 to 0x001F open the About box; its OK button and Esc close it again.
TEST(AboutBox, OpensForEveryCommandOfItsRangeAndCloses) {
    TestLoaderDialog dlg;
    RunModal(dlg, [&] {
        // Windows keeps the low four bits of a system command for itself, so all sixteen values
        // stand for one command: 0x001F & 0xFFF0 is 0x0010.
        for (UINT command = 0x0010; command <= 0x001F; ++command) {
            AboutSeen seen;
            // Must come before the send, which blocks while the box is open. Odd commands close it
            // with Esc, even ones with OK: 0x0011 gives Key_Escape, 0x0010 gives 0.
            CloseAboutWhenItOpens(seen, dlg.m_hWnd, command % 2 ? Qt::Key_Escape : 0);
            ::SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, command, 0);
            EXPECT_TRUE(seen.opened) << "command " << command;
            EXPECT_TRUE(seen.modal);
            EXPECT_EQ(seen.title, "关于 Korvane");
            EXPECT_NE(std::find(seen.texts.begin(), seen.texts.end(), "Korvane Version 1.0"),
                      seen.texts.end());
        }
        EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd));
        EXPECT_EQ(WindowText(dlg.m_staticPort.m_hWnd), "尚未打开串口!");
    });
}

TEST(AboutBox, OtherSystemCommandsDoNotOpenIt) {
    TestLoaderDialog dlg;
    RunModal(dlg, [&] {
        // With the low four bits masked off, 0x0000 and 0x0020 are the nearest neighbours of the
        // About command on either side.
        for (UINT command : {0x0000u, 0x0020u, 0x0100u, static_cast<UINT>(SC_RESTORE)}) {
            ::SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, command, 0);
            testsupport::Pump(5);
            // The main dialog does not count as a modal widget here, so one found now would be a
            // box the command opened.
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "command " << command;
        }
        ::SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        testsupport::Pump(5);
        EXPECT_TRUE(::IsIconic(dlg.m_hWnd));
    });
}

// How many of the icon's opaque pixels that would fall inside the window, were it drawn at
// (x, y), the window's picture shows; and how many there are.
std::pair<int, int> IconPixelsAt(HWND hWnd, HICON icon, int x, int y) {
    QImage window = testsupport::Widget(hWnd)->grab().toImage();  // paints it: WM_PAINT
    QImage image = win32::IconPixmap(icon, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    int matching = 0, opaque = 0;
    for (int iy = 0; iy < image.height(); ++iy) {
        for (int ix = 0; ix < image.width(); ++ix) {
            QPoint at(x + ix, y + iy);
            // A translucent pixel would be blended with the background and could not match
            // exactly. At (-15, -15) icon pixel (15, 15) lands on (0, 0), so of a 32-pixel icon at
            // most the lower right 17 by 17 are counted.
            if (qAlpha(image.pixel(ix, iy)) != 255 || !window.rect().contains(at))
                continue;
            ++opaque;
            // Setting the alpha byte on both sides leaves only the colours to compare: 0x00112233
            // and 0xFF112233 count as equal. The comparison adds 1 or 0.
            matching += (window.pixel(at) | 0xFF000000) == (image.pixel(ix, iy) | 0xFF000000);
        }
    }
    return {matching, opaque};
}

// Minimized, the client area is empty: a 32-pixel icon lands at (0 - 32 + 1) / 2 = -15, so only
// its lower right corner reaches the window's picture.
TEST(MinimizedIcon, IsDrawnByTheTruncatingFormula) {
    TestLoaderDialog dlg;
    RunModal(dlg, [&] {
        ::ShowWindow(dlg.m_hWnd, SW_MINIMIZE);
        testsupport::PumpUntil([&] { return ::IsIconic(dlg.m_hWnd) != FALSE; });
        // The division rounds toward zero: -31 / 2 is -15, where rounding down would give -16 and
        // shift every pixel by one.
        auto [matching, opaque] = IconPixelsAt(dlg.m_hWnd, dlg.m_hIcon, -15, -15);
        // Without this, an icon with nothing to compare would pass as 0 of 0.
        ASSERT_GT(opaque, 0) << "the icon has no opaque pixel in its lower right corner";
        EXPECT_EQ(matching, opaque);
        EXPECT_EQ(::SendMessageA(dlg.m_hWnd, WM_QUERYDRAGICON, 0, 0),
                  reinterpret_cast<LRESULT>(dlg.m_hIcon));
    });
}

TEST(MinimizedIcon, IsNotDrawnWhileTheWindowIsNormal) {
    TestLoaderDialog dlg;
    RunModal(dlg, [&] {
        auto [matching, opaque] = IconPixelsAt(dlg.m_hWnd, dlg.m_hIcon, -15, -15);
        ASSERT_GT(opaque, 0);
        // Not zero, since some icon pixels may happen to have the colour of what is drawn there.
        EXPECT_LT(matching, opaque);
    });
}

TEST(MessageBox, CarriesTheExecutablesNameAndChineseButtons) {
    // Must exist before the first box, because AfxMessageBox returns only once its box has been
    // answered.
    testsupport::BoxWatcher watcher;
    AfxMessageBox("文件为空，请重新选择文件！", MB_OK);
    AfxMessageBox("文件太长，请重新选择文件！", MB_YESNO);
    // Asserted, since the lines below index both entries.
    ASSERT_EQ(watcher.Boxes().size(), 2u);
    EXPECT_EQ(watcher.Boxes()[0].title, "korvane");
    EXPECT_EQ(watcher.Boxes()[0].buttons, (std::vector<std::string>{"确定"}));
    EXPECT_EQ(watcher.Boxes()[1].buttons, (std::vector<std::string>{"是(&Y)", "否(&N)"}));
}

TEST(MessageBox, AppNameComesFromTheFileName) {
    // The directory goes with either kind of slash, and so does the .exe ending; a bare name stays
    // as it is.
    EXPECT_STREQ(AfxAppNameFromModule("/usr/bin/korvane"), "korvane");
    EXPECT_STREQ(AfxAppNameFromModule("C:\\tools\\korvane.exe"), "korvane");
    EXPECT_STREQ(AfxAppNameFromModule("korvane"), "korvane");
}
