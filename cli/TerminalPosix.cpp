// SPDX-License-Identifier: MIT
#include <sys/ioctl.h>
#include <unistd.h>

#include "cli/Terminal.h"

namespace cli {

// Reaches the terminal through the stream's descriptor for questions and through stdio for text.
bool IsTerminal(FILE* out) {
    return isatty(fileno(out)) != 0;
}

void WriteToTerminal(FILE* out, const std::string& text) {
    std::fputs(text.c_str(), out);
    std::fflush(out);
}

int TerminalColumns(FILE* out) {
    winsize size{};
    // A width of 0 means unknown and also falls back to 80.
    if (ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

// Empty, but unique_ptr needs the complete type in the destructor below.
struct ConsoleSetup::Saved {};

ConsoleSetup::ConsoleSetup() = default;

ConsoleSetup::~ConsoleSetup() = default;

}  // namespace cli
