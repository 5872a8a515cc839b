// SPDX-License-Identifier: MIT
// UTF-8, the program's text everywhere, to and from the UTF-16 of the W calls.
#ifndef KORVANE_PLATFORM_WINDOWS_WIDE_TEXT_H
#define KORVANE_PLATFORM_WINDOWS_WIDE_TEXT_H

#include <string>

namespace windows_text {

// Invalid sequences become U+FFFD rather than ending the text.
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);
// A text the system wrote into a buffer, up to its first NUL.
std::string Narrow(const wchar_t* utf16);

}  // namespace windows_text

#endif
