// SPDX-License-Identifier: MIT
// Dialogs laid out from their templates: sizes and positions in dialog units converted with the
// dialog font's base units, each control a Qt widget of its kind with its text, all inside the
// dialog and, where the font allows, wide enough for their texts.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <iostream>

#include "platform/win32/user/src/window_table.h"
#include "res/resource.h"
#include "tests/support/modal_driver.h"
#include "tests/support/platform_fixture.h"

namespace {

// Windows' rounding of a * b / c.
int MulDiv(int a, int b, int c) {
    return static_cast<int>((static_cast<long long>(a) * b + c / 2) / c);
}

// The base units of a font as Windows defines them: the average width of the 52 Latin letters,
// rounded, and the character height.
QSize BaseUnitsOf(const QFont& font) {
    QFontMetrics metrics(font);
    int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return QSize((letters + 26) / 52, metrics.height());
}

// Both corners of the item converted, so that edges shared in dialog units are shared in pixels.
QRect PixelsOf(const win32::DialogItemTemplate& item, QSize base) {
    QPoint topLeft(MulDiv(item.x, base.width(), 4), MulDiv(item.y, base.height(), 8));
    QPoint end(MulDiv(item.x + item.cx, base.width(), 4),
               MulDiv(item.y + item.cy, base.height(), 8));
    return QRect(topLeft, end - QPoint(1, 1));
}

enum class Expected { PushButton, GroupBox, Label, Icon, ComboBox, Progress };

Expected KindOf(const win32::DialogItemTemplate& item) {
    if (item.classAtom == win32::ATOM_BUTTON) {
        return (item.style & BS_TYPEMASK) == BS_GROUPBOX ? Expected::GroupBox
                                                         : Expected::PushButton;
    }
    if (item.classAtom == win32::ATOM_STATIC) {
        return (item.style & SS_TYPEMASK) == SS_ICON ? Expected::Icon : Expected::Label;
    }
    return item.classAtom == win32::ATOM_COMBOBOX ? Expected::ComboBox : Expected::Progress;
}

bool IsOfKind(QWidget* widget, Expected kind) {
    switch (kind) {
        case Expected::PushButton:
            return qobject_cast<QPushButton*>(widget) != nullptr;
        case Expected::GroupBox:
            return qobject_cast<QGroupBox*>(widget) != nullptr;
        case Expected::Label:
            return qobject_cast<QLabel*>(widget) != nullptr;
        case Expected::Icon: {
            auto* label = qobject_cast<QLabel*>(widget);
            return label && !label->pixmap().isNull();
        }
        case Expected::ComboBox:
            return qobject_cast<QComboBox*>(widget) != nullptr;
        case Expected::Progress:
            return qobject_cast<QProgressBar*>(widget) != nullptr;
    }
    return false;
}

// The text the widget shows as its caption (none for combo boxes, icons and progress bars).
std::string ShownText(QWidget* widget) {
    if (auto* button = qobject_cast<QPushButton*>(widget))
        return button->text().toStdString();
    if (auto* box = qobject_cast<QGroupBox*>(widget))
        return box->title().toStdString();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text().toStdString();
    return "";
}

// The size of a control's text in its font. (A push button's sizeHint is no measure: the style
// gives every button with a text a minimum width, whatever the text.)
QSize TextSizeIn(QWidget* control, const std::string& text) {
    QFontMetrics metrics(control->font());
    return QSize(metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height());
}

// The room a control leaves for its text: inside its frame, and a push button's margins.
QSize RoomForTextIn(QWidget* control, Expected kind) {
    QSize room = control->contentsRect().size();
    if (kind == Expected::PushButton) {
        QStyle* style = control->style();
        int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, control);
        room -= QSize(style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, control) + 2 * frame,
                      2 * frame);
    }
    return room;
}

}  // namespace

