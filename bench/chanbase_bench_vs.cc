// Two builds of the shared library in one process, timed alternately on the
// same data: a change of a hot path against the build before it, where two
// separate runs would hide a difference of some percent in the machine's
// noise. Each build is loaded from its own file with dlopen (the exports of
// one never bind the other's), and Google Benchmark's random interleaving
// alternates their repetitions with those of the floors. Each figure is
// printed beside the old build's and its target.
//
//   chanbase_bench_vs OLD.so NEW.so [benchmark flags]
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Databases.h"
#include "Fastest.h"
#include "Fixture.h"
#include "LoadFloor.h"
#include "SortFloor.h"
#include "SortReference.h"
#include "chanbase/Chanbase.h"

namespace {

using Load = ChanbaseResult (*)(const char*);
using Get = ChanbaseResult (*)(int32_t, void*, int32_t);
using Select = ChanbaseResult (*)(int32_t, int32_t);
using Unselect = ChanbaseResult (*)(int32_t);

struct Library {
  std::string label;
  Load load = nullptr;
  Load save = nullptr;
  Get byVisible = nullptr;
  Get byID = nullptr;
  Select select = nullptr;
  Select moveToVisible = nullptr;
  Select sort = nullptr;
  Unselect unselectAll = nullptr;
};

bool Open(const char* path, const char* label, Library* lib) {
  void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
    return false;
  }
  lib->label = label;
  lib->load = reinterpret_cast<Load>(dlsym(h, "LoadDBFromFile"));
  lib->save = reinterpret_cast<Load>(dlsym(h, "SaveDBToFile"));
  lib->byVisible = reinterpret_cast<Get>(dlsym(h, "GetNodeParamByVisibleIndex"));
  lib->byID = reinterpret_cast<Get>(dlsym(h, "GetNodeParamByNodeID"));
  lib->select = reinterpret_cast<Select>(dlsym(h, "SelectNode"));
  lib->moveToVisible = reinterpret_cast<Select>(
      dlsym(h, "MoveSelectedNodesToPositionByVisibleIndex"));
  lib->sort = reinterpret_cast<Select>(dlsym(h, "SortSelected"));
  lib->unselectAll = reinterpret_cast<Unselect>(dlsym(h, "UnSelectAllNodes"));
  return lib->load && lib->save && lib->byVisible && lib->byID &&
         lib->select && lib->moveToVisible && lib->sort && lib->unselectAll;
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

// The load of the full database.
void LoadFile(benchmark::State& state, const Library& lib,
              const std::string& path) {
  for (auto _ : state) {
    if (lib.load(path.c_str()) != RESULT_OK) state.SkipWithError("load");
  }
}

// The least a load can do, and the payload's byte sum.
void LoadFloor(benchmark::State& state, const std::string& path) {
  for (auto _ : state) chanbase_bench::LoadFloorOnce(path.c_str(), true);
}

// The save of the full database to a file, each build to its own.
void SaveFile(benchmark::State& state, const Library& lib,
              const std::string& path, const std::string& out) {
  if (lib.load(path.c_str()) != RESULT_OK) state.SkipWithError("load");
  for (auto _ : state) {
    if (lib.save(out.c_str()) != RESULT_OK) state.SkipWithError("save");
  }
}

// The same bytes written to a temporary file with flush and sync, then
// renamed over the target: what an atomic save cannot do without.
void SaveFloor(benchmark::State& state, const std::vector<uint8_t>& bytes,
               const std::string& out) {
  const std::string temp = out + ".tmp";
  for (auto _ : state) {
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr ||
        std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
        std::fflush(f) != 0 || fsync(fileno(f)) != 0 || std::fclose(f) != 0 ||
        std::rename(temp.c_str(), out.c_str()) != 0)
      std::abort();
  }
}

// A sort of all 4000 programs by key, from an order the key does not have:
// a sort by node ID from the order by name, any other from the loaded order
// (node IDs ascending). A sort by that other key restores it between runs;
// the other benchmarks' moves leave their own order, so each repetition
// loads first.
void SortAll(benchmark::State& state, const Library& lib,
             const std::string& path, int32_t key) {
  const int32_t restoreKey = key == SORT_BY_NODEID ? SORT_BY_NAME
                                                   : SORT_BY_NODEID;
  const auto sortAll = [&lib](int32_t k) {
    for (int32_t id = 0; id < kProgs; ++id) lib.select(LIST_PROG, id);
    return lib.sort(LIST_PROG, k);
  };
  if (lib.load(path.c_str()) != RESULT_OK) state.SkipWithError("load");
  if (key == SORT_BY_NODEID) sortAll(restoreKey);
  lib.unselectAll(LIST_PROG);
  for (auto _ : state) {
    state.PauseTiming();
    for (int32_t id = 0; id < kProgs; ++id) lib.select(LIST_PROG, id);
    state.ResumeTiming();
    if (lib.sort(LIST_PROG, key) != RESULT_OK) state.SkipWithError("sort");
    state.PauseTiming();
    sortAll(restoreKey);
    lib.unselectAll(LIST_PROG);
    state.ResumeTiming();
  }
}

struct SortKey {
  int32_t key;
  const char* name;   // of the benchmarks
  const char* label;  // of the figure
};

const SortKey kSortKeys[] = {
    {SORT_BY_NODEID, "sort_nodeid", "sort 4000 by node ID"},
    {SORT_BY_NAME, "sort_name", "sort 4000 by name"},
    {SORT_BY_TP, "sort_tp", "sort 4000 by transponder"},
    {SORT_BY_SAT, "sort_sat", "sort 4000 by satellite"},
    {SORT_BY_FLAG_BIT6, "sort_flag6", "sort 4000 by flag bit 6 (2 values)"},
};

