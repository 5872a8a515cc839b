// SPDX-License-Identifier: MIT
#include "cli/output/BoardRecord.h"

#include <cstdio>
#include <ctime>

namespace cli {

// Turns a record's outcome, time and program version into the text a record carries, each function
// working from its argument or a build constant alone.
const char* RecordOutcomeId(RecordOutcome outcome) {
    switch (outcome) {
        case RecordOutcome::kConfirmed:
            return "confirmed";
        case RecordOutcome::kUnknown:
            return "unknown";
        case RecordOutcome::kFailed:
            break;
    }
    return "failed";
}

std::string IsoTimeUtc(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto since = time.time_since_epoch();
    const time_t whole = static_cast<time_t>(floor<seconds>(since).count());
    // Both floors round down, so the milliseconds stay within 0 to 999 even before 1970: -500 ms
    // gives second -1 and 500 ms, printed as 23:59:59.500.
    const int millis =
        static_cast<int>((floor<milliseconds>(since) - floor<seconds>(since)).count());
    tm parts{};
    gmtime_r(&whole, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  millis);
    return text;
}

const char* KorvaneVersion() {
    return KORVANE_VERSION;
}

}  // namespace cli
