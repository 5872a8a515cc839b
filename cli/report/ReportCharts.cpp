// SPDX-License-Identifier: MIT
#include "cli/report/ReportCharts.h"

#include <algorithm>
#include <cmath>

#include "cli/report/FigureBuilder.h"
#include "cli/report/HtmlText.h"
#include "cli/report/IsoTime.h"
#include "cli/report/Printed.h"
#include "cli/report/ReportText.h"

namespace cli {
namespace {

// The drawing area of a chart of vertical bars, in the units of its viewBox.
struct Plot {
    double width = 900;
    double height = 300;
    double left = 56;
    double right = 16;
    double top = 24;
    double bottom = 58;
    // Must be above 0, since Y divides by it. YAxis sets it, so bars are drawn only after the
    // axis.
    double topValue = 1;  // the value at the top of the plot

    double Inner() const { return width - left - right; }
    double Tall() const { return height - top - bottom; }
    double Base() const { return height - bottom; }
    // SVG's y grows downward, so larger values give smaller results. With the default margins
    // Base() is 242 and Tall() 218: at a `topValue` of 10, the value 5 lies at 242 - 109 = 133.
    double Y(double value) const { return Base() - value / topValue * Tall(); }
};

// Leaves the svg element open for the caller to close. The size is written here, so a chart that
// changes `plot.height` does so first.
std::string Open(const std::string& id, const Plot& plot, const std::string& label) {
    return Printed(
        "<svg id=\"%s\" class=\"chart\" viewBox=\"0 0 %.0f %.0f\" role=\"img\" "
        "aria-label=\"%s\" xmlns=\"http://www.w3.org/2000/svg\">",
        id.c_str(), plot.width, plot.height, HtmlEscape(label).c_str());
}

// Only `text` is escaped; `anchor` and `cls` go in as they are. `y` is the baseline of the
// letters, hence the small shifts the callers add.
std::string Text(double x, double y, const std::string& text, const char* anchor = "middle",
                 const char* cls = "") {
    return Printed("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"%s\" class=\"%s\">%s</text>", x, y,
                   anchor, cls, HtmlEscape(text).c_str());
}

// Placed first inside a group, it is what browsers show as the tooltip of the whole group.
std::string Title(const std::string& text) {
    return "<title>" + HtmlEscape(text) + "</title>";
}

// Keeps the id and label of the chart it stands in for, in a low strip; 450 is the middle of the
// default width.
std::string NoBoards(const std::string& id, const std::string& label) {
    Plot plot;
    plot.height = 60;
    return Open(id, plot, label) + Text(450, 35, "No boards.") + "</svg>";
}

// Gridlines and numbers up the left: 0 and a round step up to the top of the plot, which is
// set here to the first step at or above `most`.
std::string YAxis(Plot* plot, double most, const std::string& unit) {
    // Aims at no more than five steps. A `most` of 37 gives 37 / 5 = 7.4, a step of 10 and a top
    // of 40, with lines at 0, 10, 20, 30 and 40. Taking at least 1 keeps the step above 0 when
    // there are no boards.
    const double step = RoundStep(std::max(most, 1.0) / 5);
    plot->topValue = std::max(step, std::ceil(std::max(most, 1.0) / step) * step);
    std::string svg;
    // Half a step of slack keeps the top line when repeated adding has drifted slightly past
    // `topValue`.
    for (double value = 0; value <= plot->topValue + step / 2; value += step) {
        const double y = plot->Y(value);
        svg += Printed("<line class=\"grid\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>",
                       plot->left, y, plot->width - plot->right, y);
        svg += Text(plot->left - 6, y + 4, Printed("%g", value), "end", "tick");
    }
    // Moved first and then turned, so that the text rotates about its own place and not about the
    // corner of the drawing.
    svg += Printed(
        "<text class=\"axis\" transform=\"translate(14 %.1f) rotate(-90)\" "
        "text-anchor=\"middle\">%s</text>",
        plot->top + plot->Tall() / 2, HtmlEscape(unit).c_str());
    return svg;
}

// One bar of the outcomes stacked from the bottom: confirmed, failed, unknown.
std::string StackedBar(const Plot& plot, double x, double width, const OutcomeCounts& counts) {
    std::string svg;
    // The boards already stacked. With 8 confirmed and 2 failed, the first part runs from 0 to 8
    // and the second from 8 to 10.
    double below = 0;
    const std::pair<const char*, long> parts[] = {
        {"confirmed", counts.confirmed}, {"failed", counts.failed}, {"unknown", counts.unknown}};
    for (const auto& [cls, boards] : parts) {
        if (boards == 0)
            continue;
        const double y = plot.Y(below + static_cast<double>(boards));
        // A rect starts at its upper edge, so its height is the lower edge's y less the upper
        // one's.
        svg += Printed("<rect class=\"%s\" x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\"/>",
                       cls, x, y, width, plot.Y(below) - y);
        below += static_cast<double>(boards);
    }
    return svg;
}

// The start of a chart of stacked bars, one per entry of `bars`, up to the most boards of one.
template <typename Bar>
std::string StackedChart(const char* id, const char* label, const std::vector<Bar>& bars,
                         Plot* plot) {
    // The tallest stack, not the sum of all bars, sets the scale.
    long most = 0;
    for (const Bar& bar : bars)
        most = std::max(most, bar.counts.Boards());
    // YAxis changes `plot->topValue`, so callers draw their bars with this same plot afterwards.
    // Open does not read that value, so it does not matter which of the two runs first. The svg is
    // left open.
    return Open(id, *plot, label) + YAxis(plot, static_cast<double>(most), "boards");
}

std::string CountsWords(const OutcomeCounts& counts) {
    std::string text = Printed("%ld boards: %ld confirmed, %ld failed", counts.Boards(),
                               counts.confirmed, counts.failed);
    // Unknown boards are named only when there are some, though they count in the total either
    // way.
    if (counts.unknown)
        text += Printed(", %ld unknown", counts.unknown);
    return text;
}

// "08:00" under each labelled hour, and the date under the first and wherever the day changes.
std::string HourLabel(const Plot& plot, double x, const std::string& hour, bool withDate) {
    // Relies on the layout of IsoHourUtc: the date is the first 10 characters and the time the 5
    // from position 11.
    std::string svg = Text(x, plot.Base() + 16, hour.substr(11, 5), "middle", "tick");
    if (withDate)
        svg += Text(x, plot.Base() + 30, hour.substr(0, 10), "middle", "tick");
    return svg;
}

}  // namespace

// Draws nothing itself: the patterns are there for fills that refer to their ids. It belongs in a
// page once, since ids must be unique there.
std::string ChartPatterns() {
    return "<svg class=\"patterns\" width=\"0\" height=\"0\" aria-hidden=\"true\" "
           "xmlns=\"http://www.w3.org/2000/svg\"><defs>"
           "<pattern id=\"pattern-failed\" width=\"6\" height=\"6\" "
           "patternUnits=\"userSpaceOnUse\" patternTransform=\"rotate(45)\">"
           "<rect width=\"6\" height=\"6\" fill=\"#E69F00\"/>"
           "<rect width=\"2.2\" height=\"6\" fill=\"#000000\"/></pattern>"
           "<pattern id=\"pattern-unknown\" width=\"6\" height=\"6\" "
           "patternUnits=\"userSpaceOnUse\">"
           "<rect width=\"6\" height=\"6\" fill=\"#CC79A7\"/>"
           "<circle cx=\"3\" cy=\"3\" r=\"1.4\" fill=\"#FFFFFF\"/></pattern>"
           "</defs></svg>";
}

// The keys use the same class names as the bars, so one style rule colours both.
std::string OutcomeLegend() {
    std::string html = "<p class=\"legend\">";
    for (const char* outcome : {"confirmed", "failed", "unknown"})
        html += Printed(
            "<span class=\"key\"><svg width=\"18\" height=\"12\" aria-hidden=\"true\">"
            "<rect class=\"%s\" width=\"18\" height=\"12\"/></svg> %s</span> ",
            outcome, outcome);
    return html + "</p>";
}

std::string HoursChart(const ReportFigures& figures) {
    const char* label = "Boards per hour, confirmed, failed and unknown stacked";
    if (figures.hours.empty())
        return NoBoards("chart-hours", label);
    Plot plot;
    // Comes before any use of plot.Y, since it sets the scale.
    std::string svg = StackedChart("chart-hours", label, figures.hours, &plot);
    const size_t count = figures.hours.size();
    const double slot = plot.Inner() / static_cast<double>(count);
    // Rounds up: 24 hours give (24 + 11) / 12 = 2 and 100 hours give 9, so both get 12 labels.
    const size_t every = (count + 11) / 12;  // about a dozen labels, whatever the span
    // At 36 hours a slot is 828 / 36 = 23 units wide, room for a small number; with more hours the
    // counts are left to the tooltips.
    const bool numbers = count <= 36;
    std::string lastDate;
    for (size_t i = 0; i < count; ++i) {
        const HourFigures& hour = figures.hours[i];
        const std::string name = IsoHourUtc(hour.start);
        const double x = plot.left + slot * static_cast<double>(i);
        svg += Printed("<g class=\"hour\" data-hour=\"%s\" data-boards=\"%ld\">", name.c_str(),
                       hour.counts.Boards());
        svg += Title(name + ": " + CountsWords(hour.counts));
        // Four fifths of the slot, within limits: a single hour would otherwise give a bar of 662
        // units, and a very long log bars too thin to see.
        const double width = std::clamp(slot * 0.8, 0.6, 60.0);
        svg += StackedBar(plot, x + (slot - width) / 2, width, hour.counts);
        if (numbers && hour.counts.Boards() > 0)
            svg += Text(x + slot / 2, plot.Y(static_cast<double>(hour.counts.Boards())) - 4,
                        Printed("%ld", hour.counts.Boards()), "middle", "value");
        svg += "</g>";
        // The date is compared with that of the last labelled hour, not of the hour before, so a
        // day that changes between two labels is still shown at the next one.
        if (i % every == 0) {
            const std::string date = name.substr(0, 10);
            svg += HourLabel(plot, x + slot / 2, name, date != lastDate);
            lastDate = date;
        }
    }
    svg += Text(plot.left + plot.Inner() / 2, plot.height - 6, "hour (UTC)", "middle", "axis");
    return svg + "</svg>";
}

std::string FixtureYieldChart(const ReportFigures& figures) {
    const char* label = "Yield per fixture: each bar all of the fixture's boards, by outcome";
    if (figures.fixtures.empty())
        return NoBoards("chart-fixtures", label);
    constexpr double kRow = 30;
    constexpr double kCharWidth = 7.2;   // of the names at 12 px, about
    constexpr double kValueWidth = 190;  // "100.0 % of 1000  ▲ stands out"
    // The longest name, in bytes, decides how much room the names get to the left of the bars.
    size_t longest = 0;
    for (const FixtureFigures& fixture : figures.fixtures)
        longest = std::max(longest, FixtureName(fixture.station, fixture.port).size());
    Plot plot;
    // 20 characters give 7.2 * 20 + 16 = 160 units. The upper limit of 420 leaves the bars at
    // least 900 - 420 - 190 = 290 units, however long a name is.
    const double barLeft = std::clamp(kCharWidth * static_cast<double>(longest) + 16, 100.0, 420.0);
    const double barWidth = plot.width - barLeft - kValueWidth;
    // One row per fixture. It must be set before Open, which writes the height into the viewBox.
    plot.height = 30 + kRow * static_cast<double>(figures.fixtures.size());
    std::string svg = Open("chart-fixtures", plot, label);
    for (size_t i = 0; i < figures.fixtures.size(); ++i) {
        const FixtureFigures& fixture = figures.fixtures[i];
        const std::string name = FixtureName(fixture.station, fixture.port);
        const double y = 10 + kRow * static_cast<double>(i);
        // At least 1, so that a fixture without boards gets parts of width 0 instead of a division
        // by zero.
        const double boards = static_cast<double>(std::max(1L, fixture.counts.Boards()));
        // Holds no value when there is no yield to give, which is then shown as "-".
        const std::optional<double> yield = fixture.counts.Yield();
        const std::string yieldText = yield ? Printed("%.1f %%", *yield * 100) : "-";
        svg += Printed("<g class=\"fixture%s\" data-fixture=\"%s\" data-yield=\"%s\">",
                       fixture.standsOut ? " stands-out" : "", HtmlEscape(name).c_str(),
                       yieldText.c_str());
        svg += Title(name + ": yield " + yieldText + ", " + CountsWords(fixture.counts) +
                     (fixture.standsOut ? "; its failure rate stands out" : ""));
        // Measured in bytes. A longer name keeps its end: one of 60 bytes becomes the ellipsis and
        // its last 55. The tooltip still has it whole.
        constexpr size_t kLongestName = 56;  // the table below has the rest
        svg +=
            Text(barLeft - 8, y + 17,
                 name.size() > kLongestName ? "\u2026" + name.substr(name.size() - kLongestName + 1)
                                            : name,
                 "end", "name");
        double x = barLeft;
        const std::pair<const char*, long> parts[] = {{"confirmed", fixture.counts.confirmed},
                                                      {"failed", fixture.counts.failed},
                                                      {"unknown", fixture.counts.unknown}};
        for (const auto& [cls, count] : parts) {
            // Each part is a share of the fixture's own boards, so a fixture with 10 boards has as
            // long a bar as one with 1000. In a bar of 500 units, 45 confirmed of 50 take 450.
            const double width = barWidth * static_cast<double>(count) / boards;
            if (width > 0)
                svg += Printed(
                    "<rect class=\"%s\" x=\"%.2f\" y=\"%.1f\" width=\"%.2f\" height=\"22\"/>", cls,
                    x, y + 2, width);
            x += width;
        }
        // Drawn after the parts so that it lies on top of them, and one unit outside the bar on
        // each side.
        if (fixture.standsOut)
            svg += Printed(
                "<rect class=\"outline\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" "
                "height=\"24\"/>",
                barLeft - 1, y + 1, barWidth + 2);
        svg += Text(barLeft + barWidth + 8, y + 17,
                    yieldText + Printed(" of %ld", fixture.counts.Boards()) +
                        (fixture.standsOut ? "  \u25B2 stands out" : ""),
                    "start", fixture.standsOut ? "value alarm" : "value");
        svg += "</g>";
    }
    return svg + "</svg>";
}

std::string ParetoChart(const ReportFigures& figures) {
    const char* label = "Failure reasons, most boards first, with the running share of failures";
    // The whole against which the shares are measured; leaving early at 0 also keeps it from being
    // a divisor.
    long failures = 0;
    for (const ReasonCount& reason : figures.reasons)
        failures += reason.boards;
    if (failures == 0)
        return NoBoards("chart-reasons", label);
    // Takes the first reasons as they come, so the chart counts on `figures.reasons` being sorted
    // with the most boards first.
    std::vector<ReasonCount> bars(
        figures.reasons.begin(),
        figures.reasons.begin() + static_cast<long>(std::min(kParetoBars, figures.reasons.size())));
    if (figures.reasons.size() > kParetoBars) {
        // The remaining reasons share one bar at the end, which may be higher than those before
        // it: five reasons of 2 boards each make a bar of 10. With it, the running share still
        // ends at 100 %.
        ReasonCount others{Printed("%zu other reasons", figures.reasons.size() - kParetoBars), 0};
        for (size_t i = kParetoBars; i < figures.reasons.size(); ++i)
            others.boards += figures.reasons[i].boards;
        bars.push_back(others);
    }
    Plot plot;
    // Makes room for the percentages on the right; it must be set before YAxis, whose gridlines
    // end at this margin.
    plot.right = 48;
    // The left axis runs to all failures, so that each bar and the running share share a scale.
    std::string svg =
        Open("chart-reasons", plot, label) + YAxis(&plot, static_cast<double>(failures), "boards");
    const double slot = plot.Inner() / static_cast<double>(bars.size());
    std::string line;
    long sofar = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        const ReasonCount& reason = bars[i];
        // For reasons of 6, 3 and 1 boards the running share goes 60 %, 90 %, 100 %.
        sofar += reason.boards;
        const double share = static_cast<double>(sofar) / static_cast<double>(failures);
        const double x = plot.left + slot * static_cast<double>(i);
        const double y = plot.Y(static_cast<double>(reason.boards));
        svg += Printed("<g class=\"reason\" data-boards=\"%ld\">", reason.boards);
        svg += Title(
            Printed("%zu. ", i + 1) + reason.reason +
            Printed(": %ld boards (%.0f %% of failures; %.0f %% so far)", reason.boards,
                    100.0 * static_cast<double>(reason.boards) / static_cast<double>(failures),
                    100 * share));
        // The bar takes the middle 70 % of its slot.
        svg += Printed(
            "<rect class=\"failed\" x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" "
            "height=\"%.2f\"/>",
            x + slot * 0.15, y, slot * 0.7, plot.Base() - y);
        // Reasons can be long, so the bar carries only its rank; the words are in the tooltip.
        svg += Text(x + slot / 2, plot.Base() + 16, Printed("%zu", i + 1), "middle", "tick");
        svg +=
            Text(x + slot / 2, plot.Base() + 30, Printed("%ld", reason.boards), "middle", "value");
        svg += "</g>";
        // The axis counts boards, so the running share is drawn at the running count and needs no
        // second scale.
        const double shareY = plot.Y(static_cast<double>(sofar));
        line += Printed("%.1f,%.1f ", x + slot / 2, shareY);
        svg += Printed("<circle class=\"share\" cx=\"%.1f\" cy=\"%.1f\" r=\"3.5\"/>", x + slot / 2,
                       shareY);
        svg += Text(x + slot / 2 + 6, shareY - 6, Printed("%.0f %%", 100 * share), "start",
                    "share-value");
    }
    // Added after the loop, once it has all its points, and so drawn over the bars.
    svg += "<polyline class=\"share\" points=\"" + line + "\"/>";
    // Percentages are placed by their count of failures, not by the height of the plot: with 37
    // failures the axis goes up to 40 and 100 % stands at 37, a little below the top.
    for (int percent = 0; percent <= 100; percent += 25)
        svg += Text(plot.width - plot.right + 6,
                    plot.Y(static_cast<double>(failures) * percent / 100) + 4,
                    Printed("%d %%", percent), "start", "tick");
    svg += Text(plot.left + plot.Inner() / 2, plot.height - 8,
                "reason by rank, and its boards (the table below names each)", "middle", "axis");
    return svg + "</svg>";
}

