// SPDX-License-Identifier: MIT
// What the face's trace channel says while a test steps outside the face on purpose: while the
// object lives the channel is on and standard error goes to a file of its own, so the lines
// can be checked and do not reach the test's output (where the test command fails on them).
#ifndef KORVANE_TESTS_SUPPORT_TRACE_CAPTURE_H
#define KORVANE_TESTS_SUPPORT_TRACE_CAPTURE_H

#include <cstdio>
#include <string>
#include <vector>

namespace testsupport {

class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    // Every line written to standard error so far, without its line end.
    std::vector<std::string> Lines();

private:
    std::FILE* m_file = nullptr;
    int m_savedStderr = -1;
    bool m_bHadTrace = false;
    std::string m_oldTrace;
};

}  // namespace testsupport

#endif
