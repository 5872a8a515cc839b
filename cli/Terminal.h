// SPDX-License-Identifier: MIT
// The terminal the tool draws its progress on, as the system tells of it: a tty on Linux
// (TerminalPosix.cpp), the console on Windows (TerminalWindows.cpp), where the in-place redraw
// takes virtual-terminal sequences, which the console follows once asked to.
#ifndef KORVANE_CLI_TERMINAL_H
#define KORVANE_CLI_TERMINAL_H

#include <cstdio>
#include <memory>

namespace cli {

// Whether `out` is a terminal that follows the redraw's sequences (on Windows, a console that
// took virtual-terminal processing); a file, a pipe or NUL is none.
bool IsTerminal(FILE* out);

// Its width in columns; 80 when it does not tell.
int TerminalColumns(FILE* out);

// Readies the standard streams for the tool for as long as it lives, and puts back what it
// changed at the end. Windows: the bytes go out unchanged (no CR added before LF, so that the
// output is the same on both systems), the console's output code page is UTF-8, and the console
// follows virtual-terminal sequences. Linux: nothing to do.
class ConsoleSetup {
public:
    ConsoleSetup();
    ~ConsoleSetup();
    ConsoleSetup(const ConsoleSetup&) = delete;
    ConsoleSetup& operator=(const ConsoleSetup&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

}  // namespace cli

#endif
