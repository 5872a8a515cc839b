// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <initializer_list>

#include "cli/Terminal.h"

namespace cli {
namespace {

// Prepares a Windows console for UTF-8 text and escape sequences, and answers what the output can
// show. ConsoleSetup changes the code page and console modes on construction and puts back in its
// destructor what it saved. IsTerminal reads the mode that setup may have changed, so its answer
// can differ before and after one is made.
HANDLE HandleOf(FILE* out) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out)));
}

// ENABLE_VIRTUAL_TERMINAL_PROCESSING, in case the headers predate it.
constexpr DWORD kVirtualTerminal = 0x0004;

}  // namespace

bool IsTerminal(FILE* out) {
    DWORD mode = 0;
    // GetConsoleMode fails for a file or pipe, so redirected output gives false, as does a console
    // without escape processing.
    return GetConsoleMode(HandleOf(out), &mode) && (mode & kVirtualTerminal);
}

int TerminalColumns(FILE* out) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(HandleOf(out), &info)) {
        // Both edges are inclusive, hence the + 1: Left 0 and Right 119 give 120 columns.
        const int columns = info.srWindow.Right - info.srWindow.Left + 1;
        if (columns > 0)
            return columns;
    }
    return 80;
}

struct ConsoleSetup::Saved {
    UINT outputCodePage = 0;
    struct Mode {
        HANDLE handle;
        DWORD mode;
    };
    Mode modes[2] = {};
    int count = 0;
};

// A console that refuses virtual-terminal processing (before Windows 10) keeps its mode, and
// the tool writes plain lines to it.
ConsoleSetup::ConsoleSetup() : saved_(std::make_unique<Saved>()) {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // Zero means no code page could be read, and the destructor then leaves it alone.
    saved_->outputCodePage = GetConsoleOutputCP();
    if (saved_->outputCodePage != 0)
        SetConsoleOutputCP(CP_UTF8);
    for (FILE* out : {stdout, stderr}) {
        const HANDLE handle = HandleOf(out);
        DWORD mode = 0;
        // When both streams share one console, the second finds the bit already set and is
        // skipped, so the saved mode is the original one.
        if (!GetConsoleMode(handle, &mode) || (mode & kVirtualTerminal))
            continue;
        if (SetConsoleMode(handle, mode | kVirtualTerminal))
            saved_->modes[saved_->count++] = {handle, mode};
    }
}

ConsoleSetup::~ConsoleSetup() {
    // Buffered text has to go out while the code page and mode it was written for still hold.
    std::fflush(stdout);
    std::fflush(stderr);
    for (int i = 0; i < saved_->count; ++i)
        SetConsoleMode(saved_->modes[i].handle, saved_->modes[i].mode);
    if (saved_->outputCodePage != 0)
        SetConsoleOutputCP(saved_->outputCodePage);
}

}  // namespace cli
