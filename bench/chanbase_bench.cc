// Every host operation of the library next to its floor: the least work
// that gives the same bytes, done the plainest way on flat arrays, in the
// same binary on the same data. Host operations go through the shared
// library's exports, as a host calls them. Prints a table of times, floors
// and ratios, and one of how operations grow with the number of records.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "Checksum.h"
#include "Databases.h"
#include "Fastest.h"
#include "Dbmanagement.h"
#include "Fileformat.h"
#include "Fixture.h"
#include "LoadFloor.h"
#include "SortFloor.h"
#include "SortReference.h"
#include "chanbase/Chanbase.h"

namespace {

namespace fmt = chanbase::format;
using chanbase::CDBManagement;
using chanbase_image::DbImage;

using chanbase_bench::FullDatabase;
using chanbase_bench::kProgs;

// The sort's hard inputs: the names of every program, in slot order, of a
// database whose node IDs ascend with the slot.
struct SortCase {
  const char* name;   // the benchmark's
  const char* label;  // the table's
  // Called once for each slot p from 0 to kProgs - 1; the result becomes the name of the program
  // in that slot.
  std::string (*programName)(int p);
};

// Writes p in decimal from the right into a string of zeros, so the byte order of the results is
// their numeric order: Digits(42, 4) puts '2', then '4', and gives "0042". Digits beyond the width
// are dropped, so width must fit the largest p; four hold 3999.
std::string Digits(int p, int width) {
  std::string s(width, '0');
  for (int i = width - 1; i >= 0 && p > 0; --i, p /= 10)
    s[i] = static_cast<char>('0' + p % 10);
  return s;
}

// A new entry is enough to add a case: main builds its database and registers it under name and,
// for the floor, "std_" + name, and PrintTables looks up the same two strings. The lambdas must
// stay without captures to convert to the plain function pointer.
const SortCase kSortCases[] = {
    {"sort_short_in_order", "sort 4000, short names in order",
     [](int p) { return "P" + Digits(p, 4); }},
    {"sort_one_short_name", "sort 4000, one short name for all",
     [](int) { return std::string("News"); }},
    {"sort_one_long_name", "sort 4000, one 63-byte name for all",
     [](int) { return std::string(63, 'L'); }},
    {"sort_long_prefix_in_order", "sort 4000, 63 bytes in order, 58 alike",
     [](int p) { return std::string(58, 'C') + Digits(p, 5); }},
};

// The inputs shared by the benchmarks, filled in main before anything runs and only read
// afterwards. The byte vectors hold exactly what was written to the two files, so a floor can
// start from the image without reading it back.
struct Files {
  chanbase_test::TempDir dir;
  std::string random;   // FullDatabase(false)
  std::string ordered;  // FullDatabase(true)
  std::vector<uint8_t> randomBytes;
  std::vector<uint8_t> orderedBytes;
  std::map<std::string, std::string> sortCases;  // by SortCase::name
};
// Benchmark functions receive only a State, so they reach the inputs through this pointer. It
// points at a local of main and is set before the run starts; it must not be used outside that
// run.
Files* g_files = nullptr;

// The records as the lists hold them after a load, in list order.
template <class Rec>
std::vector<Rec> VisibleRecords(int32_t kind) {
  // Rec must be the record type that belongs to kind, because the call fills r according to kind
  // and nothing here checks the match.
  std::vector<Rec> out;
  Rec r;
  // The list's length is not asked for: the first index that does not return RESULT_OK ends the
  // walk. An empty list gives an empty vector.
  for (int32_t v = 0; GetNodeParamByVisibleIndex(kind, &r, v) == RESULT_OK; ++v)
    out.push_back(r);
  return out;
}

struct Records {
  std::vector<SatNodeParam> sats;
  std::vector<TPNodeParam> tps;
  std::vector<ProgNodeParam> progs;
};

// Loads through the exports, so it also replaces the database that the exported operations work
// on. Call it before the timed loop, never between edits whose result still matters.
Records LoadedRecords(const std::string& path) {
  if (LoadDBFromFile(path.c_str()) != RESULT_OK) std::abort();
  return {VisibleRecords<SatNodeParam>(LIST_SAT),
          VisibleRecords<TPNodeParam>(LIST_TP),
          VisibleRecords<ProgNodeParam>(LIST_PROG)};
}

// The exported functions share one database, and the benchmarks that edit it leave it changed.
// Loading first gives each run the same start, and aborting on failure keeps a benchmark from
// timing the wrong data.
void MustLoad(const std::string& path) {
  if (LoadDBFromFile(path.c_str()) != RESULT_OK) std::abort();
}

// ---- Load ------------------------------------------------------------------

void BM_Load(benchmark::State& state) {
  // Each iteration loads over the database left by the one before, so replacing a full database is
  // part of the measured time.
  for (auto _ : state) {
    benchmark::DoNotOptimize(LoadDBFromFile(g_files->random.c_str()));
  }
}

// Read the file into a buffer, copy every slot into flat arrays.
void BM_LoadFloor(benchmark::State& state) {
  for (auto _ : state)
    chanbase_bench::LoadFloorOnce(g_files->random.c_str(), false);
}

// ---- Save ------------------------------------------------------------------

void BM_SaveInMemory(benchmark::State& state) {
  // The image is prepared by a method of the class and not by an exported function, so this
  // benchmark needs its own object. Its load stands outside the loop and is not timed.
  CDBManagement db;
  if (db.LoadDBFromFile(g_files->random.c_str()) != RESULT_OK) std::abort();
  for (auto _ : state) {
    benchmark::DoNotOptimize(db.PrepareSaveImage());
  }
}

// Packs the records into slots 0, 1, 2 and so on, and marks each slot as used in the bitmap,
// lowest bit first: record 10 sets bit 2 of byte 1. There must be no more than slotCount records,
// and Rec must be at least slotSize bytes long.
template <class Rec>
void WriteRegion(uint8_t* payload, const fmt::RegionLayout& r,
                 const std::vector<Rec>& recs) {
  uint8_t* region = payload + r.payloadOffset;
  uint8_t* bitmap = region + r.bitmapOffset;
  uint8_t* slots = region + r.slotsOffset;
  // The bits are ORed in below, so without this clearing the bits of the previous iteration would
  // stay set.
  std::memset(bitmap, 0, r.bitmapBytes);
  // The cast makes the product a size_t multiplication instead of one in the layout's narrower
  // type.
  std::memset(slots, 0, static_cast<size_t>(r.slotSize) * r.slotCount);
  for (size_t i = 0; i < recs.size(); ++i) {
    std::memcpy(slots + i * r.slotSize, &recs[i], r.slotSize);
    bitmap[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
  }
}

// The byte sum of the payload in the fastest loop at hand, the library's.
uint32_t SumBytes(const uint8_t* p, size_t n) {
  return chanbase::ByteSum(p, static_cast<int32_t>(n));
}

// Clear and copy the three regions, sum the payload, write the header.
void BM_SaveInMemoryFloor(benchmark::State& state) {
  const Records recs = LoadedRecords(g_files->random);
  // Starting from a copy of the real file means the header is already complete; the loop has to
  // rewrite only its two checksum bytes.
  std::vector<uint8_t> image = g_files->randomBytes;
  uint8_t* payload = image.data() + fmt::kHeaderSize;
  const size_t n = image.size() - fmt::kHeaderSize;
  for (auto _ : state) {
    WriteRegion(payload, fmt::kSatRegion, recs.sats);
    WriteRegion(payload, fmt::kTPRegion, recs.tps);
    WriteRegion(payload, fmt::kProgRegion, recs.progs);
    // The checksum is the payload's byte sum plus the seed, cut to 16 bits and stored low byte
    // first. A total of 0x12345 would be stored as 0x45, 0x23. The sum must come after the three
    // regions are written, since it covers them.
    const uint32_t sum = SumBytes(payload, n) + fmt::kChecksumSeed;
    image[0] = static_cast<uint8_t>(sum);
    image[1] = static_cast<uint8_t>(sum >> 8);
    // Nothing reads the image afterwards; this makes the compiler treat the writes as seen, so it
    // cannot drop them.
    benchmark::ClobberMemory();
  }
}

// The load is outside the loop, so only the save is timed. All iterations save to the same name,
// so from the second on the target already exists.
void BM_SaveFile(benchmark::State& state) {
  MustLoad(g_files->random);
  const std::string out = g_files->dir.File("saved");
  for (auto _ : state) {
    if (SaveDBToFile(out.c_str()) != RESULT_OK) std::abort();
  }
}

// Write the same bytes to a temporary file with flush and sync, then rename
// it over the target.
void BM_SaveFileFloor(benchmark::State& state) {
  const std::string out = g_files->dir.File("floor");
  // The temporary file sits beside the target because rename cannot move a file between file
  // systems.
  const std::string temp = out + ".tmp";
  const std::vector<uint8_t>& bytes = g_files->randomBytes;
  for (auto _ : state) {
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    // The order matters: fflush hands the stdio buffer to the kernel, and only then can fsync push
    // those bytes to the disk; the rename comes last, so the target name never refers to a
    // half-written file. The || chain stops at the first step that fails.
    if (f == nullptr ||
        std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
        std::fflush(f) != 0 || fsync(fileno(f)) != 0 || std::fclose(f) != 0 ||
        std::rename(temp.c_str(), out.c_str()) != 0)
      std::abort();
  }
}

// ---- Browsing ----------------------------------------------------------------

void BM_BrowseVisible(benchmark::State& state) {
  // Google Benchmark may call this function several times, to find the iteration count and for
  // each repetition; the load before the loop runs each time and is not timed.
  MustLoad(g_files->random);
  ProgNodeParam rec;
  for (auto _ : state) {
    // One iteration is 4000 reads, so the reported time is for the whole list and not for one
    // record. The floor copies the same number.
    for (int32_t v = 0; v < kProgs; ++v) {
      GetNodeParamByVisibleIndex(LIST_PROG, &rec, v);
      benchmark::DoNotOptimize(rec);
    }
  }
}

void BM_BrowseID(benchmark::State& state) {
  MustLoad(g_files->random);
  ProgNodeParam rec;
  for (auto _ : state) {
    // In the random database the program numbers equal the slots, so the IDs 0 to 3999 all exist
    // and come up in ascending order.
    for (int32_t id = 0; id < kProgs; ++id) {
      GetNodeParamByNodeID(LIST_PROG, &rec, id);
      benchmark::DoNotOptimize(rec);
    }
  }
}

// Copy 4000 program records from a flat array.
void BM_BrowseFloor(benchmark::State& state) {
  // The records are copied out in list order before timing starts, so the loop touches only a
  // contiguous array and makes no library call.
  const std::vector<ProgNodeParam> progs =
      LoadedRecords(g_files->random).progs;
  ProgNodeParam rec;
  for (auto _ : state) {
    for (const ProgNodeParam& p : progs) {
      std::memcpy(&rec, &p, sizeof rec);
      benchmark::DoNotOptimize(rec);
    }
  }
}

// ---- Editing -----------------------------------------------------------------

void BM_SelectAll(benchmark::State& state) {
  MustLoad(g_files->random);
  for (auto _ : state) {
    for (int32_t id = 0; id < kProgs; ++id) SelectNode(LIST_PROG, id);
    // Clears the selection so that the next iteration again selects nodes that are not selected
    // yet.
    UnSelectAllNodes(LIST_PROG);
  }
}

void BM_DeleteRefill(benchmark::State& state) {
  MustLoad(g_files->random);
  ProgNodeParam rec = LoadedRecords(g_files->random).progs[0];
  for (auto _ : state) {
    // The even IDs from 0 to 3998 are 2000 nodes, and the loop below adds kProgs / 2 = 2000
    // records, so the additions match the deletions in number.
    for (int32_t id = 0; id < kProgs; id += 2) SelectNode(LIST_PROG, id);
    DeleteSelectedNodes(LIST_PROG);
    for (int32_t i = 0; i < kProgs / 2; ++i) AddNode(LIST_PROG, &rec);
  }
}

void BM_MoveByID(benchmark::State& state) {
  MustLoad(g_files->random);
  for (auto _ : state) {
    // Every eighth ID makes 4000 / 8 = 500 nodes. The target ID 1999 is 249 * 8 + 7, so the target
    // node is never one of those being moved.
    for (int32_t id = 0; id < kProgs; id += 8) SelectNode(LIST_PROG, id);
    MoveSelectedNodesToPositionByID(LIST_PROG, 1999);
  }
}

void BM_MoveByVisible(benchmark::State& state) {
  MustLoad(g_files->random);
  for (auto _ : state) {
    for (int32_t id = 0; id < kProgs; id += 8) SelectNode(LIST_PROG, id);
    // Here 1999 is a position near the middle of the list, not an ID, so the node found there may
    // itself be selected. The order is not restored between iterations; each move starts from the
    // list the last one left.
    MoveSelectedNodesToPositionByVisibleIndex(LIST_PROG, 1999);
  }
}

// ---- Sort --------------------------------------------------------------------


// Sorts n programs of the database at path by key. The records go back to
// their first order between runs by a sort by restoreKey, which the
// database has in order.
void SortFile(benchmark::State& state, const std::string& path,
              int restoreKey, int key, int n) {
  MustLoad(path);
  const std::vector<ProgNodeParam> before = VisibleRecords<ProgNodeParam>(
      LIST_PROG);
  std::vector<int32_t> ids;
  // Takes n records evenly spread over the list: for n = 250 the step is 16 and the indexes run 0,
  // 16, up to 3984. n must lie between 1 and kProgs; a larger n would make the step 0 and pick the
  // first record every time.
  for (int i = 0; i < n; ++i) ids.push_back(before[i * (kProgs / n)].NodeID);
  for (auto _ : state) {
    state.PauseTiming();
    // IDs are kept instead of visible indexes because a sort changes the indexes. Selecting is
    // done with the clock stopped, so only the sort is measured.
    for (int32_t id : ids) SelectNode(LIST_PROG, id);
    state.ResumeTiming();
    if (SortSelected(LIST_PROG, key) != RESULT_OK) std::abort();
    state.PauseTiming();
    // When both keys are the same, the list was in order before the sort and still is, so there is
    // nothing to restore. That is the case of sort_worst, which measures sorting names already in
    // order.
    if (key != restoreKey) {
      for (int32_t id : ids) SelectNode(LIST_PROG, id);
      SortSelected(LIST_PROG, restoreKey);
    }
    // The clock must be running again when the iteration ends, to match the state in which the
    // next one begins.
    state.ResumeTiming();
  }
}

// The random database's node IDs ascend, the ordered one's names.
void SortBench(benchmark::State& state, bool ordered, int key, int n) {
  SortFile(state, ordered ? g_files->ordered : g_files->random,
           ordered ? SORT_BY_NAME : SORT_BY_NODEID, key, n);
}

// std::sort of the same records by the same compare.
void SortFloorOf(benchmark::State& state, const std::string& path, int key,
                 int n) {
  const std::vector<ProgNodeParam> all = LoadedRecords(path).progs;
  std::vector<ProgNodeParam> recs;
  // The same step as in SortFile, so the floor sorts the same n records from the same starting
  // order.
  for (int i = 0; i < n; ++i) recs.push_back(all[i * (kProgs / n)]);
  chanbase_bench::SortFloorOver(state, recs, key);
}

void SortFloor(benchmark::State& state, bool ordered, int key, int n) {
  SortFloorOf(state, ordered ? g_files->ordered : g_files->random, key, n);
}

// ---- Growth --------------------------------------------------------------------

// A database of n programs that a host built by AddNode, with no file: the
// list holds exactly n nodes.
std::unique_ptr<CDBManagement> BuiltByAddNode(int n, bool ordered) {
  // The first n records in list order are used, so n must not exceed kProgs. With ordered set they
  // are the n lowest names, already ascending.
  const std::vector<ProgNodeParam> progs =
      LoadedRecords(ordered ? g_files->ordered : g_files->random).progs;
  auto db = std::make_unique<CDBManagement>();
  for (int i = 0; i < n; ++i) {
    // AddNode takes a pointer to a record that is not const, so it gets a copy and progs stays as
    // loaded.
    ProgNodeParam r = progs[i];
    if (db->AddNode(LIST_PROG, &r) != RESULT_OK) std::abort();
  }
  return db;
}

void GrowAdd(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<ProgNodeParam> progs =
      LoadedRecords(g_files->random).progs;
  std::unique_ptr<CDBManagement> db;
  for (auto _ : state) {
    state.PauseTiming();
    // Assigning here destroys the previous iteration's full database while the clock is stopped;
    // only the additions to an empty one are timed.
    db = std::make_unique<CDBManagement>();
    state.ResumeTiming();
    for (int i = 0; i < n; ++i) {
      ProgNodeParam r = progs[i];
      db->AddNode(LIST_PROG, &r);
    }
  }
}

void GrowBrowse(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto db = BuiltByAddNode(n, false);
  ProgNodeParam rec;
  for (auto _ : state) {
    for (int32_t v = 0; v < n; ++v) {
      db->GetNodeParamByVisibleIndex(LIST_PROG, &rec, v);
      benchmark::DoNotOptimize(rec);
    }
  }
}

void GrowSelectAll(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto db = BuiltByAddNode(n, false);
  for (auto _ : state) {
    for (int32_t id = 0; id < n; ++id) db->SelectNode(LIST_PROG, id);
    db->UnSelectAllNodes(LIST_PROG);
  }
}

void GrowDeleteRefill(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto db = BuiltByAddNode(n, false);
  // The refill uses zeroed records, unlike BM_DeleteRefill, which adds copies of a real program.
  ProgNodeParam rec{};
  for (auto _ : state) {
    for (int32_t id = 0; id < n; id += 2) db->SelectNode(LIST_PROG, id);
    db->DeleteSelectedNodes(LIST_PROG);
    for (int32_t i = 0; i < n / 2; ++i) db->AddNode(LIST_PROG, &rec);
  }
}

void GrowMoveByID(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto db = BuiltByAddNode(n, false);
  for (auto _ : state) {
    for (int32_t id = 0; id < n; id += 8) db->SelectNode(LIST_PROG, id);
    // The target is the middle of the ID range, as 1999 is for 4000. Since n / 2 - 1 is not a
    // multiple of 8 at the registered sizes (499, 999 and 1999), the target node is not among the
    // selected ones.
    db->MoveSelectedNodesToPositionByID(LIST_PROG, n / 2 - 1);
  }
}

void GrowMoveByVisible(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto db = BuiltByAddNode(n, false);
  for (auto _ : state) {
    for (int32_t id = 0; id < n; id += 8) db->SelectNode(LIST_PROG, id);
    db->MoveSelectedNodesToPositionByVisibleIndex(LIST_PROG, n / 2 - 1);
  }
}

void GrowSortInOrder(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // The names are added in ascending order and a sort by name keeps them so; unlike SortFile, this
  // loop therefore needs no restoring sort.
  auto db = BuiltByAddNode(n, true);
  for (auto _ : state) {
    state.PauseTiming();
    for (int32_t id = 0; id < n; ++id) db->SelectNode(LIST_PROG, id);
    state.ResumeTiming();
    db->SortSelected(LIST_PROG, SORT_BY_NAME);
  }
}

// ---- Report --------------------------------------------------------------------

// Collects the fastest repetition of every benchmark (the one least
// disturbed by whatever else the machine runs, for the operation and its
// floor alike), prints a line per benchmark to stderr as it goes, and
// nothing else.
class Collector : public benchmark::BenchmarkReporter {
 public:
  // Returning false here would make the library run no benchmarks.
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // A failed run leaves no entry in times, and the tables then treat the benchmark as not run.
      if (run.error_occurred) continue;
      // Drops the mean, median and deviation that the library computes by itself. A run that is
      // not an aggregate passes as well, and a later run of the same name overwrites an earlier
      // one.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "min")
        continue;
      // The adjusted time is per iteration and in the run's own unit, so it is divided by the
      // units per second: 1500 us / 1e6 gives 0.0015 s.
      const double seconds = run.GetAdjustedRealTime() /
                             benchmark::GetTimeUnitMultiplier(run.time_unit);
      // Built from the function name and the arguments only, without the suffixes for minimum
      // time, repetitions or real time, so it matches the strings PrintTables looks up, such as
      // "grow_add/1000".
      const std::string name = run.run_name.function_name +
                               (run.run_name.args.empty()
                                    ? ""
                                    : "/" + run.run_name.args);
      times[name] = seconds;
      std::fprintf(stderr, "  %-34s %12.1f us\n", name.c_str(),
                   seconds * 1e6);
    }
  }
  std::map<std::string, double> times;
};