// 4000 moves of one program each, as a script of moves makes them: select
// one program by node ID, move it to a visible index. Both builds run the
// same sequence on the same database, each in its own.
void MoveOne(benchmark::State& state, const Library& lib) {
  int32_t step = 0;
  for (auto _ : state) {
    for (int32_t i = 0; i < kProgs; ++i) {
      step = (step + 1) % kProgs;
      lib.select(LIST_PROG, step * 7919 % kProgs);
      lib.moveToVisible(LIST_PROG, (step * 104729 + 17) % kProgs);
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
  const std::vector<uint8_t> bytes = chanbase_bench::FullDatabase(false).Bytes();
  if (!chanbase_image::WriteFile(path, bytes)) return 1;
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
  for (const Library& lib : libs)
    reg("load_" + lib.label,
        [&lib, &path](benchmark::State& s) { LoadFile(s, lib, path); });
  reg("load_floor", [&path](benchmark::State& s) { LoadFloor(s, path); });
  // Saves sync the file, some milliseconds each, and the sync's time varies
  // far more than the rest: as many repetitions, shorter.
  for (const Library& lib : libs) {
    const std::string out = dir.File("saved_" + lib.label);
    chanbase_bench::RegisterFastest(
        "save_" + lib.label,
        [&lib, &path, out](benchmark::State& s) {
          SaveFile(s, lib, path, out);
        },
        30, 0.02);
  }
  chanbase_bench::RegisterFastest(
      "save_floor",
      [&bytes, out = dir.File("saved_floor")](benchmark::State& s) {
        SaveFloor(s, bytes, out);
      },
      30, 0.02);
  // The floor of the sort by node ID starts from the order by name too.
  std::vector<ProgNodeParam> progsByName = progs;
  std::stable_sort(progsByName.begin(), progsByName.end(),
                   [](const ProgNodeParam& a, const ProgNodeParam& b) {
                     return chanbase_test::ReferenceCompare(a, b,
                                                            SORT_BY_NAME) < 0;
                   });
  for (const SortKey& k : kSortKeys) {
    for (const Library& lib : libs)
      reg(std::string(k.name) + "_" + lib.label,
          [&lib, &path, k](benchmark::State& s) {
            SortAll(s, lib, path, k.key);
          });
    reg(std::string(k.name) + "_floor",
        [&progs, &progsByName, k](benchmark::State& s) {
          chanbase_bench::SortFloorOver(
              s, k.key == SORT_BY_NODEID ? progsByName : progs, k.key);
        });
  }
  // The moves run on whatever order the last load and moves left; a move of
  // one program costs the same in any order of a full list.
  for (const Library& lib : libs)
    chanbase_bench::RegisterFastest(
        "move_" + lib.label, [&lib](benchmark::State& s) { MoveOne(s, lib); },
        10, 0.01);

  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  const auto t = [&collector](const std::string& name) {
    const auto it = collector.times.find(name);
    return it == collector.times.end() ? -1.0 : it->second;
  };
  struct Figure {
    std::string label;
    std::string op;     // op_old and op_new
    std::string floor;  // empty: none
    double maxRatio;    // of the floor; 0: no target
  };
  std::vector<Figure> figures = {
      {"4000 reads by visible index + 4000 by node ID", "browse",
       "copy_floor", 1.35},
      {"load (full database)", "load", "load_floor", 1.3},
      {"save to file", "save", "save_floor", 0},
  };
  for (const SortKey& k : kSortKeys)
    figures.push_back({k.label, k.name, std::string(k.name) + "_floor", 0});
  figures.push_back({"4000 moves of one program each", "move", "", 0});
  std::printf("\nthe build of BENCH_BASE (old) and this one (new), alternated,"
              " the fastest repetition of each\n");
  std::printf("%-46s %10s %10s %10s %7s %7s  %s\n", "", "floor", "old", "new",
              "old/fl", "new/fl", "target");
  int missed = 0;
  for (const Figure& f : figures) {
    const double oldT = t(f.op + "_old");
    const double newT = t(f.op + "_new");
    const double fl = !f.floor.empty() ? t(f.floor) : -1;
    if (oldT <= 0 || newT <= 0 || (!f.floor.empty() && fl <= 0)) return 1;
    char floorText[16] = "-", oldRatio[16] = "-", newRatio[16] = "-";
    std::string target = "-";
    if (fl > 0) {
      std::snprintf(floorText, sizeof floorText, "%.1f us", fl * 1e6);
      std::snprintf(oldRatio, sizeof oldRatio, "%.2fx", oldT / fl);
      std::snprintf(newRatio, sizeof newRatio, "%.2fx", newT / fl);
    }
    if (f.maxRatio > 0) {
      char buf[48];
      const bool ok = newT / fl <= f.maxRatio;
      std::snprintf(buf, sizeof buf, "new <= %.2fx the floor  %s", f.maxRatio,
                    ok ? "ok" : "MISSED");
      target = buf;
      if (!ok) ++missed;
    }
    std::printf("%-46s %10s %7.1f us %7.1f us %7s %7s  %s  (new %.2fx the old)\n",
                f.label.c_str(), floorText, oldT * 1e6, newT * 1e6, oldRatio, newRatio,
                target.c_str(), newT / oldT);
  }
  std::printf("%d target(s) missed\n", missed);
  return 0;
}
