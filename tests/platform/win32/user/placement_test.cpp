// SPDX-License-Identifier: MIT
// Where dialogs and message boxes open, as Windows places them: a dialog's template x and y in
// its owner's client area (on the screen without an owner or with DS_ABSALIGN), DS_CENTER in the
// middle of the work area, the whole window kept on the work area; a message box in the middle
// of the work area wherever its owner is.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "platform/win32/user/src/dialog_window.h"
#include "res/resource.h"
#include "tests/support/platform_fixture.h"
#include "tests/support/modal_driver.h"

namespace {

enum Id { FIRST = 101 };

QRect WorkArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// A template placed where its first control lies in it (8, 4 dialog units), so that the
// control's offset in the dialog is the template's position in pixels.
win32::DialogTemplate PlacedTemplate(DWORD style = 0) {
    win32::DialogTemplate tpl = ptest::MakeTemplate({ptest::Button(FIRST, "甲")});
    tpl.x = 8;
    tpl.y = 4;
    tpl.style |= style;
    return tpl;
}

// A dialog made for `owner` from the template and shown (its frame is known only then),
// destroyed with the object.
class OwnedDialog {
public:
    OwnedDialog(const win32::DialogTemplate& tpl, HWND owner)
        : m_hWnd(win32::CreateDialogWindow(tpl, owner, nullptr, nullptr, nullptr)) {
        QWidget* widget = Widget();
        widget->show();
        testsupport::PumpUntil([widget] { return widget->isVisible(); }, 2000);
    }
    ~OwnedDialog() { ::DestroyWindow(m_hWnd); }
    QWidget* Widget() const { return testsupport::Widget(m_hWnd); }
    QPoint TemplateOffset() const { return testsupport::DialogItemWidget(m_hWnd, FIRST)->pos(); }

private:
    HWND m_hWnd;
};

// The owner: a shown dialog whose client area starts at `at` on the screen.
void PlaceOwner(ptest::TestWindow& owner, QPoint at) {
    QWidget* widget = testsupport::Widget(owner.Hwnd());
    widget->show();
    widget->move(at);
    const QPoint client = at + (widget->geometry().topLeft() - widget->frameGeometry().topLeft());
    testsupport::PumpUntil([widget, client] { return widget->mapToGlobal(QPoint()) == client; },
                           2000);
}

}  // namespace

TEST(DialogPlacement, TheMainWindowOpensAtTheScreensTopLeft) {
    OwnedDialog main(ptest::LoadTemplate(IDD_MAIN), nullptr);
    EXPECT_EQ(main.Widget()->frameGeometry().topLeft(), WorkArea().topLeft());
}

TEST(DialogPlacement, AnOwnedDialogsPositionIsInItsOwnersClientArea) {
    ptest::TestWindow owner;
    PlaceOwner(owner, QPoint(100, 50));
    const QPoint client = testsupport::Widget(owner.Hwnd())->mapToGlobal(QPoint());
    OwnedDialog dialog(PlacedTemplate(), owner.Hwnd());
    EXPECT_EQ(dialog.Widget()->mapToGlobal(QPoint()), client + dialog.TemplateOffset());
}

TEST(DialogPlacement, WithoutAnOwnerOrWithAbsAlignThePositionIsOnTheScreen) {
    ptest::TestWindow owner;
    PlaceOwner(owner, QPoint(100, 50));
    OwnedDialog unowned(PlacedTemplate(), nullptr);
    EXPECT_EQ(unowned.Widget()->frameGeometry().topLeft(), unowned.TemplateOffset());
    OwnedDialog absolute(PlacedTemplate(DS_ABSALIGN), owner.Hwnd());
    EXPECT_EQ(absolute.Widget()->mapToGlobal(QPoint()), absolute.TemplateOffset())
        << "the client area at the position on the screen, not in the owner";
}

TEST(DialogPlacement, DsCenterCentresOnTheWorkAreaWhereverTheOwnerIs) {
    ptest::TestWindow owner;
    PlaceOwner(owner, QPoint(10, 20));
    OwnedDialog dialog(PlacedTemplate(DS_CENTER), owner.Hwnd());
    const QRect frame = dialog.Widget()->frameGeometry();
    EXPECT_LE((frame.center() - WorkArea().center()).manhattanLength(), 2);
}

TEST(DialogPlacement, TheWholeWindowIsKeptOnTheWorkArea) {
    ptest::TestWindow owner;
    const QRect area = WorkArea();
    PlaceOwner(owner, area.bottomRight() - QPoint(40, 30));
    OwnedDialog dialog(PlacedTemplate(), owner.Hwnd());
    EXPECT_TRUE(area.contains(dialog.Widget()->frameGeometry()))
        << "the dialog stands at " << dialog.Widget()->frameGeometry().x() << ","
        << dialog.Widget()->frameGeometry().y();
}

TEST(MessageBoxPlacement, ABoxIsCentredOnTheWorkAreaNotOnItsOwner) {
    ptest::TestWindow owner;
    PlaceOwner(owner, QPoint(20, 30));
    testsupport::BoxWatcher watcher;
    ::MessageBoxA(owner.Hwnd(), "文件太长，请重新选择文件！", "korvane", MB_OK);
    ::MessageBoxA(nullptr, "文件太长，请重新选择文件！", "korvane", MB_OK);
    ASSERT_EQ(watcher.Boxes().size(), 2u);
    for (const testsupport::BoxRecord& box : watcher.Boxes())
        EXPECT_LE((box.frame.center() - WorkArea().center()).manhattanLength(), 4);
}
