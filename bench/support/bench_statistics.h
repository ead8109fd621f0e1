// The spread of repeated runs beside the median Google Benchmark reports: the fastest and the
// slowest repetition (`--benchmark_repetitions=N` gives them as NAME_min and NAME_max).
#pragma once

#include <benchmark/benchmark.h>

void AddSpread(benchmark::internal::Benchmark* benchmark);
