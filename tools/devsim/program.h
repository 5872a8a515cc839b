// SPDX-License-Identifier: MIT
#ifndef KORVANE_TOOLS_DEVSIM_PROGRAM_H
#define KORVANE_TOOLS_DEVSIM_PROGRAM_H

// korvane-devsim after its command line has been read: serve, report, and say how it went.

#include "tools/devsim/cli.h"

namespace devsim {

// Returns the exit status (exit_codes.h).
int RunProgram(ProgramOptions options);

}  // namespace devsim

#endif  // KORVANE_TOOLS_DEVSIM_PROGRAM_H
