// SPDX-License-Identifier: MIT
#include "cli/flash/FlashOptions.h"

#include <cmath>
#include <cstdlib>

namespace cli {

bool ParseWait(const std::string& text, std::chrono::milliseconds* wait, std::string* error) {
    constexpr double kLongestWait = 86400;  // a day: beyond it a number is a typing mistake
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(seconds > 0 && seconds <= kLongestWait)) {
        *error =
            "--wait takes the seconds to wait for the chip, above 0 and up to 86400 (a day), "
            "such as 5 or 0.5; not '" +
            text + "'";
        return false;
    }
    *wait = std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000)));
    return true;
}

bool ParseResetPulse(const std::string& text, bool inverted, ResetPulse* pulse,
                     std::string* error) {
    const std::string line = text.substr(0, text.find(':'));
    if (line != "dtr" && line != "rts") {
        *error = "--reset takes dtr or rts, optionally with :MS, not '" + text + "'";
        return false;
    }
    pulse->line = line == "dtr" ? ModemLine::kDtr : ModemLine::kRts;
    pulse->inverted = inverted;
    if (line.size() == text.size())
        return true;
    const std::string ms = text.substr(line.size() + 1);
    char* end = nullptr;
    const long value = std::strtol(ms.c_str(), &end, 10);
    if (ms.empty() || *end != '\0' || value < 1 || value > 10000) {
        *error = "the pulse of --reset lasts 1 to 10000 ms, not '" + ms + "'";
        return false;
    }
    pulse->length = std::chrono::milliseconds(value);
    return true;
}

}  // namespace cli
