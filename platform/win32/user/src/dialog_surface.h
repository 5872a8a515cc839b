// SPDX-License-Identifier: MIT
// The Qt widget of a dialog window: its paint, close and context-menu events become the window's
// messages. Internal.
#ifndef KORVANE_PLATFORM_WIN32_USER_SRC_DIALOG_SURFACE_H
#define KORVANE_PLATFORM_WIN32_USER_SRC_DIALOG_SURFACE_H

#include <QWidget>

#include "platform/win32/api/windef.h"

namespace win32 {

class DialogSurface : public QWidget {
public:
    explicit DialogSurface(Qt::WindowFlags flags) : QWidget(nullptr, flags) {}
    HWND hwnd = nullptr;

protected:
    void paintEvent(QPaintEvent*) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

}  // namespace win32

#endif
