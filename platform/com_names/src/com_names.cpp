// SPDX-License-Identifier: MIT
#include "platform/com_names/com_names.h"

namespace com_names {
namespace {

constexpr std::string_view kDevicePrefix = "\\\\.\\";
constexpr size_t kMaxDigits = 4;  // enough for kMaxComNumber; longer ones are no number of it

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool StartsWithCom(std::string_view name) {
    return name.size() >= 3 && Upper(name[0]) == 'C' && Upper(name[1]) == 'O' &&
           Upper(name[2]) == 'M';
}

bool AllDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

}  // namespace

int ParseComName(std::string_view name) {
    if (!StartsWithCom(name))
        return 0;
    const std::string_view digits = name.substr(3);
    if (!AllDigits(digits) || digits.front() == '0' || digits.size() > kMaxDigits)
        return 0;
    int number = 0;
    for (char digit : digits)
        number = number * 10 + (digit - '0');
    return number <= kMaxComNumber ? number : 0;
}

int ParseComDeviceName(std::string_view name) {
    if (name.substr(0, kDevicePrefix.size()) == kDevicePrefix)
        name.remove_prefix(kDevicePrefix.size());
    return ParseComName(name);
}

bool IsMalformedComName(std::string_view name) {
    return StartsWithCom(name) && AllDigits(name.substr(3)) && ParseComName(name) == 0;
}

}  // namespace com_names