class DialogLayout : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        tpl = ptest::LoadTemplate(GetParam());
        window = std::make_unique<ptest::TestWindow>(tpl);
        dialog = testsupport::Widget(window->Hwnd());
        ASSERT_NE(dialog, nullptr);
        base = BaseUnitsOf(dialog->font());
        children = win32::FindWindowRecord(window->Hwnd())->children;
        ASSERT_EQ(children.size(), tpl.items.size());
    }
    QWidget* Control(size_t i) { return testsupport::Widget(children[i]); }

    win32::DialogTemplate tpl;
    std::unique_ptr<ptest::TestWindow> window;
    QWidget* dialog = nullptr;
    QSize base;
    std::vector<HWND> children;
};

TEST_P(DialogLayout, ClientAreaIsTheTemplateSizeInTheFontsDialogUnits) {
    EXPECT_EQ(dialog->size(),
              QSize(MulDiv(tpl.cx, base.width(), 4), MulDiv(tpl.cy, base.height(), 8)));
    RECT client;
    ASSERT_TRUE(::GetClientRect(window->Hwnd(), &client));
    EXPECT_EQ(client.right, dialog->width());
    EXPECT_EQ(client.bottom, dialog->height());
}

TEST_P(DialogLayout, EachControlIsAWidgetOfItsKindWithItsTextAndTheDialogsFont) {
    for (size_t i = 0; i < tpl.items.size(); ++i) {
        const win32::DialogItemTemplate& item = tpl.items[i];
        ASSERT_TRUE(IsOfKind(Control(i), KindOf(item)))
            << "item " << i << " (id " << item.id << ") is a "
            << Control(i)->metaObject()->className();
        EXPECT_EQ(ShownText(Control(i)), item.text) << "item " << i;
        EXPECT_EQ(Control(i)->font(), dialog->font())
            << "item " << i << " is drawn in another font";
        EXPECT_EQ(::GetDlgCtrlID(children[i]), item.id);
    }
}

TEST_P(DialogLayout, EachControlSitsAtItsTemplateRectangle) {
    for (size_t i = 0; i < tpl.items.size(); ++i) {
        const win32::DialogItemTemplate& item = tpl.items[i];
        QRect expected = PixelsOf(item, base);
        QRect actual = Control(i)->geometry();
        Expected kind = KindOf(item);
        if (kind == Expected::Icon) {
            // An icon control takes the size of its icon, from the template's corner.
            EXPECT_EQ(actual, QRect(expected.topLeft(), QSize(32, 32))) << "item " << i;
            continue;
        }
        EXPECT_EQ(actual.topLeft(), expected.topLeft())
            << "item " << i << " (id " << item.id << ")";
        EXPECT_EQ(actual.width(), expected.width()) << "item " << i << " (id " << item.id << ")";
        // A combo box's template height is that of its dropped list; the box is one line high.
        if (kind != Expected::ComboBox) {
            EXPECT_EQ(actual.height(), expected.height()) << "item " << i;
        }
    }
}

TEST_P(DialogLayout, NoControlLiesOutsideTheClientAreaAndClippedTextsAreReported) {
    QRect client(QPoint(0, 0), dialog->size());
    std::vector<std::string> clipped;
    for (size_t i = 0; i < tpl.items.size(); ++i) {
        QWidget* control = Control(i);
        EXPECT_TRUE(client.contains(control->geometry()))
            << "item " << i << " (id " << tpl.items[i].id << ") reaches out of the dialog";
        Expected kind = KindOf(tpl.items[i]);
        if (kind != Expected::PushButton && kind != Expected::Label)
            continue;
        QSize needed = TextSizeIn(control, tpl.items[i].text);
        QSize room = RoomForTextIn(control, kind);
        if (needed.width() > room.width() || needed.height() > room.height()) {
            clipped.push_back(tpl.items[i].text + " (needs " + std::to_string(needed.width()) +
                              "x" + std::to_string(needed.height()) + " px, has " +
                              std::to_string(room.width()) + "x" + std::to_string(room.height()) +
                              ")");
        }
    }
    // How large a text is depends on the fonts installed: a clipped text is reported, not failed.
    for (const std::string& text : clipped) {
        std::cout << "[ NOTE     ] clipped in dialog " << GetParam() << ": " << text << "\n";
        RecordProperty("clipped", text);
    }
}

