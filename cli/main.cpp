// SPDX-License-Identifier: MIT
// korvane-cli: flash from a terminal, a script or a production line; see --help.
#include "cli/CommandLine.h"
#include "cli/Display.h"
#include "cli/ExitCodes.h"
#include "cli/FlashCommand.h"

int main(int argc, char** argv) {
    cli::Command command;
    const int status = cli::ParseCommandLine(argc, argv, &command);
    if (status >= 0)
        return status;
    if (command.kind == cli::CommandKind::kFlash)
        return cli::RunFlashCommand(command.flash);
    cli::PrintMessage(stderr, "ports: the port listing is not part of this build yet");
    return cli::kExitInternal;
}
