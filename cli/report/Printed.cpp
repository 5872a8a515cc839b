// SPDX-License-Identifier: MIT
#include "cli/report/Printed.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace cli {

std::string Printed(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // The first vsnprintf uses up its argument list, so the second needs a copy made beforehand.
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    // The measured length leaves out the closing NUL, hence the 1. If measuring fails, the result
    // is an empty string.
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 0) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    return text.data();
}

}  // namespace cli
