// SPDX-License-Identifier: MIT
// Drawing on the terminal (TerminalStyle.h tells what it can do), on a tty on Linux
// (TerminalPosix.cpp) and on the console on Windows (TerminalWindows.cpp).
//
// The displays draw with a few virtual-terminal sequences: CR, LF, ESC[nA (n lines up), ESC[H
// (to the top), ESC[2K and ESC[K (clear the line, or to its end), ESC[J and ESC[2J (clear to
// the end of the screen, or all of it), ESC[...m (bold, reverse, the eight colours, back to
// plain). A tty takes them as they stand. On Windows the console API carries them out, since
// every console follows that API (Windows before 10, and Wine's console in a Linux terminal,
// among them) where not all follow the sequences.
#ifndef KORVANE_CLI_OUTPUT_TERMINAL_H
#define KORVANE_CLI_OUTPUT_TERMINAL_H

#include <cstdio>
#include <memory>
#include <string>

namespace cli {

// Writes `text`, sequences and all, to the terminal `out` and flushes it.
void WriteToTerminal(FILE* out, const std::string& text);

// Readies the standard streams for the tool for as long as it lives, and puts back what it
// changed at the end. Windows: the bytes go out unchanged (no CR added before LF, so that the
// output is the same on both systems), an image piped in comes in unchanged (no CR LF taken for
// LF, no Ctrl+Z for its end), and the console's output code page is UTF-8. Linux: nothing to
// do.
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