// The pixels that differ between two pictures of the same size.
QRect Difference(const QImage& a, const QImage& b) {
    QRect ink;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// Where a static shows `text`: its picture with the text against its picture without.
QRect InkInStatic(HWND label, const char* text) {
    ::SetWindowTextA(label, "");
    QImage empty = testsupport::Widget(label)->grab().toImage();
    ::SetWindowTextA(label, text);
    return Difference(empty, testsupport::Widget(label)->grab().toImage());
}

// The height of `text` drawn in `font` with room all around: nothing cut.
int FreeInkHeight(const QFont& font, const char* text) {
    QFontMetrics metrics(font);
    QImage blank(metrics.horizontalAdvance(QString::fromUtf8(text)) + 8, 3 * metrics.height(),
                 QImage::Format_RGB32);
    blank.fill(Qt::white);
    QImage written = blank;
    QPainter painter(&written);
    painter.setFont(font);
    painter.drawText(QPoint(4, metrics.height() + metrics.ascent()), QString::fromUtf8(text));
    painter.end();
    return Difference(blank, written).height();
}

// A line of the dialog font, tall Chinese glyphs and Latin descenders, is shown whole inside each
// static's frame: a status line of 10 units holds a line and a little, a plain label of 8 a line.
TEST_P(DialogLayout, ALineOfTextIsShownWholeInsideEachStaticsFrame) {
    const char* line = "串口gjpqy";
    for (size_t i = 0; i < tpl.items.size(); ++i) {
        if (KindOf(tpl.items[i]) != Expected::Label)
            continue;
        auto* label = qobject_cast<QLabel*>(Control(i));
        QRect inside = label->contentsRect();
        QRect ink = InkInStatic(children[i], line);
        ASSERT_FALSE(ink.isEmpty()) << "item " << i << " shows nothing";
        EXPECT_TRUE(label->rect().contains(label->frameRect()))
            << "item " << i << " draws its frame outside itself";
        EXPECT_TRUE(inside.contains(ink)) << "item " << i << " draws over its frame";
        EXPECT_EQ(ink.height(), FreeInkHeight(label->font(), line))
            << "item " << i << " (id " << tpl.items[i].id << ") cuts its text: rows " << ink.top()
            << " to " << ink.bottom() << " shown, the inside of its frame is rows " << inside.top()
            << " to " << inside.bottom();
    }
}

// A group box's caption sits on its frame's top line, near the left end, as Windows draws it:
// the line runs through the caption's rows, not above or below them.
TEST_P(DialogLayout, AGroupBoxsCaptionSitsOnItsFramesTopLine) {
    for (size_t i = 0; i < tpl.items.size(); ++i) {
        if (KindOf(tpl.items[i]) != Expected::GroupBox)
            continue;
        QWidget* box = Control(i);
        const QString caption = QString::fromStdString(tpl.items[i].text);
        // The glyphs alone: the caption against blanks as wide (ideographic spaces).
        ::SetWindowTextA(children[i], QString(caption.size(), QChar(0x3000)).toUtf8().constData());
        const QImage blanks = box->grab().toImage();
        ::SetWindowTextA(children[i], caption.toUtf8().constData());
        const QImage captioned = box->grab().toImage();
        const QRect glyphs = Difference(blanks, captioned);
        ASSERT_FALSE(glyphs.isEmpty()) << "item " << i << " shows no caption";
        // The top line: the first row that is not the background at the frame's right end.
        const int x = captioned.width() - 6;
        int topLine = -1;
        for (int y = 0; y < captioned.height() && topLine < 0; ++y) {
            if (captioned.pixel(x, y) != captioned.pixel(x, 0))
                topLine = y;
        }
        EXPECT_LT(glyphs.top(), topLine) << "item " << i << ": the caption is below the frame";
        EXPECT_GT(glyphs.bottom(), topLine) << "item " << i << ": the caption is above the frame";
        EXPECT_LT(glyphs.left(), box->width() / 4)
            << "item " << i << ": the caption is not at the left";
    }
}

INSTANTIATE_TEST_SUITE_P(Templates, DialogLayout, testing::Values(IDD_MAIN, IDD_ABOUT),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == IDD_MAIN ? "Main" : "About";
                         });
