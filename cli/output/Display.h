// SPDX-License-Identifier: MIT
// What the user sees on standard error while the boards are flashed.
//
// On a terminal: one line per port, redrawn in place (state, block n/40 with a bar). Anywhere
// else: one plain line whenever a port reaches a new state, nothing redrawn, so logs stay
// readable. Quiet: only what went wrong. Every line starts with the program's name, except the
// redrawn port lines, which are a picture rather than messages.
#ifndef KORVANE_CLI_OUTPUT_DISPLAY_H
#define KORVANE_CLI_OUTPUT_DISPLAY_H

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/run/PortReport.h"

namespace cli {

enum class DisplayKind { kTerminal, kPlain, kQuiet };

class Display {
public:
    virtual ~Display() = default;
    // The ports as they stand now; called often, draws only what changed.
    virtual void Update(const std::vector<PortReport>& ports) = 0;
    // The final states, once every run has ended.
    virtual void Finish(const std::vector<PortReport>& ports) = 0;
    // A message of its own line; `problem` ones are shown even when quiet.
    virtual void Message(const std::string& text, bool problem) = 0;
};

// `out` is standard error in the program, a file or pipe in tests.
std::unique_ptr<Display> MakeDisplay(DisplayKind kind, FILE* out);

// A message line as every part of the tool writes it: "korvane-cli: <text>".
void PrintMessage(FILE* out, const std::string& text);

// "[##########..........]" for `done` of `total`, `width` marks wide.
std::string ProgressBar(int done, int total, int width);

}  // namespace cli

#endif
