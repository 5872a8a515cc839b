// SPDX-License-Identifier: MIT
// On POSIX terminals: isatty, TERM and the window size from the driver; the sequences go out as
// they stand.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "cli/output/Terminal.h"
#include "cli/output/TerminalStyle.h"

namespace cli {

TerminalTraits InspectTerminal(FILE* out) {
    TerminalTraits traits;
    traits.terminal = isatty(fileno(out)) != 0;
    const char* term = std::getenv("TERM");
    traits.cursorMoves = traits.terminal && term && *term && std::strcmp(term, "dumb") != 0;
    const char* noColour = std::getenv("NO_COLOR");
    traits.colour = traits.cursorMoves && !(noColour && *noColour);
    return traits;
}

TerminalSize SizeOf(FILE* out) {
    TerminalSize size;
    winsize window{};
    if (ioctl(fileno(out), TIOCGWINSZ, &window) == 0 && window.ws_col > 0 && window.ws_row > 0) {
        size.columns = window.ws_col;
        size.rows = window.ws_row;
    }
    return size;
}

void WriteToTerminal(FILE* out, const std::string& text) {
    std::fputs(text.c_str(), out);
    std::fflush(out);
}

struct ConsoleSetup::Saved {};

ConsoleSetup::ConsoleSetup() = default;

ConsoleSetup::~ConsoleSetup() = default;

}  // namespace cli
