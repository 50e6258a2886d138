// SPDX-License-Identifier: MIT
#pragma once
// Small statistics and number formatting for the tables.

#include <string>
#include <vector>

namespace runner {

double median(std::vector<double> values);
/// Nearest-rank percentile, p in [0, 100].
double percentile(std::vector<double> values, double p);
/// The median of a[i] / b[i] over pairs taken side by side.
double medianRatio(const std::vector<double>& a, const std::vector<double>& b);
/// Fixed-point text with the given number of decimals.
std::string fixed(double value, int decimals);

}  // namespace runner