std::string BoardTimesChart(const ReportFigures& figures) {
    const char* label = "Board times: how many boards took how long, by outcome";
    if (figures.boardTimes.empty())
        return NoBoards("chart-times", label);
    Plot plot;
    // Comes before the bars, as in HoursChart, because it sets the plot's scale.
    std::string svg = StackedChart("chart-times", label, figures.boardTimes, &plot);
    const size_t count = figures.boardTimes.size();
    const double slot = plot.Inner() / static_cast<double>(count);
    for (size_t i = 0; i < count; ++i) {
        const TimeBin& bin = figures.boardTimes[i];
        const double x = plot.left + slot * static_cast<double>(i);
        svg += Printed("<g class=\"bin\" data-boards=\"%ld\">", bin.counts.Boards());
        svg += Title(Printed("%g to %g s: ", bin.fromSeconds, bin.toSeconds) +
                     CountsWords(bin.counts));
        // One unit is left free on each side, so neighbouring bars stand two units apart.
        svg += StackedBar(plot, x + 1, std::max(slot - 2, 0.6), bin.counts);
        if (bin.counts.Boards() > 0)
            svg += Text(x + slot / 2, plot.Y(static_cast<double>(bin.counts.Boards())) - 4,
                        Printed("%ld", bin.counts.Boards()), "middle", "value");
        svg += "</g>";
        // The number belongs to the edge between two bins, not to the middle of a bar, so it
        // stands at the left end of the slot.
        svg += Text(x, plot.Base() + 16, Printed("%g", bin.fromSeconds), "middle", "tick");
    }
    // Each bin labels only its lower edge, so the last upper edge is added here: bins of 0 to 10
    // and 10 to 20 s give 0, 10 and 20.
    svg += Text(plot.left + plot.Inner(), plot.Base() + 16,
                Printed("%g", figures.boardTimes.back().toSeconds), "middle", "tick");
    svg += Text(plot.left + plot.Inner() / 2, plot.height - 20, "seconds from greeting to outcome",
                "middle", "axis");
    return svg + "</svg>";
}

}  // namespace cli
