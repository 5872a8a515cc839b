// SPDX-License-Identifier: MIT
#include "cli/report/HtmlText.h"

namespace cli {
namespace {

// The length of the UTF-8 sequence at `at`, or 0 when it is none.
size_t Utf8Length(const std::string& text, size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    // Bytes 0x80 to 0xC1 begin no sequence: the lower ones only continue one, and 0xC0 and 0xC1
    // could only spell ASCII in two bytes. From 0xF5 up the code would lie past U+10FFFF.
    size_t length = lead < 0x80                   ? 1
                    : lead >= 0xC2 && lead < 0xE0 ? 2
                    : lead >= 0xE0 && lead < 0xF0 ? 3
                    : lead >= 0xF0 && lead < 0xF5 ? 4
                                                  : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        // Bytes after the first must have the form 10xxxxxx.
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

}  // namespace

std::string HtmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const char c = text[at];
        const size_t length = Utf8Length(text, at);
        // Stepping one byte past a bad one lets reading resume at the next possible lead: "\xC3A"
        // becomes U+FFFD and then "A", which is not swallowed.
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++at;
            continue;
        }
        // The characters replaced here are all ASCII, so `length` is 1 for them.
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else if (c == '\'')
            out += "&#39;";
        else if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t')
            out += "\xEF\xBF\xBD";
        else
            out.append(text, at, length);
        at += length;
    }
    return out;
}

}  // namespace cli
