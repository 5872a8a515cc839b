// SPDX-License-Identifier: MIT
#ifndef KORVANE_TOOLS_DEVSIM_CLI_H
#define KORVANE_TOOLS_DEVSIM_CLI_H

// The command line of korvane-devsim: one table of flags gives both the parser and --help.

#include <string>
#include <vector>

#include "tools/devsim/options.h"

namespace devsim {

struct ProgramOptions {
    Options simulator;
    std::string report_path;
    std::string expect_image_path;
    bool print_report = false;
    bool serve = false;
    bool verbose = false;
    bool quiet = false;
    int timeout_s = 0;  // 0: no limit
};

enum class CliOutcome { kRun, kHelp, kError };

struct CliResult {
    CliOutcome outcome = CliOutcome::kRun;
    ProgramOptions options;
    std::string error;
};

// `args` without the program name.
CliResult ParseCommandLine(const std::vector<std::string>& args);

std::string HelpText();

// Every flag's name ("--link"), for checks that the help covers them.
std::vector<std::string> FlagNames();

}  // namespace devsim

#endif  // KORVANE_TOOLS_DEVSIM_CLI_H
