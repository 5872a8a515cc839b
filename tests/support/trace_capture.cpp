// SPDX-License-Identifier: MIT
#include "tests/support/trace_capture.h"

#include <unistd.h>

#include <cstdlib>

namespace testsupport {

// Redirects standard error at descriptor level into a temporary file and puts the descriptor and
// KORVANE_TRACE back on destruction. Lines() can be called repeatedly, each time returning
// everything captured since construction.
TraceCapture::TraceCapture() {
    if (const char* old = std::getenv("KORVANE_TRACE")) {
        m_bHadTrace = true;
        m_oldTrace = old;
    }
    setenv("KORVANE_TRACE", "fixme", 1);
    // Flushed before the switch, so text already buffered goes to the old destination.
    std::fflush(stderr);
    m_file = std::tmpfile();
    m_savedStderr = dup(STDERR_FILENO);
    if (m_file != nullptr)
        dup2(fileno(m_file), STDERR_FILENO);
}

TraceCapture::~TraceCapture() {
    std::fflush(stderr);
    if (m_savedStderr >= 0) {
        dup2(m_savedStderr, STDERR_FILENO);
        close(m_savedStderr);
    }
    if (m_file != nullptr)
        std::fclose(m_file);
    if (m_bHadTrace)
        setenv("KORVANE_TRACE", m_oldTrace.c_str(), 1);
    else
        unsetenv("KORVANE_TRACE");
}

std::vector<std::string> TraceCapture::Lines() {
    std::fflush(stderr);
    std::vector<std::string> lines;
    if (m_file == nullptr)
        return lines;
    std::rewind(m_file);
    std::string line;
    for (int c = std::fgetc(m_file); c != EOF; c = std::fgetc(m_file)) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    if (!line.empty())
        lines.push_back(line);
    // The duplicated descriptor shares this file's offset, so without the seek later output could
    // overwrite captured lines.
    std::fseek(m_file, 0, SEEK_END);
    return lines;
}

}  // namespace testsupport
