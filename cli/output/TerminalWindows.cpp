// SPDX-License-Identifier: MIT
// On the Windows console: its mode, its window and its API (see Terminal.h).
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "cli/output/Terminal.h"
#include "cli/output/TerminalStyle.h"

namespace cli {
namespace {

// Draws on the Windows console by splitting the text at each ESC[ sequence: WriteToTerminal hands
// the plain pieces to ConsolePainter::Text and the sequences to ConsolePainter::Sequence, which
// turns them into console API calls. The C library buffers text while API calls act at once, so
// text is flushed before them to keep the order. A painter lives for one write and starts from the
// attributes it finds then. Output that is not a console gets the text unchanged. ConsoleSetup
// prepares the streams around all this and puts the code page back when it ends.
HANDLE HandleOf(FILE* out) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out)));
}

// The eight colours in their terminal order (black, red, green, yellow, blue, magenta, cyan,
// white) as the console's red, green and blue bits.
WORD ConsoleColour(int colour) {
    // The terminal has red as its lowest bit and the console has blue there, so each bit is mapped
    // by itself: colour 3 (yellow) gives red and green.
    return static_cast<WORD>(((colour & 1) ? FOREGROUND_RED : 0) |
                             ((colour & 2) ? FOREGROUND_GREEN : 0) |
                             ((colour & 4) ? FOREGROUND_BLUE : 0));
}

// Carries the displays' sequences out on one console through its API; the text between them
// goes out through the C library, flushed before every call.
class ConsolePainter {
public:
    ConsolePainter(FILE* out, HANDLE console, WORD plain)
        : out_(out), console_(console), plain_(plain), colours_(plain) {}

    // Puts the colours back at the end of each write, so a colour left on in one text does not run
    // into the next.
    ~ConsolePainter() { SetConsoleTextAttribute(console_, plain_); }

    void Text(const char* text, std::size_t length) {
        std::fwrite(text, 1, length, out_);
        std::fflush(out_);
    }

    void Sequence(const std::string& parameters, char command) {
        // A missing or zero count for 'A' moves up one line, as on a terminal. A command not named
        // here is dropped without output.
        if (command == 'A')
            MoveUp(std::max(1, std::atoi(parameters.c_str())));
        else if (command == 'H')
            MoveHome();
        else if (command == 'K')
            ClearLine(parameters == "2");
        else if (command == 'J')
            ClearScreen(parameters == "2");
        else if (command == 'm')
            Paint(parameters);
    }

private:
    // Home is the top of the visible window, not row 0 of the buffer, which may lie far above it.
    void MoveHome() {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (GetConsoleScreenBufferInfo(console_, &info))
            SetConsoleCursorPosition(console_, COORD{0, info.srWindow.Top});
    }

    // Runs on over line ends in reading order and leaves the cursor where it is. Cleared cells
    // take the plain colours, not the ones being drawn with.
    void Fill(COORD from, DWORD length) {
        DWORD done = 0;
        FillConsoleOutputCharacterW(console_, L' ', length, from, &done);
        FillConsoleOutputAttribute(console_, plain_, length, from, &done);
    }

    // The screen is the window on the console's buffer.
    void ClearScreen(bool whole) {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (!GetConsoleScreenBufferInfo(console_, &info))
            return;
        const COORD from = whole ? COORD{0, info.srWindow.Top} : info.dwCursorPosition;
        // Both end rows count. From column 10 of row 5, with the window's bottom at row 24 and a
        // buffer 80 wide, that is 20 rows and 20 * 80 - 10 = 1590 cells.
        const DWORD rows = static_cast<DWORD>(info.srWindow.Bottom - from.Y + 1);
        Fill(from, rows * static_cast<DWORD>(info.dwSize.X) - static_cast<DWORD>(from.X));
    }

    void MoveUp(int lines) {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (!GetConsoleScreenBufferInfo(console_, &info))
            return;
        COORD place = info.dwCursorPosition;
        // Stops at the buffer's first row, since a position outside the buffer would be refused
        // and the cursor would not move at all. The column is kept.
        place.Y = static_cast<SHORT>(std::max(0, place.Y - lines));
        SetConsoleCursorPosition(console_, place);
    }

    // Clears to the end of the buffer's row, which can be wider than the window. The cursor stays
    // put even when the whole line goes.
    void ClearLine(bool whole) {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (!GetConsoleScreenBufferInfo(console_, &info))
            return;
        COORD from = info.dwCursorPosition;
        if (whole)
            from.X = 0;
        Fill(from, static_cast<DWORD>(info.dwSize.X - from.X));
    }

