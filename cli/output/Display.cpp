// SPDX-License-Identifier: MIT
#include "cli/output/Display.h"

#include <algorithm>

#include "cli/output/Terminal.h"
#include "cli/output/TerminalStyle.h"

namespace cli {
namespace {

constexpr char kProgram[] = "korvane-cli";
constexpr int kBarWidth = 20;

std::string PortLine(const PortReport& report) {
    return report.port + ": " + DescribeState(report);
}

// Lines whenever a port reaches a new state; nothing is ever redrawn.
class PlainDisplay : public Display {
public:
    PlainDisplay(FILE* out, bool quiet) : out_(out), quiet_(quiet) {}

    void Update(const std::vector<PortReport>& ports) override {
        if (shown_.size() != ports.size())
            shown_.assign(ports.size(), PortReport{});
        for (size_t i = 0; i < ports.size(); ++i) {
            if (shown_[i].port.empty() || !SameStage(shown_[i], ports[i]))
                Show(ports[i]);
            shown_[i] = ports[i];
        }
    }

    void Finish(const std::vector<PortReport>& ports) override { Update(ports); }

    void Message(const std::string& text, bool problem) override {
        if (problem || !quiet_)
            PrintMessage(out_, text);
    }

private:
    void Show(const PortReport& report) {
        const Outcome outcome = OutcomeOf(report);
        if (quiet_ && (outcome == Outcome::kRunning || outcome == Outcome::kConfirmed))
            return;
        std::string text = PortLine(report);
        if (report.status.phase == Phase::kTransfer)
            text = report.port + ": sending the " + std::to_string(BLOCK_COUNT) + " blocks";
        PrintMessage(out_, text);
    }

    FILE* out_;
    bool quiet_;
    std::vector<PortReport> shown_;
};

// One line per port, redrawn in place below whatever was printed before.
class TerminalDisplay : public Display {
public:
    explicit TerminalDisplay(FILE* out) : out_(out) {}

    // Each line cut to the terminal's width, so that it takes one row and can be redrawn.
    void Update(const std::vector<PortReport>& ports) override {
        const size_t columns = static_cast<size_t>(SizeOf(out_).columns) - 1;
        std::vector<std::string> lines;
        for (const PortReport& report : ports)
            lines.push_back(Line(report, ports).substr(0, columns));
        if (lines != drawn_)
            Redraw(lines, "");
    }

    // The final lines whole, since a reason may be wider than the terminal: nothing is redrawn
    // after them, so they may wrap. A later message goes below them.
    void Finish(const std::vector<PortReport>& ports) override {
        std::vector<std::string> lines;
        for (const PortReport& report : ports)
            lines.push_back(Line(report, ports));
        Redraw(lines, "");
        drawn_.clear();
    }

    void Message(const std::string& text, bool) override { Redraw(drawn_, text); }

private:
    static std::string Line(const PortReport& report, const std::vector<PortReport>& ports) {
        size_t width = 0;
        for (const PortReport& other : ports)
            width = std::max(width, other.port.size());
        std::string line = report.port + std::string(width - report.port.size(), ' ') + "  ";
        const Phase phase = report.status.phase;
        line += DescribeState(report);
        if (phase == Phase::kTransfer || phase == Phase::kClosing)
            line += " " + ProgressBar(report.status.blocksConfirmed, BLOCK_COUNT, kBarWidth);
        return line;
    }

    // Up over the old picture, the message (if any) in its place, then every port line anew.
    void Redraw(const std::vector<std::string>& lines, const std::string& message) {
        std::string picture;
        if (!drawn_.empty())
            picture += "\r\033[" + std::to_string(drawn_.size()) + "A";
        if (!message.empty())
            picture += std::string("\033[2K") + kProgram + ": " + message + "\n";
        for (const std::string& line : lines)
            picture += "\033[2K" + line + "\n";
        WriteToTerminal(out_, picture);
        drawn_ = lines;
    }

    FILE* out_;
    std::vector<std::string> drawn_;
};

}  // namespace

std::unique_ptr<Display> MakeDisplay(DisplayKind kind, FILE* out) {
    if (kind == DisplayKind::kTerminal)
        return std::make_unique<TerminalDisplay>(out);
    return std::make_unique<PlainDisplay>(out, kind == DisplayKind::kQuiet);
}

void PrintMessage(FILE* out, const std::string& text) {
    std::fprintf(out, "%s: %s\n", kProgram, text.c_str());
    std::fflush(out);
}

std::string ProgressBar(int done, int total, int width) {
    const int marks = total > 0 ? std::clamp(done * width / total, 0, width) : 0;
    return "[" + std::string(static_cast<size_t>(marks), '#') +
           std::string(static_cast<size_t>(width - marks), '.') + "]";
}

}  // namespace cli
