// Icons and device contexts behind HICON and HDC. Internal.
#ifndef KORVANE_PLATFORM_WIN32_ICONS_H
#define KORVANE_PLATFORM_WIN32_ICONS_H

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "platform/win32/resources/resources.h"
#include "platform/win32/api/winuser.h"

struct HICON__ {
    QIcon icon;
    int resourceId = 0;
};

struct HDC__ {
    HWND hwnd = nullptr;
    QImage scratch;  // painting outside a paint event lands here, unseen
    std::unique_ptr<QPainter> owned;
    QPainter* painter = nullptr;
};

namespace win32 {

QPixmap IconPixmap(HICON icon, int size);
QIcon IconOf(HICON icon);

}  // namespace win32

#endif
