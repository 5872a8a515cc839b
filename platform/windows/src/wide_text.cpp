// SPDX-License-Identifier: MIT
#include "platform/windows/wide_text.h"

#include <windows.h>

#include <cwchar>

namespace windows_text {

// Converts in two passes, the first call measuring and the second filling a string of exactly that
// size; Narrow mirrors it.
std::wstring Widen(const std::string& utf8) {
    // The API rejects a zero length, so empty text returns early.
    if (utf8.empty())
        return std::wstring();
    const int size = static_cast<int>(utf8.size());
    // With the size given explicitly, the count includes no terminator: "é", two bytes, gives 1.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, &wide[0], length);
    return wide;
}

std::string Narrow(const std::wstring& utf16) {
    if (utf16.empty())
        return std::string();
    const int size = static_cast<int>(utf16.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    // Sized in bytes: a surrogate pair, two units, takes four.
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, &narrow[0], length, nullptr, nullptr);
    return narrow;
}

// Null gives an empty string.
std::string Narrow(const wchar_t* utf16) {
    return utf16 == nullptr ? std::string() : Narrow(std::wstring(utf16, std::wcslen(utf16)));
}

}  // namespace windows_text
