// SPDX-License-Identifier: MIT
#include "cli/station/StationTerminal.h"

#include <algorithm>
#include <cstdio>

#include "cli/output/Display.h"
#include "cli/output/Terminal.h"
#include "cli/station/StationText.h"

namespace cli {
namespace {

// Draws the station as a block of lines and redraws it in place. Draw gets the lines from
// PictureLines, a full row per port or a grid of short cells when the rows do not fit, and Paint
// writes what differs from drawn_, the last picture. Every move up counts on drawn_ being what the
// terminal shows, with the cursor on the line just below it, so other output to the same terminal
// would put the next picture in the wrong place. After Finish the picture stays put and messages
// are simply printed.
constexpr auto kDrawPeriod = std::chrono::milliseconds(100);
constexpr size_t kWordWidth = 11;  // " CONFIRMED " and " UNPLUGGED " fill it
constexpr size_t kCellNameWidth = 12;

// The looks of a word: black on green, bold white on red, black on yellow, bold white on
// magenta (bold black turns grey on many terminals); without colour the outcomes in reverse
// video, so they still stand out.
const char* ToneCode(Tone tone, bool colour) {
    switch (tone) {
        case Tone::kGood:
            return colour ? "\033[30;42m" : "\033[1;7m";
        case Tone::kBad:
            return colour ? "\033[1;37;41m" : "\033[1;7m";
        case Tone::kBusy:
            return colour ? "\033[30;43m" : "\033[1m";
        case Tone::kAway:
            return colour ? "\033[1;37;45m" : "\033[7m";
        case Tone::kPlain:
            break;
    }
    // Painted takes the empty code as "no look" and then writes no reset either.
    return "";
}

// The result is exactly `width` long, which keeps the columns in line. An odd space goes to the
// right: "FAILED" in 11 gets two before and three after.
std::string Centred(const std::string& word, size_t width) {
    if (word.size() >= width)
        return word.substr(0, width);
    const size_t left = (width - word.size()) / 2;
    return std::string(left, ' ') + word + std::string(width - word.size() - left, ' ');
}

std::string Painted(const std::string& cell, Tone tone, bool colour) {
    const char* code = ToneCode(tone, colour);
    return *code ? code + cell + "\033[0m" : cell;
}

// A line of plain text around one painted cell, cut to `width` visible characters.
std::string Line(const std::string& before, const std::string& cell, Tone tone,
                 const std::string& after, size_t width, bool colour) {
    if (before.size() >= width)
        return before.substr(0, width);
    // Widths are counted and cut before the escape codes go in; cutting a painted cell could split
    // a code or lose the reset, and the colour would run on.
    const size_t room = width - before.size();
    if (cell.size() >= room)
        return before + Painted(cell.substr(0, room), tone, colour);
    return before + Painted(cell, tone, colour) + after.substr(0, room - cell.size());
}

std::string Counts(const StationRow& row) {
    char text[64];
    std::snprintf(text, sizeof text, "%5d ok %4d failed", row.confirmed, row.failed);
    if (row.notLogged > 0)
        return text + (" " + std::to_string(row.notLogged) + " not logged");
    return text;
}

std::string RowLine(const StationRow& row, size_t portWidth, size_t width, bool colour) {
    const RowLook look = LookOf(row);
    // `portWidth` must be at least the length of the port's name, or the unsigned subtraction
    // wraps round to a huge count. PictureLines passes the longest name's length.
    const std::string port = row.port + std::string(portWidth - row.port.size(), ' ');
    return Line(port + "  ", Centred(look.word, kWordWidth), look.tone,
                "  " + Counts(row) + "   " + look.detail, width, colour);
}

// Many ports: a short cell each, "ttyUSB3  23/40  12/1", several to a line.
std::string ShortWord(const StationRow& row, const RowLook& look) {
    if (row.state == PortState::kFlashing)
        return std::to_string(row.blocksConfirmed) + "/" + std::to_string(BLOCK_COUNT);
    // These words are the ones LookOf returns, compared letter for letter: a word changed there
    // must change here too, or it falls through to its first four letters.
    if (look.word == "CONFIRMED")
        return "OK";
    if (look.word == "FAILED")
        return "FAIL";
    if (look.word == "UNPLUGGED")
        return "GONE";
    if (look.word == "NOT LOGGED")
        return "NO LOG";
    // "WAITING" becomes "WAIT"; "DONE" stays whole.
    return look.word.substr(0, 4);
}

std::string CellName(const std::string& port) {
    // Without a slash rfind gives npos, and npos + 1 is 0, so the whole name is kept. A long name
    // loses its front, as the number that tells ports apart is usually at the end.
    const std::string name = port.substr(port.rfind('/') + 1);
    const std::string shown =
        name.size() > kCellNameWidth ? name.substr(name.size() - kCellNameWidth) : name;
    return std::string(kCellNameWidth - shown.size(), ' ') + shown;
}

std::vector<std::string> CellLines(const StationView& view, size_t width, bool colour) {
    constexpr size_t kCellWidth = kCellNameWidth + 1 + 7 + 1 + 11;
    // A cell is reckoned at 32 characters, so a width of 79 takes two to a line. At least one,
    // since the loop divides by it.
    const size_t perLine = std::max<size_t>(1, width / kCellWidth);
    std::vector<std::string> lines;
    for (size_t i = 0; i < view.rows.size(); ++i) {
        const StationRow& row = view.rows[i];
        const RowLook look = LookOf(row);
        char counts[32];
        std::snprintf(counts, sizeof counts, " %4d/%-5d", row.confirmed, row.failed);
        // True for the first row as well, so there is a line before back() is used.
        if (i % perLine == 0)
            lines.emplace_back();
        lines.back() += CellName(row.port) + " " +
                        Painted(Centred(ShortWord(row, look), 7), look.tone, colour) + counts;
    }
    return lines;
}

std::string Header(const StationView& view) {
    const std::string image = view.image.substr(view.image.rfind('/') + 1);
    return "station  " + image + " (sha256 " + view.digest.substr(0, 12) + ")  " + TotalsText(view);
}

class TerminalScreen : public StationScreen {
public:
    TerminalScreen(FILE* out, bool colour) : out_(out), colour_(colour) {}