// Switches unit at one millisecond: 0.0015 becomes "1.50 ms" and 0.0005 becomes "500.0 us".
std::string Time(double s) {
  char buf[32];
  if (s >= 1e-3) std::snprintf(buf, sizeof buf, "%.2f ms", s * 1e3);
  else std::snprintf(buf, sizeof buf, "%.1f us", s * 1e6);
  return buf;
}

// op and floor are keys into Collector's times. If both limits are set, the ratio is the one that
// is checked.
struct Row {
  std::string label;
  std::string op;
  std::string floor;   // empty: none
  double maxRatio;     // 0: no ratio target
  double maxSeconds;   // 0: no time target
};

// Returns the number of missed targets; main does not use it, so a miss shows in the printed text
// and not in the exit status.
int PrintTables(const std::map<std::string, double>& t) {
  // A benchmark that did not run, for example because a filter left it out, gives -1, which no
  // real time can be.
  auto get = [&](const std::string& name) {
    auto it = t.find(name);
    return it == t.end() ? -1.0 : it->second;
  };
  // The number after "sort_key/" is the numeric SORT_BY_ value that main appends when registering.
  // Time limits are in seconds, so 0.020 is 20 ms.
  std::vector<Row> rows = {
      {"load (full database)", "load", "load_floor", 1.5, 0},
      {"save, in memory", "save_memory", "save_memory_floor", 1.5, 0},
      {"save to file", "save_file", "save_file_floor", 0, 0},
      {"browse 4000 by visible index", "browse_visible", "browse_floor", 2, 0},
      {"browse 4000 by node ID", "browse_id", "browse_floor", 2, 0},
      {"sort 4000 by node ID", "sort_key/0", "std_sort_key/0", 2, 0},
      {"sort 4000 by name", "sort_key/1", "std_sort_key/1", 2, 0},
      {"sort 4000 by transponder", "sort_key/2", "std_sort_key/2", 2, 0},
      {"sort 4000 by satellite", "sort_key/3", "std_sort_key/3", 2, 0},
      {"sort 4000 by flag bit 6 (2 values)", "sort_key/4", "std_sort_key/4", 0,
       0.020},
      {"sort 4000, names in order", "sort_worst", "std_sort_worst", 0,
       0.020},
  };
  for (const SortCase& c : kSortCases)
    rows.push_back({c.label, c.name, std::string("std_") + c.name, 0, 0.020});
  for (Row r : std::vector<Row>{
      {"select all 4000, unselect", "select_all", "", 0, 0},
      {"delete every 2nd, refill (AddNode)", "delete_refill", "", 0, 0},
      {"select 500, move by node ID", "move_id", "", 0, 0},
      {"select 500, move by visible index", "move_visible", "", 0, 0},
  })
    rows.push_back(r);
  // These sizes must match the ones main registers for sort_n; a size missing there is silently
  // left out of the table. The full 4000 is already present as sort_key/1.
  for (int n : {250, 500, 1000, 2000}) {
    rows.push_back({"sort " + std::to_string(n) + " of 4000 by name",
                    "sort_n/" + std::to_string(n),
                    "std_sort_n/" + std::to_string(n), 0, 0});
  }

  int missed = 0;
  std::printf("\n%-38s %11s %11s %8s  %s\n", "operation", "time", "floor",
              "ratio", "target");
  for (const Row& r : rows) {
    const double op = get(r.op);
    // An operation without a time gets no row and does not count as a miss.
    if (op < 0) continue;
    const double fl = r.floor.empty() ? -1 : get(r.floor);
    std::string ratio = "-";
    if (fl > 0) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%.2fx", op / fl);
      ratio = buf;
    }
    std::string target;
    bool ok = true;
    if (r.maxRatio > 0) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "<= %.1fx", r.maxRatio);
      target = buf;
      // A ratio target needs its floor: if only the operation ran, the row counts as missed. The
      // check uses the unrounded ratio, so 1.504 prints as 1.50x and still misses a limit of 1.5.
      ok = fl > 0 && op / fl <= r.maxRatio;
    } else if (r.maxSeconds > 0) {
      target = "< " + Time(r.maxSeconds);
      ok = op < r.maxSeconds;
    }
    if (!target.empty()) target = "  " + target + (ok ? "  ok" : "  MISSED");
    if (!ok) ++missed;
    std::printf("%-38s %11s %11s %8s%s\n", r.label.c_str(), Time(op).c_str(),
                fl > 0 ? Time(fl).c_str() : "-", ratio.c_str(),
                target.c_str());
  }

  // Growth: time at each size and the factor per doubling of the size
  // (2 is linear, 4 quadratic).
  struct Growth {
    const char* label;
    const char* name;
  };
  const Growth growth[] = {
      {"sort n of 4000 by name", "sort_n"},
      {"std::sort n by name", "std_sort_n"},
      {"AddNode n into an empty list", "grow_add"},
      {"browse n by visible index", "grow_browse"},
      {"select all n, unselect", "grow_select_all"},
      {"delete every 2nd of n, refill", "grow_delete_refill"},
      {"select n/8, move by node ID", "grow_move_id"},
      {"select n/8, move by visible index", "grow_move_visible"},
      {"sort n, names in order (worst)", "grow_sort_in_order"},
  };
  // The grow_ benchmarks run only at 1000, 2000 and 4000, so their first two columns stay blank.
  const int sizes[] = {250, 500, 1000, 2000, 4000};
  std::printf("\n%-38s", "growth with n records");
  for (int n : sizes) std::printf(" %10s", ("n=" + std::to_string(n)).c_str());
  std::printf(" %9s\n", "x/doubling");
  for (const Growth& g : growth) {
    double first = -1, last = -1;
    int firstN = 0, lastN = 0;
    std::string line;
    for (int n : sizes) {
      double s = get(std::string(g.name) + "/" + std::to_string(n));
      // No sort_n/4000 is registered, because sort_key/1 is that same sort by name of all programs
      // in the random database; its time fills the last column.
      if (std::string(g.name) == "sort_n" && n == 4000) s = get("sort_key/1");
      if (std::string(g.name) == "std_sort_n" && n == 4000)
        s = get("std_sort_key/1");
      char buf[16];
      std::snprintf(buf, sizeof buf, " %10s", s < 0 ? "" : Time(s).c_str());
      line += buf;
      if (s < 0) continue;
      // Keeps the smallest and the largest size that have a time; gaps between them do not matter.
      if (first < 0) first = s, firstN = n;
      last = s, lastN = n;
    }
    if (first < 0) continue;
    // From 1000 to 4000 is two doublings. If the time grows 16-fold, the factor is the square root
    // of 16, which is 4; if it grows 4-fold, the factor is 2. With a single size there is no
    // doubling, and 0 is printed.
    const double doublings = std::log2(static_cast<double>(lastN) / firstN);
    const double factor =
        doublings > 0 ? std::pow(last / first, 1 / doublings) : 0;
    std::printf("%-38s%s %9.2f\n", g.label, line.c_str(), factor);
  }
  std::printf("\n%d target(s) missed\n", missed);
  return missed;
}

}  // namespace

