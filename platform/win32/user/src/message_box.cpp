// SPDX-License-Identifier: MIT
// Message boxes: a real QMessageBox with the caption given, the buttons of the type in Chinese,
// in the middle of the work area.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>

#include "platform/win32/user/src/placement.h"
#include "platform/win32/user/src/text_util.h"
#include "platform/win32/user/src/window_table.h"
#include "platform/win32/trace/trace.h"

namespace {

// Qt puts a box over the middle of its parent when it is shown; Windows puts it in the middle of
// the work area of the owner's screen, wherever on it the owner is.
class MessageBoxWindow : public QMessageBox {
public:
    MessageBoxWindow(Icon icon, const QString& caption, const QString& text, QWidget* owner)
        : QMessageBox(icon, caption, text, NoButton, owner) {}

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);  // lays the box out, then places it over the parent
        if (!event->spontaneous())
            win32::CentreOnWorkArea(this, parentWidget());
    }
};

// Turns a Win32 message box request into a Qt dialog and the user's answer back into an ID value.
// The type word is read in parts: one mask picks the icon, another the buttons, and bits that
// neither covers are only traced, so the box still appears. The list of button choices is used
// twice, first to add and label the buttons, then to map the clicked one to its result. The call
// blocks until the box closes.
QMessageBox::Icon IconFor(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONEXCLAMATION:
            return QMessageBox::Warning;
        case MB_ICONASTERISK:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

struct ButtonChoice {
    QMessageBox::StandardButton button;
    const char* text;
    int result;
};

// The list is never empty, which MessageBoxA relies on when it takes front(). MB_YESNO |
// MB_ICONQUESTION is 0x24: the type mask leaves 4, giving Yes and No.
std::vector<ButtonChoice> ButtonsFor(UINT type) {
    const ButtonChoice ok{QMessageBox::Ok, "确定", IDOK};
    const ButtonChoice cancel{QMessageBox::Cancel, "取消", IDCANCEL};
    const ButtonChoice yes{QMessageBox::Yes, "是(&Y)", IDYES};
    const ButtonChoice no{QMessageBox::No, "否(&N)", IDNO};
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {ok, cancel};
        case MB_YESNOCANCEL:
            return {yes, no, cancel};
        case MB_YESNO:
            return {yes, no};
        default:
            return {ok};
    }
}

// The types and icons above are what a box shows here; anything else is told on the trace.
void TraceUnsupportedType(UINT type) {
    const UINT buttons = type & MB_TYPEMASK;
    if (buttons != MB_OK && buttons != MB_OKCANCEL && buttons != MB_YESNOCANCEL &&
        buttons != MB_YESNO)
        win32::TraceFixme("MessageBoxA", "buttons " + win32::TraceHex(buttons, 2) +
                                             " are not supported, showing OK alone");
    const UINT icon = type & MB_ICONMASK;
    if (icon != 0 && icon != MB_ICONHAND && icon != MB_ICONQUESTION && icon != MB_ICONEXCLAMATION &&
        icon != MB_ICONASTERISK)
        win32::TraceFixme("MessageBoxA",
                          "icon " + win32::TraceHex(icon, 2) + " is not supported, showing none");
    if (UINT others = type & ~(MB_TYPEMASK | MB_ICONMASK))
        win32::TraceFixme("MessageBoxA",
                          "uType bits " + win32::TraceHex(others, 8) + " are not supported");
}

}  // namespace

int MessageBoxA(HWND hWnd, LPCSTR text, LPCSTR caption, UINT uType) {
    TraceUnsupportedType(uType);
    QWidget* owner = win32::WidgetOf(hWnd);
    MessageBoxWindow box(IconFor(uType), win32::FromApi(caption), win32::FromApi(text), owner);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    std::vector<ButtonChoice> choices = ButtonsFor(uType);
    for (const ButtonChoice& choice : choices) {
        box.addButton(choice.button)->setText(QString::fromUtf8(choice.text));
    }
    box.setDefaultButton(choices.front().button);
    // Esc answers an OK box with OK; otherwise Qt picks Cancel or No.
    if (choices.size() == 1)
        box.setEscapeButton(choices.front().button);
    box.exec();
    for (const ButtonChoice& choice : choices) {
        if (box.clickedButton() == box.button(choice.button))
            return choice.result;
    }
    return choices.size() == 1 ? choices.front().result : IDCANCEL;
}
