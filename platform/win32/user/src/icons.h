// SPDX-License-Identifier: MIT
// Icons behind HICON. Internal.
#ifndef KORVANE_PLATFORM_WIN32_USER_SRC_ICONS_H
#define KORVANE_PLATFORM_WIN32_USER_SRC_ICONS_H

#include <QIcon>
#include <QPixmap>

#include "platform/win32/api/winuser.h"

struct HICON__ {
    QIcon icon;
    int resourceId = 0;
};

namespace win32 {

QPixmap IconPixmap(HICON icon, int size);
QIcon IconOf(HICON icon);

}  // namespace win32

#endif
