// SPDX-License-Identifier: MIT
// The terminal the tool draws its progress on, as the system tells of it: a tty on Linux
// (TerminalPosix.cpp), the console on Windows (TerminalWindows.cpp).
//
// The displays draw with a few virtual-terminal sequences: CR, LF, ESC[nA (n lines up),
// ESC[2K (clear the line), ESC[...m (bold, reverse, the eight colours, back to plain). A tty
// takes them as they stand. On Windows the console API carries them out, since every console
// follows that API (Windows before 10, and Wine's console in a Linux terminal, among them)
// where not all follow the sequences.
#ifndef KORVANE_CLI_TERMINAL_H
#define KORVANE_CLI_TERMINAL_H

#include <cstdio>
#include <memory>
#include <string>

namespace cli {

// Whether `out` is a terminal (on Windows, a console); a file, a pipe or NUL is none.
bool IsTerminal(FILE* out);

// Writes `text`, sequences and all, to the terminal `out` and flushes it.
void WriteToTerminal(FILE* out, const std::string& text);

// Its width in columns; 80 when it does not tell.
int TerminalColumns(FILE* out);

// Readies the standard streams for the tool for as long as it lives, and puts back what it
// changed at the end. Windows: the bytes go out unchanged (no CR added before LF, so that the
// output is the same on both systems) and the console's output code page is UTF-8. Linux:
// nothing to do.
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
