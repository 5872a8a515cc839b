// SPDX-License-Identifier: MIT
#include "platform/win32/trace/trace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <sstream>
#include <utility>

namespace win32 {
namespace {

constexpr char kChannelVariable[] = "KORVANE_TRACE";
constexpr char kFixmeChannel[] = "fixme";

// What the channel has said already, as a Win32 implementation keeps its own records; it lives
// as long as the process and is shared by every thread.
struct FixmeRecord {
    std::mutex mutex;
    std::set<std::pair<std::string, std::string>> seen;
};

FixmeRecord& Record() {
    static FixmeRecord record;
    return record;
}

}  // namespace

bool FixmeTraceOn() {
    const char* channels = std::getenv(kChannelVariable);
    if (channels == nullptr)
        return false;
    std::istringstream list(channels);
    std::string channel;
    while (std::getline(list, channel, ',')) {
        if (channel == kFixmeChannel)
            return true;
    }
    return false;
}

void TraceFixme(const char* function, const std::string& detail) {
    if (!FixmeTraceOn())
        return;
    FixmeRecord& record = Record();
    std::lock_guard<std::mutex> lock(record.mutex);
    if (!record.seen.emplace(function, detail).second)
        return;
    // One write of the whole line, so that lines of several threads do not mix.
    const std::string line = std::string("fixme:win32:") + function + " " + detail + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

std::string TraceHex(unsigned long long value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llx", digits, value);
    return text;
}

}  // namespace win32