    TimePoint NextDraw() const override { return nextDraw_; }

    void Draw(const StationView& view, TimePoint now) override {
        // Asked anew at each draw, so Paint notices a resized window.
        const TerminalSize size = SizeOf(out_);
        Paint(PictureLines(view, size, colour_), size.columns);
        nextDraw_ = now + kDrawPeriod;
    }

    void Board(const BoardRecord& record, const StationRow& row) override {
        // `row.last` must be set here: it is read without a test. A board that was confirmed and
        // logged gets no message, as the picture shows it.
        if (IsProblem(*row.last))
            Message(record.port + ": " + BoardLine(record, row), true);
        // Makes the next draw due at once, so an outcome does not wait out the draw period.
        nextDraw_ = TimePoint::min();
    }

    // Up over the picture, all of it cleared, the message in its place (it may take more than
    // one line), then the picture again below it.
    void Message(const std::string& text, bool) override {
        if (finished_) {
            PrintMessage(out_, text);
            return;
        }
        std::string out = Up() + "\033[J";
        out += "korvane-cli: " + text + "\n";
        // The stored lines are written again as they were, so drawn_ still matches the terminal
        // and the next Paint can compare against it.
        for (const std::string& line : drawn_)
            out += "\033[2K" + line + "\n";
        Write(out);
    }

    void Finish(const StationView& view) override {
        // Drawn whatever NextDraw says, so the picture left behind is the last state.
        Draw(view, Clock::now());
        finished_ = true;
    }

private:
    std::string Up() const {
        // Moving up by 0 is taken by terminals as moving up by 1, so an empty picture needs its
        // own case.
        if (drawn_.empty())
            return "\r";
        return "\r\033[" + std::to_string(drawn_.size()) + "A";
    }

    // Only the lines that changed are written; a new width (the lines before may have wrapped)
    // or a new number of lines clears the screen first.
    void Paint(const std::vector<std::string>& lines, int columns) {
        std::string out;
        if (columns != columns_ || lines.size() != drawn_.size()) {
            // The first paint has no lines before it and clears only from the cursor down, leaving
            // earlier output alone. After a change of width wrapped lines make the count in Up
            // wrong, so the whole screen is cleared.
            out = columns != columns_ && !drawn_.empty() ? "\033[H\033[2J" : Up() + "\033[J";
            for (const std::string& line : lines)
                out += "\033[2K" + line + "\n";
        } else {
            out = Up();
            for (size_t i = 0; i < lines.size(); ++i)
                out += (lines[i] == drawn_[i] ? "" : "\033[2K" + lines[i]) + "\n";
        }
        columns_ = columns;
        drawn_ = lines;
        Write(out);
    }

    void Write(const std::string& text) { WriteToTerminal(out_, text); }

    FILE* out_;
    bool colour_;
    std::vector<std::string> drawn_;
    int columns_ = 0;
    TimePoint nextDraw_ = TimePoint::min();
    bool finished_ = false;
};

}  // namespace

std::vector<std::string> PictureLines(const StationView& view, TerminalSize size, bool colour) {
    // One column is left free so that a full line does not wrap, which would upset the count of
    // lines to move up.
    const size_t width = static_cast<size_t>(std::max(size.columns - 1, 20));
    std::vector<std::string> lines = {Header(view).substr(0, width)};
    // Two rows are kept back, for the header and for the cursor below the picture: 24 rows show 22
    // ports in full, and a 23rd brings the short cells. The floor of 1 is applied before the cast,
    // where a negative number would turn huge.
    const size_t room = static_cast<size_t>(std::max(size.rows - 2, 1));
    if (view.rows.size() > room) {
        std::vector<std::string> cells = CellLines(view, width, colour);
        if (cells.size() > room) {
            // The last line that fits gives way to the note; `room` is at least 1, so there is
            // one.
            cells.resize(room);
            cells.back() =
                "... the terminal is too small for " + std::to_string(view.rows.size()) + " ports";
        }
        lines.insert(lines.end(), cells.begin(), cells.end());
        return lines;
    }
    size_t portWidth = 4;
    for (const StationRow& row : view.rows)
        portWidth = std::max(portWidth, row.port.size());
    for (const StationRow& row : view.rows)
        lines.push_back(RowLine(row, portWidth, width, colour));
    return lines;
}

// The screen keeps `out` but does not close it; it must stay open as long as the screen is used.
std::unique_ptr<StationScreen> MakeTerminalScreen(FILE* out, bool colour) {
    return std::make_unique<TerminalScreen>(out, colour);
}

}  // namespace cli