    void Paint(const std::string& parameters) {
        std::size_t at = 0;
        // Takes the codes from left to right, atoi stopping at each ';', so "7;32" applies 7 and
        // then 32. The body runs at least once, so empty parameters (ESC[m) read as 0 and reset.
        do {
            const int code = std::atoi(parameters.c_str() + at);
            Apply(code);
            at = parameters.find(';', at);
        } while (at != std::string::npos && ++at <= parameters.size());
        // Reverse swaps the two colour nibbles (0x07 becomes 0x70) only in the value shown.
        // colours_ stays unswapped, so a foreground set while reverse is on still lands in the
        // foreground half.
        WORD shown = colours_;
        if (reverse_)
            shown =
                static_cast<WORD>((shown & ~0xFF) | ((shown & 0x0F) << 4) | ((shown & 0xF0) >> 4));
        SetConsoleTextAttribute(console_, shown);
    }

    void Apply(int code) {
        constexpr WORD kForeground = 0x0F, kBackground = 0xF0;
        if (code == 0) {
            colours_ = plain_;
            reverse_ = false;
        } else if (code == 1) {
            colours_ |= FOREGROUND_INTENSITY;
        } else if (code == 7) {
            reverse_ = true;
        } else if (code >= 30 && code <= 37) {
            colours_ = static_cast<WORD>((colours_ & ~kForeground) | ConsoleColour(code - 30));
        } else if (code == 39) {
            colours_ = static_cast<WORD>((colours_ & ~kForeground) | (plain_ & kForeground));
        } else if (code >= 40 && code <= 47) {
            // The background bits are the foreground bits four places up: red moves from 0x04 to
            // 0x40.
            colours_ = static_cast<WORD>((colours_ & ~kBackground) | ConsoleColour(code - 40) << 4);
        } else if (code == 49) {
            colours_ = static_cast<WORD>((colours_ & ~kBackground) | (plain_ & kBackground));
        }
    }

    FILE* out_;
    HANDLE console_;
    WORD plain_;  // the console's colours as the write began
    WORD colours_;
    bool reverse_ = false;
};

}  // namespace

// Every console moves its cursor: the console API does it (see Terminal.h).
TerminalTraits InspectTerminal(FILE* out) {
    TerminalTraits traits;
    DWORD mode = 0;
    // GetConsoleMode fails for a file or a pipe, which is how those are told from a console.
    traits.terminal = GetConsoleMode(HandleOf(out), &mode) != FALSE;
    traits.cursorMoves = traits.terminal;
    const char* noColour = std::getenv("NO_COLOR");
    traits.colour = traits.cursorMoves && !(noColour && *noColour);
    return traits;
}

TerminalSize SizeOf(FILE* out) {
    TerminalSize size;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(HandleOf(out), &info)) {
        // The window's edges are inclusive, so Left 0 and Right 79 make 80 columns. When the query
        // fails the default size stands.
        size.columns = info.srWindow.Right - info.srWindow.Left + 1;
        size.rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    }
    return size;
}

void WriteToTerminal(FILE* out, const std::string& text) {
    const HANDLE console = HandleOf(out);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    // Text buffered earlier must be out before the cursor and the colours are read or moved.
    std::fflush(out);
    if (!GetConsoleScreenBufferInfo(console, &info)) {
        std::fputs(text.c_str(), out);
        std::fflush(out);
        return;
    }
    ConsolePainter painter(out, console, info.wAttributes);
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t escape = text.find("\033[", at);
        painter.Text(text.data() + at, (escape == std::string::npos ? text.size() : escape) - at);
        if (escape == std::string::npos)
            break;
        // The first byte that is neither a digit nor ';' is the command: ESC[2K gives "2" and 'K'.
        // A sequence that ends before its command is not written.
        const std::size_t command = text.find_first_not_of("0123456789;", escape + 2);
        if (command == std::string::npos)
            break;
        painter.Sequence(text.substr(escape + 2, command - escape - 2), text[command]);
        at = command + 1;
    }
}

struct ConsoleSetup::Saved {
    UINT outputCodePage = 0;
};

ConsoleSetup::ConsoleSetup() : saved_(std::make_unique<Saved>()) {
    _setmode(_fileno(stdin), _O_BINARY);  // an image piped in arrives byte for byte
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    saved_->outputCodePage = GetConsoleOutputCP();
    // A code page of 0 means the query failed, so nothing is set here and nothing is put back at
    // the end.
    if (saved_->outputCodePage != 0)
        SetConsoleOutputCP(CP_UTF8);
}

ConsoleSetup::~ConsoleSetup() {
    // Buffered UTF-8 has to leave before the old code page returns, or the console would show it
    // in the wrong characters.
    std::fflush(stdout);
    std::fflush(stderr);
    if (saved_->outputCodePage != 0)
        SetConsoleOutputCP(saved_->outputCodePage);
}

}  // namespace cli
