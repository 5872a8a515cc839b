// SPDX-License-Identifier: MIT
#include "cli/report/ReportPage.h"

#include "cli/output/BoardRecord.h"
#include "cli/report/HtmlText.h"
#include "cli/report/IsoTime.h"
#include "cli/report/Printed.h"
#include "cli/report/ReportCharts.h"
#include "cli/report/ReportText.h"

namespace cli {
namespace {

// Okabe-Ito's blue for confirmed, its orange hatched for failed, its reddish purple dotted for
// unknown: apart in grey and for every kind of colour blindness, and apart without colour.
constexpr char kStyle[] = R"(
body { font: 14px/1.45 "DejaVu Sans", Arial, sans-serif; color: #111; background: #fff;
       max-width: 1040px; margin: 0 auto; padding: 16px 20px 40px; }
h1 { font-size: 1.6em; margin: 0.2em 0; }
h2 { font-size: 1.2em; border-bottom: 2px solid #444; padding-bottom: 2px; margin-top: 1.6em; }
p.source, p.filters, p.rule { color: #333; margin: 0.2em 0; }
dl.figures { display: flex; flex-wrap: wrap; gap: 10px; margin: 0; }
dl.figures div { border: 1px solid #888; padding: 6px 12px; min-width: 120px; }
dt { font-size: 0.85em; color: #333; }
dd { margin: 0; font-size: 1.5em; font-weight: bold; font-variant-numeric: tabular-nums; }
svg.chart { width: 100%; height: auto; display: block; margin: 6px 0; }
svg.patterns { position: absolute; }
.chart text { font-size: 12px; fill: #111; }
.chart text.tick { font-size: 11px; fill: #333; }
.chart text.axis { font-size: 12px; fill: #333; }
.chart text.alarm { font-weight: bold; }
.chart line.grid { stroke: #d0d0d0; stroke-width: 1; }
rect.confirmed { fill: #0072B2; }
rect.failed { fill: url(#pattern-failed); }
rect.unknown { fill: url(#pattern-unknown); }
.chart rect.outline { fill: none; stroke: #000; stroke-width: 2; stroke-dasharray: 6 3; }
.chart polyline.share { fill: none; stroke: #000; stroke-width: 2; }
.chart circle.share { fill: #fff; stroke: #000; stroke-width: 2; }
.chart g:hover rect { stroke: #000; stroke-width: 1.5; }
.legend .key { margin-right: 1.2em; white-space: nowrap; }
.legend svg { vertical-align: -1px; border: 1px solid #555; }
.alarm-box { border: 3px solid #000; background: #fbe3c4; padding: 4px 16px 10px; margin: 16px 0; }
.alarm-box h2 { border: none; margin-top: 0.5em; }
table { border-collapse: collapse; width: 100%; margin: 6px 0; }
th, td { border-bottom: 1px solid #bbb; padding: 3px 8px; text-align: left; vertical-align: top; }
th { border-bottom: 2px solid #444; }
td.time, #failed-table td:not(:last-child) { white-space: nowrap; }
.n { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
tr.stands-out td { font-weight: bold; }
code { font-size: 0.9em; word-break: break-all; }
/* A long table is laid out only when scrolled to, so that a large log's page opens at once. */
section#failed, section#skipped, details { content-visibility: auto; contain-intrinsic-size: auto 1200px; }
footer { margin-top: 2em; color: #444; font-size: 0.85em; }
@page { margin: 14mm; }
@media print {
  body { max-width: none; padding: 0; font-size: 10pt; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  section { break-inside: avoid-page; }
  section#failed, section#skipped, details { content-visibility: visible; }
  svg.chart, table tr { break-inside: avoid; }
  details > summary { display: none; }
  .chart g:hover rect { stroke: none; }
}
)";

// One labelled number of a figure list. The value is escaped, while name and label go in as they
// are and so must be plain literals. The format prints the label before the name, the reverse of
// the parameters' order. The data-figure attribute lets a script or test find the number without
// relying on its label.
std::string Figure(const char* name, const char* label, const std::string& value) {
    return Printed("<div><dt>%s</dt><dd data-figure=\"%s\">%s</dd></div>", label, name,
                   HtmlEscape(value).c_str());
}

// Escapes its text itself, so callers pass it raw; text escaped beforehand would show its
// entities, an ampersand as "&amp;". A number is aligned right by the class n. The figure name is
// not escaped and has to be a literal.
std::string Cell(const std::string& text, bool number = false, const char* figure = nullptr) {
    std::string html = number ? "<td class=\"n\"" : "<td";
    if (figure)
        html += Printed(" data-figure=\"%s\"", figure);
    return html + ">" + HtmlEscape(text) + "</td>";
}

// Headings from index firstNumber on are aligned right, to match number cells below them: with 1,
// the hour table keeps "Hour" on the left and moves "Boards" and the counts to the right.
std::string Heads(std::initializer_list<const char*> names, size_t firstNumber) {
    std::string html = "<thead><tr>";
    size_t i = 0;
    for (const char* name : names)
        html += Printed(i++ >= firstNumber ? "<th class=\"n\">%s</th>" : "<th>%s</th>", name);
    return html + "</tr></thead>";
}

std::string TimeText(const std::optional<WallTime>& time) {
    return time ? IsoTimeUtc(*time) : "-";
}

std::string Header(const ReportFigures& figures) {
    std::string html =
        "<header><h1>Line report</h1><p class=\"source\">" + HtmlEscape(figures.title) + "</p>";
    if (!figures.filters.empty()) {
        std::string words;
        for (const std::string& filter : figures.filters)
            words += (words.empty() ? "" : ", ") + filter;
        // Escaped once, after joining, because the filters hold the user's own words, such as an
        // order or a station name.
        html += "<p class=\"filters\">Boards of " + HtmlEscape(words) + "</p>";
    }
    return html + "</header>";
}

std::string Totals(const ReportFigures& figures) {
    const OutcomeCounts& totals = figures.totals;
    return "<section id=\"totals\"><h2>Totals</h2><dl class=\"figures\">" +
           Figure("boards", "Boards", std::to_string(totals.Boards())) +
           Figure("confirmed", "Confirmed", std::to_string(totals.confirmed)) +
           Figure("failed", "Failed", std::to_string(totals.failed)) +
           Figure("unknown", "Unknown", std::to_string(totals.unknown)) +
           Figure("yield", "Yield", YieldText(totals)) +
           Figure("first", "First outcome", TimeText(figures.first)) +
           Figure("last", "Last outcome", TimeText(figures.last)) + "</dl></section>";
}

// Gives an empty string when no serial went out twice, so the page then has no alarm section at
// all, not an empty box. SayAlarm prints the same duplicates in the terminal, with the same
// SerialUseText for each use.
std::string Alarm(const ReportFigures& figures) {
    if (figures.serials.duplicates.empty())
        return "";
    std::string html =
        "<section id=\"alarm\" class=\"alarm-box\" role=\"alert\"><h2>ALARM: unit serials that "
        "went out more than once</h2><ul>";
    for (const DuplicateSerial& duplicate : figures.serials.duplicates) {
        // The casts make the argument match %lld, as std::int64_t is long on some platforms and
        // long long on others.
        html += Printed("<li data-serial=\"%lld\"><strong>Unit serial %lld</strong>, %zu boards:",
                        static_cast<long long>(duplicate.serial),
                        static_cast<long long>(duplicate.serial), duplicate.uses.size());
        // The line break is added outside the escaping; inside, it would be shown as text.
        for (const SerialUse& use : duplicate.uses)
            html += "<br>" + HtmlEscape(SerialUseText(use));
        html += "</li>";
    }
    return html + "</ul></section>";
}

std::string Hours(const ReportFigures& figures) {
    std::string html = "<section id=\"hours\"><h2>Boards per hour (UTC)</h2>" + OutcomeLegend() +
                       HoursChart(figures);
    // Explains a gap a reader could otherwise take for an error: these boards count in the totals
    // but in no hour. With 50 boards in all and 2 without a time, the hours add up to 48.
    if (figures.boardsWithoutTime > 0)
        html +=
            Printed("<p>%ld boards without a time are in no hour.</p>", figures.boardsWithoutTime);
    // The table repeats the chart's numbers as text, folded away at first because a long log has
    // many hours. Hours without boards have their row too, as figures.hours holds them.
    html += "<details><summary>Every hour as a table</summary><table id=\"hour-table\">" +
            Heads({"Hour", "Boards", "Confirmed", "Failed", "Unknown"}, 1) + "<tbody>";
    for (const HourFigures& hour : figures.hours)
        html += "<tr>" + Cell(IsoHourUtc(hour.start)) +
                Cell(std::to_string(hour.counts.Boards()), true) +
                Cell(std::to_string(hour.counts.confirmed), true) +
                Cell(std::to_string(hour.counts.failed), true) +
                Cell(std::to_string(hour.counts.unknown), true) + "</tr>";
    return html + "</tbody></table></details></section>";
}

std::string Fixtures(const ReportFigures& figures) {
    std::string html =
        "<section id=\"fixtures\"><h2>Fixtures (a station and a port)</h2>" + OutcomeLegend() +
        FixtureYieldChart(figures) + "<table id=\"fixture-table\">" +
        Heads({"Fixture", "Boards", "Confirmed", "Failed", "Unknown", "Yield", "Median time", ""},
              1) +
        "<tbody>";
    for (const FixtureFigures& fixture : figures.fixtures) {
        const std::string name = FixtureName(fixture.station, fixture.port);
        // The name is escaped here for the attribute, and Cell escapes the raw name again for its
        // own text. The temporary behind c_str() lives until the end of the whole expression, so
        // the pointer is valid while Printed reads it.
        html += Printed("<tr data-fixture=\"%s\"%s>", HtmlEscape(name).c_str(),
                        fixture.standsOut ? " class=\"stands-out\"" : "") +
                Cell(name) + Cell(std::to_string(fixture.counts.Boards()), true, "boards") +
                Cell(std::to_string(fixture.counts.confirmed), true, "confirmed") +
                Cell(std::to_string(fixture.counts.failed), true, "failed") +
                Cell(std::to_string(fixture.counts.unknown), true, "unknown") +
                Cell(YieldText(fixture.counts), true, "yield") +
                Cell(fixture.medianSeconds ? Printed("%.2f s", *fixture.medianSeconds) : "-", true,
                     "median") +
                Cell(fixture.standsOut ? "\u25B2 stands out" : "") + "</tr>";
    }
    // The full stop is added here, so standOutRule has to come without one.
    return html + "</tbody></table><p class=\"rule\">Median time: of the confirmed boards. " +
           HtmlEscape(figures.standOutRule) + ".</p></section>";
}

// Draws the Pareto chart and, below it, a table that gives every reason a row of its own,
// including those the chart gathers into one bar beyond kParetoBars. The ranks are simply
// positions, so they hold only because figures.reasons arrives with the most boards first.
std::string Reasons(const ReportFigures& figures) {
    std::string html = "<section id=\"reasons\"><h2>Failure reasons</h2>" + ParetoChart(figures);
    // Returning here also keeps the shares below from dividing by a sum over no reasons.
    if (figures.reasons.empty())
        return html + "</section>";
    // The shares are of the boards counted under a reason, not of the totals. Reasons with 6, 3
    // and 1 boards give 10 failures, shares of 60.0, 30.0 and 10.0 %, and running shares of 60.0,
    // 90.0 and 100.0 %.
    long failures = 0;
    for (const ReasonCount& reason : figures.reasons)
        failures += reason.boards;
    html += "<table id=\"reason-table\">" +
            Heads({"Rank", "Reason", "Boards", "Share", "So far"}, 2) + "<tbody>";
    // Summed as whole boards and divided anew for each row, so no rounding piles up and the last
    // row reads 100.0 %.
    long sofar = 0;
    for (size_t i = 0; i < figures.reasons.size(); ++i) {
        const ReasonCount& reason = figures.reasons[i];
        sofar += reason.boards;
        html += "<tr>" + Cell(std::to_string(i + 1), true) + Cell(reason.reason) +
                Cell(std::to_string(reason.boards), true) +
                Cell(Printed("%.1f %%", 100.0 * reason.boards / failures), true) +
                Cell(Printed("%.1f %%", 100.0 * sofar / failures), true) + "</tr>";
    }
    return html + "</tbody></table></section>";
}

std::string BoardTimes(const ReportFigures& figures) {
    return "<section id=\"times\"><h2>Board times</h2>" + OutcomeLegend() +
           BoardTimesChart(figures) + "</section>";
}

std::string Serials(const ReportFigures& figures) {
    const SerialFigures& serials = figures.serials;
    std::string html = "<section id=\"serials\"><h2>Unit serials</h2>";
    // Guards the dereferences below: lowest and highest must both be set whenever boards is above
    // 0, and whoever fills SerialFigures has to keep to that.
    if (serials.boards == 0)
        return html + "<p>None recorded.</p></section>";
    // "Used twice" counts serials, not boards. Of ten boards with a serial, three of which share
    // one, there are 8 distinct serials and 1 used twice, though three boards are affected.
    return html + "<dl class=\"figures\">" +
           Figure("serial-boards", "Boards with a serial", std::to_string(serials.boards)) +
           Figure("serials", "Serials", std::to_string(serials.distinct)) +
           Figure("serial-lowest", "Lowest", std::to_string(*serials.lowest)) +
           Figure("serial-highest", "Highest", std::to_string(*serials.highest)) +
           Figure("serial-duplicates", "Used twice", std::to_string(serials.duplicates.size())) +
           "</dl></section>";
}

std::string Firmware(const ReportFigures& figures) {
    std::string html =
        "<section id=\"firmware\"><h2>Firmware (SHA-256 before the unit "
        "serial)</h2><table id=\"firmware-table\">" +
        Heads({"Firmware", "Boards"}, 1) + "<tbody>";
    // The first cell is built by hand because Cell would escape the code element around the hash;
    // the text is therefore escaped here.
    for (const FirmwareCount& firmware : figures.firmware)
        html += "<tr><td><code>" +
                HtmlEscape(firmware.sha256.empty() ? "(not recorded)" : firmware.sha256) +
                "</code></td>" + Cell(std::to_string(firmware.boards), true) + "</tr>";
    return html + "</tbody></table></section>";
}

std::string FailedBoards(const ReportFigures& figures) {
    std::string html = Printed("<section id=\"failed\"><h2>Boards not confirmed (%zu)</h2>",
                               figures.failedBoards.size());
    if (figures.failedBoards.empty())
        return html + "<p>None.</p></section>";
    html += "<table id=\"failed-table\">" +
            Heads({"Time", "Fixture", "Board", "Unit serial", "Outcome", "Blocks", "Reason"}, 9) +
            "<tbody>";
    // The time cell is written out, since Cell can set only the number class and the style needs
    // the class "time" to keep a time on one line. A value the log lacks shows as a dash, so a
    // board with 0 blocks confirmed stays distinct from one whose count is unknown.
    for (const FailedBoard& board : figures.failedBoards)
        html += "<tr><td class=\"time\">" + HtmlEscape(TimeText(board.time)) + "</td>" +
                Cell(FixtureName(board.station, board.port)) +
                Cell(board.board ? std::to_string(*board.board) : "-", true) +
                Cell(board.unitSerial ? std::to_string(*board.unitSerial) : "-", true) +
                Cell(OutcomeWord(board.outcome)) +
                Cell(board.blocksConfirmed ? std::to_string(*board.blocksConfirmed) : "-", true) +
                Cell(board.reason) + "</tr>";
    return html + "</tbody></table></section>";
}

std::string Skipped(const ReportFigures& figures) {
    if (figures.skipped.empty())
        return "";
    std::string html =
        Printed("<section id=\"skipped\"><h2>Lines that are no records (%zu)</h2><ul>",
                figures.skipped.size());
    // Only the line number passes through Printed; the file name and the explanation are escaped
    // and appended.
    for (const SkippedLine& line : figures.skipped)
        html += "<li>" + HtmlEscape(line.file) + Printed(" line %ld: ", line.line) +
                HtmlEscape(line.why) + "</li>";
    return html + "</ul></section>";
}

}  // namespace

// Builds the whole page as one string, with the style inline. The title is escaped, but head is
// inserted as markup just before the head element closes, so the caller must pass finished HTML
// and never raw text from a log.
std::string ReportPage(const ReportFigures& figures, const std::string& head) {
    // The style is appended rather than passed through Printed as a format, where its percent
    // signs would be read as conversions. ChartPatterns must be on the page once, because the
    // style fills failed and unknown bars by the patterns' ids; without it those bars would lose
    // their fill.
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>Line report: " +
        HtmlEscape(figures.title) + "</title><style>" + kStyle + "</style>" + head +
        "</head><body>" + ChartPatterns();
    // The order of the calls is the order on the page. The alarm stands above the totals so that
    // it is seen first, and the lists that can grow long, boards not confirmed and skipped lines,
    // come last.
    html += Header(figures) + Alarm(figures) + Totals(figures) + Hours(figures) +
            Fixtures(figures) + Reasons(figures) + BoardTimes(figures) + Serials(figures) +
            Firmware(figures) + FailedBoards(figures) + Skipped(figures);
    return html + "<footer>Made by korvane-cli report.</footer></body></html>\n";
}

}  // namespace cli
