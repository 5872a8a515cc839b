// SPDX-License-Identifier: MIT
// Order statistics of a sample of times, for figures that must not hide their tail.
#ifndef KORVANE_BENCH_STATS_H
#define KORVANE_BENCH_STATS_H

#include <vector>

namespace bench {

// The value below which `percent` of the sample lies, by nearest rank (50: the median of an odd
// sample, 100: the maximum). 0 for an empty sample.
double Percentile(std::vector<double> sample, double percent);

inline double Median(const std::vector<double>& sample) {
    return Percentile(sample, 50);
}
double Minimum(const std::vector<double>& sample);
double Maximum(const std::vector<double>& sample);
double Sum(const std::vector<double>& sample);
double Mean(const std::vector<double>& sample);

}  // namespace bench

#endif
