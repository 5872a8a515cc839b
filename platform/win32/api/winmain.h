// SPDX-License-Identifier: MIT
// How a program starts on this platform. Windows starts the user-interface thread and then the
// program; here main() hands its thread to the window layer, which brings the user interface up
// on it (the toolkit's application, the message routing, the UI's language), calls programMain
// with the command line and takes the user interface down when it returns.
#ifndef KORVANE_PLATFORM_WIN32_API_WINMAIN_H
#define KORVANE_PLATFORM_WIN32_API_WINMAIN_H

using PROGRAMMAIN = int (*)(int argc, char** argv);

// Returns what programMain returns.
int RunWin32Program(int argc, char** argv, PROGRAMMAIN programMain);

#endif
