// Two builds of the shared library in one process, timed alternately on the
// same data: a change of a hot path against the build before it, where two
// separate runs would hide a difference of some percent in the machine's
// noise. Each build is loaded from its own file with dlopen (the exports of
// one never bind the other's), and Google Benchmark's random interleaving
// alternates their repetitions with those of the floor.
//
//   chanbase_bench_vs OLD.so NEW.so [benchmark flags]
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Databases.h"
#include "Fastest.h"
#include "Fixture.h"
#include "chanbase/Chanbase.h"

namespace {

using Load = ChanbaseResult (*)(const char*);
using Get = ChanbaseResult (*)(int32_t, void*, int32_t);

struct Library {
  std::string label;
  Load load = nullptr;
  Get byVisible = nullptr;
  Get byID = nullptr;
};

bool Open(const char* path, const char* label, Library* lib) {
  void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
    return false;
  }
  lib->label = label;
  lib->load = reinterpret_cast<Load>(dlsym(h, "LoadDBFromFile"));
  lib->byVisible = reinterpret_cast<Get>(dlsym(h, "GetNodeParamByVisibleIndex"));
  lib->byID = reinterpret_cast<Get>(dlsym(h, "GetNodeParamByNodeID"));
  return lib->load && lib->byVisible && lib->byID;
}

constexpr int32_t kProgs = 4000;

// The host's browse: every program by visible index, then every one by
// node ID.
void Browse(benchmark::State& state, const Library& lib) {
  ProgNodeParam rec;
  for (auto _ : state) {
    for (int32_t v = 0; v < kProgs; ++v) {
      lib.byVisible(LIST_PROG, &rec, v);
      benchmark::DoNotOptimize(rec);
    }
    for (int32_t id = 0; id < kProgs; ++id) {
      lib.byID(LIST_PROG, &rec, id);
      benchmark::DoNotOptimize(rec);
    }
  }
}

// 8000 copies of a record from a flat array: the least a read can cost.
void Floor(benchmark::State& state, const std::vector<ProgNodeParam>& progs) {
  ProgNodeParam rec;
  for (auto _ : state) {
    for (int pass = 0; pass < 2; ++pass) {
      for (const ProgNodeParam& p : progs) {
        std::memcpy(&rec, &p, sizeof rec);
        benchmark::DoNotOptimize(rec);
      }
    }
  }
}

class Collector : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Aggregate ||
          run.aggregate_name != "min")
        continue;
      times[run.run_name.function_name] =
          run.GetAdjustedRealTime() /
          benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OLD.so NEW.so [benchmark flags]\n",
                 argv[0]);
    return 2;
  }
  Library libs[2];
  if (!Open(argv[1], "old", &libs[0]) || !Open(argv[2], "new", &libs[1]))
    return 1;
  // The repetitions of the builds and the floor, shuffled among each other.
  std::vector<char*> args = {argv[0]};
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.push_back(interleave);
  for (int i = 3; i < argc; ++i) args.push_back(argv[i]);
  int n = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&n, args.data());
  chanbase_bench::StayOnThisCpu();

  chanbase_test::TempDir dir;
  const std::string path = dir.File("full.db");
  if (!chanbase_image::WriteFile(path,
                                 chanbase_bench::FullDatabase(false).Bytes()))
    return 1;
  std::vector<ProgNodeParam> progs;
  for (Library& lib : libs) {
    if (lib.load(path.c_str()) != RESULT_OK) return 1;
  }
  ProgNodeParam r;
  for (int32_t v = 0; libs[1].byVisible(LIST_PROG, &r, v) == RESULT_OK; ++v)
    progs.push_back(r);

  auto reg = [](const std::string& name, auto fn) {
    chanbase_bench::RegisterFastest(name, fn, 30, 0.05);
  };
  for (const Library& lib : libs)
    reg("browse_" + lib.label,
        [&lib](benchmark::State& s) { Browse(s, lib); });
  reg("copy_floor", [&progs](benchmark::State& s) { Floor(s, progs); });

  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  const double floor = collector.times["copy_floor"];
  const double oldT = collector.times["browse_old"];
  const double newT = collector.times["browse_new"];
  if (floor <= 0 || oldT <= 0 || newT <= 0) return 1;
  std::printf("\n4000 reads by visible index + 4000 by node ID, fastest of 30"
              " repetitions, interleaved\n");
  std::printf("  8000 copies of 172 bytes %9.1f us\n", floor * 1e6);
  std::printf("  old build                %9.1f us  %.2fx the copies\n",
              oldT * 1e6, oldT / floor);
  std::printf("  new build                %9.1f us  %.2fx the copies  "
              "(%.2fx the old)  target <= 1.5x the copies: %s\n",
              newT * 1e6, newT / floor, newT / oldT,
              newT / floor <= 1.5 ? "ok" : "MISSED");
  return 0;
}