int main(int argc, char** argv) {
  // Takes the library's own flags, such as a filter, out of argv before anything is registered.
  benchmark::Initialize(&argc, argv);
  chanbase_bench::StayOnThisCpu();
  Files files;
  files.random = files.dir.File("random.db");
  files.ordered = files.dir.File("ordered.db");
  files.randomBytes = FullDatabase(false).Bytes();
  files.orderedBytes = FullDatabase(true).Bytes();
  if (!chanbase_image::WriteFile(files.random, files.randomBytes) ||
      !chanbase_image::WriteFile(files.ordered, files.orderedBytes))
    return 1;
  for (const SortCase& c : kSortCases) {
    std::vector<std::string> names(kProgs);
    for (int p = 0; p < kProgs; ++p) names[p] = c.programName(p);
    const std::string path = files.dir.File(std::string(c.name) + ".db");
    if (!chanbase_image::WriteFile(path, FullDatabase(false, &names).Bytes()))
      return 1;
    files.sortCases[c.name] = path;
  }
  // Set only once every path and image is in place; files lives until main returns, which is after
  // the run.
  g_files = &files;

  // Five repetitions of at least 0.1 s each, of which the fastest is kept. The returned pointer
  // lets the growth benchmarks add their sizes.
  auto reg = [](const std::string& name, auto fn) {
    return chanbase_bench::RegisterFastest(name, fn, 5, 0.1);
  };
  reg("load", BM_Load);
  reg("load_floor", BM_LoadFloor);
  reg("save_memory", BM_SaveInMemory);
  reg("save_memory_floor", BM_SaveInMemoryFloor);
  reg("save_file", BM_SaveFile);
  reg("save_file_floor", BM_SaveFileFloor);
  reg("browse_visible", BM_BrowseVisible);
  reg("browse_id", BM_BrowseID);
  reg("browse_floor", BM_BrowseFloor);
  reg("select_all", BM_SelectAll);
  reg("delete_refill", BM_DeleteRefill);
  reg("move_id", BM_MoveByID);
  reg("move_visible", BM_MoveByVisible);
  // Counts through the sort keys, so their values must be consecutive from SORT_BY_NODEID to
  // SORT_BY_FLAG_BIT6.
  for (int key = SORT_BY_NODEID; key <= SORT_BY_FLAG_BIT6; ++key) {
    // Node IDs ascend in the random database: sort the ordered one by them.
    const bool ordered = key == SORT_BY_NODEID;
    // The capture is by value because the function runs long after this loop's variables are gone.
    reg("sort_key/" + std::to_string(key),
        [=](benchmark::State& s) { SortBench(s, ordered, key, kProgs); });
    reg("std_sort_key/" + std::to_string(key),
        [=](benchmark::State& s) { SortFloor(s, ordered, key, kProgs); });
  }
  reg("sort_worst", [](benchmark::State& s) {
    SortBench(s, true, SORT_BY_NAME, kProgs);
  });
  reg("std_sort_worst", [](benchmark::State& s) {
    SortFloor(s, true, SORT_BY_NAME, kProgs);
  });
  for (const SortCase& c : kSortCases) {
    const std::string path = files.sortCases[c.name];
    // Starts from ascending node IDs and sorts by name. Where the names ascend too, or are all the
    // same, the sort still runs as a separate key and is followed by an untimed sort by node ID.
    reg(c.name, [=](benchmark::State& s) {
      SortFile(s, path, SORT_BY_NODEID, SORT_BY_NAME, kProgs);
    });
    reg(std::string("std_") + c.name, [=](benchmark::State& s) {
      SortFloorOf(s, path, SORT_BY_NAME, kProgs);
    });
  }
  for (int n : {250, 500, 1000, 2000}) {
    reg("sort_n/" + std::to_string(n), [=](benchmark::State& s) {
      SortBench(s, false, SORT_BY_NAME, n);
    });
    reg("std_sort_n/" + std::to_string(n), [=](benchmark::State& s) {
      SortFloor(s, false, SORT_BY_NAME, n);
    });
  }
  for (auto grow : {std::make_pair("grow_add", GrowAdd),
                    std::make_pair("grow_browse", GrowBrowse),
                    std::make_pair("grow_select_all", GrowSelectAll),
                    std::make_pair("grow_delete_refill", GrowDeleteRefill),
                    std::make_pair("grow_move_id", GrowMoveByID),
                    std::make_pair("grow_move_visible", GrowMoveByVisible),
                    std::make_pair("grow_sort_in_order", GrowSortInOrder)}) {
    // Each Arg registers one size, which the function reads with state.range(0) and which
    // Collector appends to the name.
    reg(grow.first, grow.second)->Arg(1000)->Arg(2000)->Arg(4000);
  }

  Collector collector;
  // Passing a reporter replaces the library's console output, so only Collector's lines and the
  // tables below appear.
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  PrintTables(collector.times);
  return 0;
}
