// SPDX-License-Identifier: MIT
// Texts cross the API as UTF-8 C strings; Qt holds them as QString. Internal.
#ifndef KORVANE_PLATFORM_WIN32_USER_SRC_TEXT_UTIL_H
#define KORVANE_PLATFORM_WIN32_USER_SRC_TEXT_UTIL_H

#include <QString>
#include <cstring>

#include "platform/win32/api/windef.h"

namespace win32 {

inline QString FromApi(LPCSTR text) {
    return QString::fromUtf8(text ? text : "");
}

// Copies as much of text as fits, always terminated and never ending inside a character;
// returns the bytes copied without the zero.
inline int CopyToApi(const QString& text, LPSTR buffer, int cchMax) {
    if (!buffer || cchMax <= 0)
        return 0;
    QByteArray bytes = text.toUtf8();
    int n = bytes.size() < cchMax - 1 ? static_cast<int>(bytes.size()) : cchMax - 1;
    while (n > 0 && n < bytes.size() && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

}  // namespace win32

#endif
