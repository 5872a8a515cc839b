// SPDX-License-Identifier: MIT
// The plain screen, and the choice between the screens. The terminal's is StationTerminal.cpp.
#include "cli/station/StationScreen.h"

#include "cli/output/Display.h"
#include "cli/station/StationTerminal.h"
#include "cli/station/StationText.h"

namespace cli {

namespace {

class PlainScreen : public StationScreen {
public:
    PlainScreen(FILE* out, bool quiet) : out_(out), quiet_(quiet) {}

    TimePoint NextDraw() const override { return TimePoint::max(); }
    void Draw(const StationView&, TimePoint) override {}

    void Board(const BoardRecord& record, const StationRow& row) override {
        if (quiet_ && !IsProblem(*row.last))
            return;
        PrintMessage(out_, record.port + ": " + BoardLine(record, row));
    }

    void Message(const std::string& text, bool problem) override {
        if (problem || !quiet_)
            PrintMessage(out_, text);
    }

    void Finish(const StationView&) override {}

private:
    FILE* out_;
    bool quiet_;
};

}  // namespace

std::unique_ptr<StationScreen> MakeStationScreen(ScreenKind kind, FILE* out, bool colour) {
    if (kind == ScreenKind::kTerminal)
        return MakeTerminalScreen(out, colour);
    return std::make_unique<PlainScreen>(out, kind == ScreenKind::kQuiet);
}

}  // namespace cli
