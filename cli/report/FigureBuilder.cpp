// SPDX-License-Identifier: MIT
#include "cli/report/FigureBuilder.h"

#include <algorithm>
#include <cmath>

namespace cli {

// This sentence restates kStandOutLeast, kStandOutFactor and the test in FinishFixtures in words,
// and Finish copies it into the figures. Change them together, or the report explains a rule it
// does not apply.
const char kStandOutRule[] =
    "A fixture stands out when at least 3 of its boards did not confirm and its share of boards "
    "that did not confirm is at least twice that of all other fixtures together";

namespace {

constexpr long kStandOutLeast = 3;
constexpr double kStandOutFactor = 2.0;
constexpr long long kMostHoursFilled = 24 * 400;  // beyond, only the hours that had boards
constexpr int kTimeBins = 20;

// floor rounds towards the earlier hour even before the epoch: half an hour before it is hour -1,
// where a plain duration_cast would give 0 and merge two hours.
long long HourOf(WallTime time) {
    using namespace std::chrono;
    return floor<hours>(time.time_since_epoch()).count();
}

// The list must not be empty. It is taken by value because nth_element reorders it. For {4, 1, 3,
// 2} the middle index is 2 and holds 3 afterwards; nothing before it is larger, so the greatest of
// those, 2, is the lower middle value and the median is 2.5.
double Median(std::vector<double> values) {
    const size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + middle, values.end());
    const double upper = values[middle];
    if (values.size() % 2 == 1)
        return upper;
    return (*std::max_element(values.begin(), values.begin() + middle) + upper) / 2;
}

// Larger counts come first. The name settles ties, since std::sort does not keep the order of
// equal elements.
template <typename Count>
bool ByBoardsThenName(const Count& a, const Count& b, const std::string& nameA,
                      const std::string& nameB) {
    return a.boards != b.boards ? a.boards > b.boards : nameA < nameB;
}

}  // namespace

// Gives the smallest of 1, 2, 5 or 10 times a power of ten that is not below `rough`: 37 has the
// power 10, 10 and 20 are too small, so it gives 50; 7.3 passes all three steps and gives 10.
double RoundStep(double rough) {
    // Written as a negation so that NaN is caught along with zero and negative values, none of
    // which has a usable logarithm.
    if (!(rough > 0))
        return 1;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double step : {1.0, 2.0, 5.0}) {
        if (step * power >= rough)
            return step * power;
    }
    return 10 * power;
}

// No boards means no yield, rather than a division of zero by zero or a misleading 0 %.
std::optional<double> OutcomeCounts::Yield() const {
    if (Boards() == 0)
        return std::nullopt;
    return static_cast<double>(confirmed) / static_cast<double>(Boards());
}

void OutcomeCounts::Add(BoardOutcome outcome) {
    if (outcome == BoardOutcome::kConfirmed)
        ++confirmed;
    else if (outcome == BoardOutcome::kFailed)
        ++failed;
    else
        ++unknown;
}

// One board feeds several tallies here, and Finish derives the medians, shares and bins from them
// once the last board is in. Boards may come in any order of time.
void FigureBuilder::Add(const LoggedBoard& board) {
    figures_.totals.Add(board.outcome);
    Fixture& fixture = fixtures_[{board.station, board.port}];
    fixture.counts.Add(board.outcome);
    // The fixture's median covers confirmed boards only, while seconds_ below keeps the times of
    // every outcome for the distribution.
    if (board.outcome == BoardOutcome::kConfirmed && board.seconds)
        fixture.confirmedSeconds.push_back(*board.seconds);
    if (board.seconds)
        seconds_.emplace_back(*board.seconds, board.outcome);
    if (board.time) {
        figures_.first = figures_.first ? std::min(*figures_.first, *board.time) : *board.time;
        figures_.last = figures_.last ? std::max(*figures_.last, *board.time) : *board.time;
        hours_[HourOf(*board.time)].Add(board.outcome);
    } else {
        // Such a board still counts in the totals and for its fixture, but in no hour, so the
        // hours can add up to less than the totals.
        ++figures_.boardsWithoutTime;
    }
    ++firmware_[board.firmwareSha256];
    if (board.unitSerial)
        serials_[*board.unitSerial].push_back(
            {board.station, board.port, board.board, board.time, board.outcome});
    // Everything below is for boards that failed or whose outcome is unknown.
    if (board.outcome == BoardOutcome::kConfirmed)
        return;
    // The placeholder is used for the tally only; the entry in failedBoards keeps the empty reason
    // as logged.
    ++reasons_[board.reason.empty() ? "(no reason recorded)" : board.reason];
    figures_.failedBoards.push_back({board.time, board.station, board.port, board.board,
                                     board.unitSerial, board.outcome, board.blocksConfirmed,
                                     board.reason});
}

