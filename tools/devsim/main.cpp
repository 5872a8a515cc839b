// SPDX-License-Identifier: MIT
// korvane-devsim: the other end of the serial line, for trying Korvane without a board.

#include <iostream>
#include <string>
#include <vector>

#include "tools/devsim/cli.h"
#include "tools/devsim/exit_codes.h"
#include "tools/devsim/program.h"

// Turns the command line into one of two courses. Help, version and parse errors are answered
// here, and a parse error goes to stderr so that stdout carries only requested text. Only kRun
// leaves the switch, handing the parsed options to RunProgram, whose result becomes the exit
// status.
int main(int argc, char** argv) {
    const devsim::CliResult cli = devsim::ParseCommandLine({argv + 1, argv + argc});
    switch (cli.outcome) {
        case devsim::CliOutcome::kHelp:
            std::cout << devsim::HelpText();
            return devsim::kExitComplete;
        case devsim::CliOutcome::kVersion:
            std::cout << devsim::VersionText() << "\n";
            return devsim::kExitComplete;
        case devsim::CliOutcome::kError:
            std::cerr << "korvane-devsim: " << cli.error
                      << "\nkorvane-devsim: try 'korvane-devsim --help'\n";
            return devsim::kExitUsage;
        case devsim::CliOutcome::kRun:
            break;
    }
    return devsim::RunProgram(cli.options);
}
