// SPDX-License-Identifier: MIT
// The face's trace channel: one line for each call and argument it does not support, and only
// when KORVANE_TRACE asks for it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/api/windows.h"
#include "tests/support/trace_capture.h"

namespace {

std::string MetricsLine(int nIndex) {
    return "fixme:win32:GetSystemMetrics nIndex " + std::to_string(nIndex) +
           " is not supported, returning 0";
}

TEST(TraceChannel, SaysOnceForEachCallAndArgument) {
    testsupport::TraceCapture trace;
    EXPECT_EQ(GetSystemMetrics(9001), 0);
    EXPECT_EQ(GetSystemMetrics(9001), 0);
    EXPECT_EQ(GetSystemMetrics(9002), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32) << "a supported index says nothing";
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{MetricsLine(9001), MetricsLine(9002)}));
}

TEST(TraceChannel, SpeaksOnlyWhenTheVariableNamesIt) {
    const struct {
        const char* value;  // null: unset
        bool on;
    } cases[] = {
        {nullptr, false}, {"", false},           {"all", false},        {"fixmes", false},
        {"fixme", true},  {"relay,fixme", true}, {"fixme,relay", true},
    };
    testsupport::TraceCapture trace;
    std::vector<std::string> expected;
    int nIndex = 9100;
    for (const auto& c : cases) {
        if (c.value)
            setenv("KORVANE_TRACE", c.value, 1);
        else
            unsetenv("KORVANE_TRACE");
        GetSystemMetrics(++nIndex);
        if (c.on)
            expected.push_back(MetricsLine(nIndex));
    }
    EXPECT_EQ(trace.Lines(), expected);
}

}  // namespace
