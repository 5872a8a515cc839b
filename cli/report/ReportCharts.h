// SPDX-License-Identifier: MIT
// The report's charts as inline SVG, drawn here by hand: boards per hour (confirmed, failed and
// unknown stacked), yield per fixture, the failure reasons as a Pareto chart and the
// distribution of board times. Each outcome has a colour of the Okabe-Ito palette and a pattern
// of its own (solid, hatched, dotted), so that a chart reads in grey, on paper and without
// telling hues apart; every mark carries its numbers in a <title> (shown on hover) and, where
// there is room, beside it. The patterns are defined once for the page (ChartPatterns).
#ifndef KORVANE_CLI_REPORT_REPORTCHARTS_H
#define KORVANE_CLI_REPORT_REPORTCHARTS_H

#include <string>

#include "cli/report/ReportFigures.h"

namespace cli {

// A hidden <svg> with the outcomes' patterns, which every chart refers to.
std::string ChartPatterns();

// Each chart is one <svg> element; each hour, fixture, reason and bin one <g> of its class
// ("hour", "fixture", "reason", "bin"), whose <title> says its numbers.
std::string HoursChart(const ReportFigures& figures);
std::string FixtureYieldChart(const ReportFigures& figures);
std::string ParetoChart(const ReportFigures& figures);
std::string BoardTimesChart(const ReportFigures& figures);

// The legend of the outcomes, as HTML: a swatch of each pattern and its word.
std::string OutcomeLegend();

// The most reasons the Pareto chart draws as bars of their own; the rest make one bar.
constexpr size_t kParetoBars = 12;

}  // namespace cli

#endif
