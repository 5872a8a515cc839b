// SPDX-License-Identifier: MIT
// What the terminal on an output stream can do, for the displays: whether it is a terminal at
// all, whether it moves its cursor (a "dumb" one does not), whether colour is wanted (NO_COLOR
// says no, https://no-color.org), and its size.
#ifndef KORVANE_CLI_OUTPUT_TERMINALSTYLE_H
#define KORVANE_CLI_OUTPUT_TERMINALSTYLE_H

#include <cstdio>

namespace cli {

struct TerminalTraits {
    bool terminal = false;     // a terminal, not a file or a pipe
    bool cursorMoves = false;  // lines can be redrawn in place
    bool colour = false;       // colours may be used; else bold and reverse video only
};

struct TerminalSize {
    int columns = 80;
    int rows = 24;
};

TerminalTraits InspectTerminal(FILE* out);
TerminalSize SizeOf(FILE* out);

}  // namespace cli

#endif
