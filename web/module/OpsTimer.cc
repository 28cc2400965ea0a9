#include "OpsTimer.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "chanbase/Chanbase.h"

namespace chanbase_web {

namespace {

using Clock = std::chrono::steady_clock;

// Batches of reps calls, so that a browser's coarse clock still resolves
// them; the fastest batch of five.
template <class F>
double Best(F f, int reps) {
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    const auto start = Clock::now();
    for (int i = 0; i < reps; ++i) f();
    const std::chrono::duration<double> took = Clock::now() - start;
    best = std::min(best, took.count() / reps);
  }
  return best;
}

int32_t g_sink = 0;

// Tells the compiler that the record read is looked at: where the timer and
// the library are one program (WebAssembly, linked with LTO) it would
// otherwise drop the copies of records that nothing reads.
void Seen(const void* p) { asm volatile("" : : "r"(p) : "memory"); }

}  // namespace

std::vector<OpTime> TimeOps(const std::string& file, const std::string& out) {
  const char* path = file.c_str();
  auto load = [&] { g_sink += LoadDBFromFile(path); };
  std::vector<OpTime> times;
  const double loadTime = Best(load, 20);
  times.push_back({"load (full database)", loadTime});
  // The load's first step alone: the whole file into memory.
  std::vector<unsigned char> bytes(1 << 20);
  times.push_back({"read the file whole (fread)", Best([&] {
                     std::FILE* f = std::fopen(path, "rb");
                     if (f == nullptr) return;
                     g_sink += static_cast<int32_t>(
                         std::fread(bytes.data(), 1, bytes.size(), f));
                     std::fclose(f);
                   }, 20)});
  // An edit is timed alone, each time on a database just loaded.
  auto edit = [&](const char* name, auto op) {
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
      std::chrono::duration<double> total{0};
      for (int i = 0; i < 10; ++i) {
        load();
        const auto start = Clock::now();
        op();
        total += Clock::now() - start;
      }
      best = std::min(best, total.count() / 10);
    }
    times.push_back({name, best});
  };

  load();
  ProgNodeParam rec;
  times.push_back({"browse 4000 by visible index", Best([&] {
                     for (int32_t v = 0; v < 4000; ++v) {
                       g_sink += GetNodeParamByVisibleIndex(LIST_PROG, &rec, v);
                       Seen(&rec);
                     }
                   }, 20)});
  times.push_back({"browse 4000 by node ID", Best([&] {
                     for (int32_t id = 0; id < 4000; ++id) {
                       g_sink += GetNodeParamByNodeID(LIST_PROG, &rec, id);
                       Seen(&rec);
                     }
                   }, 20)});
  times.push_back({"select all 4000, unselect", Best([&] {
                     for (int32_t id = 0; id < 4000; ++id)
                       g_sink += SelectNode(LIST_PROG, id);
                     g_sink += UnSelectAllNodes(LIST_PROG);
                   }, 20)});
  auto sortAll = [&](int32_t key) {
    for (int32_t id = 0; id < 4000; ++id) g_sink += SelectNode(LIST_PROG, id);
    g_sink += SortSelected(LIST_PROG, key);
  };
  edit("sort 4000 by node ID", [&] { sortAll(SORT_BY_NODEID); });
  edit("sort 4000 by name", [&] { sortAll(SORT_BY_NAME); });
  edit("sort 4000 by transponder", [&] { sortAll(SORT_BY_TP); });
  edit("sort 4000 by satellite", [&] { sortAll(SORT_BY_SAT); });
  edit("select 500, move by visible index", [&] {
    for (int32_t id = 0; id < 4000; id += 8) g_sink += SelectNode(LIST_PROG, id);
    g_sink += MoveSelectedNodesToPositionByVisibleIndex(LIST_PROG, 0);
  });
  edit("delete a satellite with its programs", [&] {
    g_sink += DeleteNodesOfSat(LIST_PROG, 5);
    g_sink += DeleteNodesOfSat(LIST_TP, 5);
    g_sink += SelectNode(LIST_SAT, 5);
    g_sink += DeleteSelectedNodes(LIST_SAT);
  });
  load();
  times.push_back({"save to file", Best([&] {
                     g_sink += SaveDBToFile(out.c_str());
                   }, 10)});
  return times;
}

}  // namespace chanbase_web
