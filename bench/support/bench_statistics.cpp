/*
 * Registers two statistics functions that Google Benchmark runs over the values of the
 * repetitions.
 */
#include "support/bench_statistics.h"

#include <algorithm>
#include <vector>

namespace {

double Smallest(const std::vector<double>& values) {
  // For an empty vector min_element returns end(), which must not be dereferenced.
  return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

double Largest(const std::vector<double>& values) {
  return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

}  // namespace

void AddSpread(benchmark::internal::Benchmark* benchmark) {
  benchmark->ComputeStatistics("min", Smallest);
  benchmark->ComputeStatistics("max", Largest);
}
