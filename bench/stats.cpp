// SPDX-License-Identifier: MIT
#include "bench/stats.h"

#include <algorithm>
#include <cmath>

namespace bench {

// Reduces a sample of times to single figures, each 0 for an empty sample. Percentile takes its
// sample by value because it sorts it.
double Percentile(std::vector<double> sample, double percent) {
    if (sample.empty())
        return 0;
    std::sort(sample.begin(), sample.end());
    const double rank = std::ceil(percent / 100.0 * static_cast<double>(sample.size()));
    // Ranks count from 1: 50 per cent of 5 values gives ceil(2.5) = 3, so index 2. A rank of 0
    // takes the smallest value.
    const size_t index = rank < 1 ? 0 : static_cast<size_t>(rank) - 1;
    return sample[std::min(index, sample.size() - 1)];
}

double Minimum(const std::vector<double>& sample) {
    return sample.empty() ? 0 : *std::min_element(sample.begin(), sample.end());
}

double Maximum(const std::vector<double>& sample) {
    return sample.empty() ? 0 : *std::max_element(sample.begin(), sample.end());
}

double Sum(const std::vector<double>& sample) {
    double sum = 0;
    for (double value : sample)
        sum += value;
    return sum;
}

double Mean(const std::vector<double>& sample) {
    return sample.empty() ? 0 : Sum(sample) / static_cast<double>(sample.size());
}

}  // namespace bench
