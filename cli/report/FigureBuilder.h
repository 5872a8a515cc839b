// SPDX-License-Identifier: MIT
// Makes a report's figures from its boards, one board at a time, so that a log of any length
// is read once and never held whole.
#ifndef KORVANE_CLI_REPORT_FIGUREBUILDER_H
#define KORVANE_CLI_REPORT_FIGUREBUILDER_H

#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cli/report/ReportFigures.h"

namespace cli {

class FigureBuilder {
public:
    void Add(const LoggedBoard& board);
    // The figures of every board added; the builder is spent.
    ReportFigures Finish(std::string title, std::vector<std::string> filters,
                         std::vector<SkippedLine> skipped);

private:
    struct Fixture {
        OutcomeCounts counts;
        std::vector<double> confirmedSeconds;
    };

    void FinishFixtures(ReportFigures* figures);
    void FinishSerials(ReportFigures* figures);
    void FinishHours(ReportFigures* figures) const;
    void FinishBoardTimes(ReportFigures* figures) const;

    ReportFigures figures_;
    std::map<std::pair<std::string, std::string>, Fixture> fixtures_;
    std::unordered_map<std::string, long> reasons_;
    std::unordered_map<std::string, long> firmware_;
    std::map<long long, OutcomeCounts> hours_;  // by hours since the epoch
    std::unordered_map<std::int64_t, std::vector<SerialUse>> serials_;
    std::vector<std::pair<double, BoardOutcome>> seconds_;
};

// 1, 2 or 5 times a power of ten, the least that is at least `rough`: the width of the board
// times' bins and the steps of the charts' axes.
double RoundStep(double rough);

// The rule by which a fixture's failure rate stands out, in words.
extern const char kStandOutRule[];

}  // namespace cli

#endif
