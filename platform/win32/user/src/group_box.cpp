// SPDX-License-Identifier: MIT
#include "platform/win32/user/src/group_box.h"

#include <QPainter>

namespace win32 {

void GroupBoxFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const QPalette& colours = palette();
    // The frame starts half a line down, so that its top line meets the caption's middle; its
    // etching is a shadow line with a light one just inside and below it.
    const QRect frame = rect().adjusted(0, metrics.height() / 2, -2, -2);
    painter.setPen(colours.color(QPalette::Mid));
    painter.drawRect(frame);
    painter.setPen(colours.color(QPalette::Light));
    painter.drawRect(frame.translated(1, 1));
    if (title().isEmpty())
        return;
    // The caption stands one character in from the frame's left end, on the window's colour,
    // with a little room on either side of it.
    const int inset = metrics.averageCharWidth();
    const int room = metrics.averageCharWidth() / 2;
    const QRect caption(inset, 0, metrics.horizontalAdvance(title()) + 2 * room, metrics.height());
    painter.fillRect(caption, colours.color(QPalette::Window));
    painter.setPen(
        colours.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, title());
}

}  // namespace win32