// Call it once, after the last Add: it moves the figures, the fixtures' times and the repeated
// serials' uses out of the builder. The totals are complete by then, which FinishFixtures relies
// on.
ReportFigures FigureBuilder::Finish(std::string title, std::vector<std::string> filters,
                                    std::vector<SkippedLine> skipped) {
    ReportFigures figures = std::move(figures_);
    figures.title = std::move(title);
    figures.filters = std::move(filters);
    figures.skipped = std::move(skipped);
    figures.standOutRule = kStandOutRule;
    FinishFixtures(&figures);
    FinishSerials(&figures);
    FinishHours(&figures);
    FinishBoardTimes(&figures);
    for (const auto& [reason, boards] : reasons_)
        figures.reasons.push_back({reason, boards});
    std::sort(figures.reasons.begin(), figures.reasons.end(),
              [](const ReasonCount& a, const ReasonCount& b) {
                  return ByBoardsThenName(a, b, a.reason, b.reason);
              });
    for (const auto& [sha256, boards] : firmware_)
        figures.firmware.push_back({sha256, boards});
    std::sort(figures.firmware.begin(), figures.firmware.end(),
              [](const FirmwareCount& a, const FirmwareCount& b) {
                  return ByBoardsThenName(a, b, a.sha256, b.sha256);
              });
    return figures;
}

void FigureBuilder::FinishFixtures(ReportFigures* figures) {
    const OutcomeCounts& all = figures->totals;
    for (auto& [place, fixture] : fixtures_) {
        FixtureFigures row{place.first, place.second, fixture.counts, std::nullopt, false};
        if (!fixture.confirmedSeconds.empty())
            row.medianSeconds = Median(std::move(fixture.confirmedSeconds));
        // The others are the totals less this fixture, so a bad fixture does not raise the share
        // it is measured against.
        const long othersBoards = all.Boards() - row.counts.Boards();
        const long othersFailed = all.NotConfirmed() - row.counts.NotConfirmed();
        // A lone fixture has nothing to be compared with, and the check also keeps the divisor of
        // othersRate above zero.
        if (othersBoards > 0 && row.counts.NotConfirmed() >= kStandOutLeast) {
            const double rate = static_cast<double>(row.counts.NotConfirmed()) /
                                static_cast<double>(row.counts.Boards());
            const double othersRate =
                static_cast<double>(othersFailed) / static_cast<double>(othersBoards);
            // With 4 of 20 boards not confirmed against 9 of 100 elsewhere, 0.2 is at least 2 *
            // 0.09 and the fixture stands out. Where the others have no such board, othersRate is
            // 0 and the least count alone decides.
            row.standsOut = rate >= kStandOutFactor * othersRate;
        }
        figures->fixtures.push_back(std::move(row));
    }
}

void FigureBuilder::FinishSerials(ReportFigures* figures) {
    SerialFigures& serials = figures->serials;
    for (auto& [serial, uses] : serials_) {
        // Counts uses, not numbers: serials 7, 7, 8 and 9 give 4 boards, 3 distinct and one
        // duplicate entry with two uses.
        serials.boards += static_cast<long>(uses.size());
        ++serials.distinct;
        serials.lowest = serials.lowest ? std::min(*serials.lowest, serial) : serial;
        serials.highest = serials.highest ? std::max(*serials.highest, serial) : serial;
        // The uses are moved away here, so their size has to be read before this.
        if (uses.size() > 1)
            serials.duplicates.push_back({serial, std::move(uses)});
    }
    std::sort(
        serials.duplicates.begin(), serials.duplicates.end(),
        [](const DuplicateSerial& a, const DuplicateSerial& b) { return a.serial < b.serial; });
}

void FigureBuilder::FinishHours(ReportFigures* figures) const {
    if (hours_.empty())
        return;
    const long long first = hours_.begin()->first;
    const long long last = hours_.rbegin()->first;
    // Quiet hours get empty rows while the span is under 9600 hours. A single board logged with a
    // far-off clock would otherwise add a row for every hour between.
    const bool fill = last - first < kMostHoursFilled;
    auto next = hours_.begin();
    for (long long hour = first; hour <= last; ++hour) {
        if (next != hours_.end() && next->first == hour) {
            figures->hours.push_back({WallTime(std::chrono::hours(hour)), next->second});
            ++next;
        } else if (fill) {
            figures->hours.push_back({WallTime(std::chrono::hours(hour)), {}});
        } else {
            if (next == hours_.end())
                break;
            // Jumps over the gap: with the next board at hour 20000 this sets 19999, and the
            // loop's own increment lands on 20000.
            hour = next->first - 1;
        }
    }
}

void FigureBuilder::FinishBoardTimes(ReportFigures* figures) const {
    if (seconds_.empty())
        return;
    double longest = 0;
    for (const auto& entry : seconds_)
        longest = std::max(longest, entry.first);
    // A longest time of 47 s gives 47 / 20 = 2.35, rounded up to a width of 5. When all times are
    // zero the width is 1, which avoids dividing by zero.
    const double width = longest > 0 ? RoundStep(longest / kTimeBins) : 1;
    // The extra bin holds a longest time that falls on an edge: 40 s gives width 2 and 21 bins,
    // the last from 40 to 42.
    const int bins = std::max(1, static_cast<int>(std::floor(longest / width)) + 1);
    for (int i = 0; i < bins; ++i)
        figures->boardTimes.push_back({i * width, (i + 1) * width, {}});
    for (const auto& [seconds, outcome] : seconds_) {
        // A time on an edge belongs to the upper bin: 5 s with width 5 goes to bin 1. Negative
        // times count in the first bin.
        const int bin =
            std::clamp(static_cast<int>(std::floor(std::max(0.0, seconds) / width)), 0, bins - 1);
        figures->boardTimes[static_cast<size_t>(bin)].counts.Add(outcome);
    }
}

}  // namespace cli
