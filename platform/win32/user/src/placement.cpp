// SPDX-License-Identifier: MIT
#include "platform/win32/user/src/placement.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/win32/api/winuser.h"
#include "platform/win32/trace/trace.h"

namespace win32 {
namespace {

// The work area: the screen less what the desktop's panels take.
QRect WorkAreaFor(QWidget* owner) {
    QScreen* screen = owner ? owner->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QMargins FrameOf(QWidget* owner) {
    if (!owner)
        return QMargins();
    const QRect frame = owner->frameGeometry();
    const QRect client = owner->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
}

QPoint KeptOn(const QRect& area, QPoint topLeft, QSize size) {
    if (area.isEmpty())
        return topLeft;
    topLeft.setX(qMax(area.left(), qMin(topLeft.x(), area.right() + 1 - size.width())));
    topLeft.setY(qMax(area.top(), qMin(topLeft.y(), area.bottom() + 1 - size.height())));
    return topLeft;
}

QPoint CentreOf(const QRect& area, QSize size) {
    return area.center() - QPoint(size.width() / 2, size.height() / 2);
}

// Qt takes a move of a window it has not made yet as its frame's, and of one it has made (but
// not shown: its frame is not known yet) as its client area's.
void MoveFrameTo(QWidget* window, QPoint topLeft, const QMargins& frame) {
    if (window->testAttribute(Qt::WA_WState_Created))
        topLeft += QPoint(frame.left(), frame.top());
    window->move(topLeft);
}

}  // namespace

void PlaceDialog(QWidget* dialog, const DialogTemplate& tpl, QWidget* owner,
                 const DialogUnits& units) {
    if (tpl.style & DS_CENTERMOUSE)
        TraceFixme("DialogBoxParamA", "DS_CENTERMOUSE is not supported, placing by the template");
    const QRect area = WorkAreaFor(owner);
    const QMargins frame = FrameOf(owner);
    const QSize size = dialog->size().grownBy(frame);
    QPoint topLeft;  // of the frame, where Qt places a top-level window
    if (tpl.style & DS_CENTER) {
        topLeft = CentreOf(area, size);
    } else {
        QPoint client(units.X(tpl.x), units.Y(tpl.y));
        if (owner && !(tpl.style & DS_ABSALIGN))
            client += owner->mapToGlobal(QPoint(0, 0));
        topLeft = client - QPoint(frame.left(), frame.top());
    }
    MoveFrameTo(dialog, KeptOn(area, topLeft, size), frame);
}

void CentreOnWorkArea(QWidget* window, QWidget* owner) {
    const QRect area = WorkAreaFor(owner);
    const QMargins frame = FrameOf(owner);
    if (!area.isEmpty())
        MoveFrameTo(window, CentreOf(area, window->size().grownBy(frame)), frame);
}

}  // namespace win32
