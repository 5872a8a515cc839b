// SPDX-License-Identifier: MIT
// The one UTF-16 to UTF-8 conversion every resource text goes through.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/resources/src/resfile_bytes.h"

namespace {

TEST(Utf16ToUtf8, EncodesEveryLengthAndSurrogates) {
    const struct {
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {u"", ""},
        {u"Korvane", "Korvane"},
        {u"\u00E9", "\xC3\xA9"},                                // two bytes
        {u"\u5173\u4E8E", "\xE5\x85\xB3\xE4\xBA\x8E"},          // 关于: three bytes each
        {u"\uFF1A", "\xEF\xBC\x9A"},                            // full-width colon
        {u"\U0001F4BE", "\xF0\x9F\x92\xBE"},                    // a surrogate pair: four bytes
        {u"a\U00010000z", "a\xF0\x90\x80\x80z"},                // the first code point past the BMP
        {std::u16string(1, char16_t(0xD83D)), "\xEF\xBF\xBD"},  // lone high surrogate
        {std::u16string(1, char16_t(0xDCBE)) + u"x", "\xEF\xBF\xBDx"},  // lone low surrogate
        {std::u16string{char16_t(0xDCBE), char16_t(0xD83D)},
         "\xEF\xBF\xBD\xEF\xBF\xBD"},  // reversed
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win32::Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
    }
}

}  // namespace
