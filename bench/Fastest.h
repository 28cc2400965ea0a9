// How the benchmark programs register what they time: microseconds of real
// time, and of each benchmark only its fastest repetition (the one least
// disturbed by whatever else the machine runs), as the aggregate "min".
#ifndef CHANBASE_BENCH_FASTEST_H_
#define CHANBASE_BENCH_FASTEST_H_

#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <string>
#include <vector>

namespace chanbase_bench {

template <class Fn>
benchmark::internal::Benchmark* RegisterFastest(const std::string& name, Fn fn,
                                                int repetitions,
                                                double minSeconds) {
  return benchmark::RegisterBenchmark(name.c_str(), fn)
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime()
      ->MinTime(minSeconds)
      ->Repetitions(repetitions)
      ->ComputeStatistics("min",
                          [](const std::vector<double>& v) {
                            return *std::min_element(v.begin(), v.end());
                          })
      ->ReportAggregatesOnly(true);
}

// One CPU for the whole run: an operation and its floor then meet the same
// caches, and no migration lands in the middle of either.
inline void StayOnThisCpu() {
  const int cpu = sched_getcpu();
  if (cpu < 0) return;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  sched_setaffinity(0, sizeof one, &one);
}

}  // namespace chanbase_bench

#endif  // CHANBASE_BENCH_FASTEST_H_
