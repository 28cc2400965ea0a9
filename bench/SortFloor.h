// The least a sort can do, the floor both benchmark programs time a sort
// against: std::sort of the same records by the library's own compare.
#ifndef CHANBASE_BENCH_SORT_FLOOR_H_
#define CHANBASE_BENCH_SORT_FLOOR_H_

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "SortReference.h"
#include "chanbase/Chanbase.h"

namespace chanbase_bench {

// Each iteration sorts a fresh copy, the copy untimed, so every pass starts
// from the order the library would be handed.
inline void SortFloorOver(benchmark::State& state,
                          const std::vector<ProgNodeParam>& progs,
                          int32_t key) {
  std::vector<ProgNodeParam> work;
  for (auto _ : state) {
    state.PauseTiming();
    work = progs;
    state.ResumeTiming();
    std::sort(work.begin(), work.end(),
              [key](const ProgNodeParam& a, const ProgNodeParam& b) {
                return chanbase_test::ReferenceCompare(a, b, key) < 0;
              });
    benchmark::ClobberMemory();
  }
}

}  // namespace chanbase_bench

#endif  // CHANBASE_BENCH_SORT_FLOOR_H_
