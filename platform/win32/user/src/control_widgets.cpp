// SPDX-License-Identifier: MIT
#include "platform/win32/user/src/control_widgets.h"

#include <QPainter>
#include <QStyleOptionComboBox>

#include "platform/win32/user/src/ui_state.h"

namespace win32 {
namespace {

// The focus rectangle lies this far inside the control's edge.
constexpr int kFocusInset = 3;

// The focus rectangle as the system draws it: every other pixel of a one-pixel frame, inverted,
// so that it shows on any face and drawing it twice takes it away.
void DrawFocusRectangle(QWidget* widget, const QRect& frame) {
    if (frame.width() < 2 || frame.height() < 2)
        return;
    QPainter painter(widget);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QBrush dots(Qt::white, Qt::Dense4Pattern);
    const int inner = frame.height() - 2;
    painter.fillRect(QRect(frame.left(), frame.top(), frame.width(), 1), dots);
    painter.fillRect(QRect(frame.left(), frame.bottom(), frame.width(), 1), dots);
    painter.fillRect(QRect(frame.left(), frame.top() + 1, 1, inner), dots);
    painter.fillRect(QRect(frame.right(), frame.top() + 1, 1, inner), dots);
}

}  // namespace

void PushButtonControl::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (ShowsFocusRectangle(this)) {
        DrawFocusRectangle(this,
                           rect().adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset));
    }
}

// A drop-down list draws it around the item it shows: inside the box's frame, up to the arrow.
void ComboBoxControl::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    if (!ShowsFocusRectangle(this))
        return;
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect item =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    DrawFocusRectangle(this, QRect(QPoint(item.left() - 2, kFocusInset),
                                   QPoint(item.right() + 1, height() - 1 - kFocusInset)));
}

}  // namespace win32
