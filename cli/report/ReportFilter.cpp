// SPDX-License-Identifier: MIT
#include "cli/report/ReportFilter.h"

#include "cli/output/BoardRecord.h"

namespace cli {

// Selects boards by the filters that are set, all of which must agree, and puts the same filters
// into words; an unset filter lets every board pass.
bool ReportFilter::Takes(const LoggedBoard& board) const {
    if (order && board.order != *order)
        return false;
    if (station && board.station != *station)
        return false;
    // Must precede the two comparisons, which dereference the time unchecked.
    if ((since || until) && !board.time)
        return false;
    if (since && *board.time < *since)
        return false;
    return !(until && *board.time >= *until);
}

std::vector<std::string> ReportFilter::Words() const {
    std::vector<std::string> words;
    if (order)
        words.push_back("order " + *order);
    if (station)
        words.push_back("station " + *station);
    if (since)
        words.push_back("since " + IsoTimeUtc(*since));
    if (until)
        words.push_back("until " + IsoTimeUtc(*until));
    return words;
}

}  // namespace cli
