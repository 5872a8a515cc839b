// SPDX-License-Identifier: MIT
#ifndef KORVANE_TOOLS_DEVSIM_CLI_H
#define KORVANE_TOOLS_DEVSIM_CLI_H

// The command line of korvane-devsim: one table of flags gives both the parser and --help, on
// CLI11 as korvane-cli's, so that the two read and answer alike.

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

enum class CliOutcome { kRun, kHelp, kVersion, kError };

struct CliResult {
    CliOutcome outcome = CliOutcome::kRun;
    ProgramOptions options;
    std::string error;
};

// `args` without the program name.
CliResult ParseCommandLine(const std::vector<std::string>& args);

std::string HelpText();
// "korvane-devsim 1.0.0.1"
std::string VersionText();

// Every flag's long name ("--link", "--help"), for checks that the help covers them.
std::vector<std::string> FlagNames();

}  // namespace devsim

#endif  // KORVANE_TOOLS_DEVSIM_CLI_H
