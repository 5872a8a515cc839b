// SPDX-License-Identifier: MIT
#include "platform/win32/user/src/icons.h"

namespace win32 {

// Unwraps an icon handle into Qt's icon or pixmap; null gives an empty one.
QIcon IconOf(HICON icon) {
    return icon ? icon->icon : QIcon();
}

QPixmap IconPixmap(HICON icon, int size) {
    return icon ? icon->icon.pixmap(QSize(size, size)) : QPixmap();
}

}  // namespace win32
