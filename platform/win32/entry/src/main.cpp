// SPDX-License-Identifier: MIT
#include <string>

#include <windows.h>

#include "platform/win32/resources/resources.h"
#include "platform/win32/user/user_interface.h"

namespace {

// The command line as WinMain sees it: the arguments after the program's name.
std::string ArgumentsLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return line;
}

int RunWinMain(int argc, char** argv) {
    std::string line = ArgumentsLine(argc, argv);
    return WinMain(GetModuleHandleA(nullptr), nullptr, line.data(), SW_SHOWDEFAULT);
}

}  // namespace

int main(int argc, char** argv) {
    win32::SetResourceModule(win32::ProgramResources());
    return win32::RunWin32Program(argc, argv, &RunWinMain);
}
