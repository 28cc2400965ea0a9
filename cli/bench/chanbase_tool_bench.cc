// The tool's workflows on a full database (200 satellites, 3000
// transponders, 4000 programs), each timed as a person waits for it: the
// whole chanbase process, started and waited for. Beside them the wildcard
// match of delete --name, in process, on the patterns that take a matcher
// which tries every split of the name ages. Last the scripts of 4000 small
// edits, this build's tool alternated with the one of BENCH_BASE (the
// environment's CHANBASE_BASE_TOOL), against the library's own moves and
// Python's renames.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "DbImage.h"
#include "Fixture.h"
#include "Glob.h"
#include "chanbase/Chanbase.h"
#include "chanbase/ChanbaseTool.h"

extern char** environ;

namespace {

using chanbase_image::DbImage;

constexpr int kSats = 200;
constexpr int kTPs = 3000;
constexpr int kProgs = 4000;

std::string g_dir;

// Runs the program all[0] with the arguments after it, its output to out
// (or thrown away); its status.
int Spawn(std::vector<std::string> all, const std::string& out = "") {
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(
      &files, 1, out.empty() ? "/dev/null" : out.c_str(),
      O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&files, g_dir.c_str());
  pid_t pid;
  const int rc = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(),
                             environ);
  posix_spawn_file_actions_destroy(&files);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs chanbase with args, its output to out (or thrown away); its status.
int Tool(const std::vector<std::string>& args, const std::string& out = "") {
  std::vector<std::string> all = {CHANBASE_CLI_PATH};
  all.insert(all.end(), args.begin(), args.end());
  return Spawn(all, out);
}

// A full database as a receiver writes it: random names (some shared),
// TV and radio programs interleaved, a few of other service types.
DbImage FullDatabase() {
  std::mt19937 rng(1);
  DbImage db;
  for (int s = 0; s < kSats; ++s)
    db.SetSat(s, chanbase_image::MakeSat(static_cast<uint8_t>(s)));
  for (int t = 0; t < kTPs; ++t)
    db.SetTP(t, chanbase_image::MakeTP(static_cast<uint8_t>(t % kSats),
                                      static_cast<uint8_t>(t)));
  static const char kChars[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 +-";
  for (int p = 0; p < kProgs; ++p) {
    std::string name(3 + rng() % 18, ' ');
    for (char& c : name) c = kChars[rng() % (sizeof kChars - 1)];
    if (rng() % 10 == 0) name = "Shared " + std::to_string(rng() % 50);
    const int tp = static_cast<int>(rng() % kTPs);
    uint8_t type = rng() % 4 == 0 ? 2 : 1;
    if (rng() % 50 == 0) type = 3;
    db.SetProg(p, chanbase_image::MakeProg(
                      name.c_str(), static_cast<uint8_t>(tp % kSats),
                      static_cast<uint16_t>(tp), type,
                      static_cast<uint16_t>(p), static_cast<uint8_t>(p)));
  }
  return db;
}

// The export of saved.db with its program rows shuffled: a spreadsheet's
// sort, or the order of a rescan.
bool ShuffledTable(const std::string& from, const std::string& to) {
  std::ifstream in(from);
  std::string header, line;
  std::getline(in, header);
  std::vector<std::string> owners, progs;
  while (std::getline(in, line))
    (line.rfind("prog,", 0) == 0 ? progs : owners).push_back(line);
  std::shuffle(progs.begin(), progs.end(), std::mt19937(5));
  std::ofstream out(to);
  out << header << '\n';
  for (const std::string& l : owners) out << l << '\n';
  for (const std::string& l : progs) out << l << '\n';
  return static_cast<bool>(out);
}

void Command(benchmark::State& state, std::vector<std::string> args) {
  for (auto _ : state)
    if (Tool(args) > 1) state.SkipWithError("chanbase failed");
}

void BM_Glob(benchmark::State& state, std::string pattern) {
  std::vector<std::string> names;
  for (int i = 0; i < kProgs; ++i)
    names.push_back(std::string(62, 'a') + static_cast<char>('a' + i % 3));
  for (auto _ : state) {
    int hits = 0;
    for (const std::string& n : names)
      hits += chanbase_cli::GlobMatch(pattern, n);
    benchmark::DoNotOptimize(hits);
  }
}

// Find and replace over the 4000 names through the C API, as the page
// calls it: the preview (JSON of every change) and the edit, each on the
// file as loaded.
void BM_Replace(benchmark::State& state, bool apply, const char* from,
                const char* to, int32_t flags) {
  const std::string file = g_dir + "/receiver.db";
  for (auto _ : state) {
    state.PauseTiming();
    if (LoadDBFromFile(file.c_str()) != RESULT_OK) state.SkipWithError("load");
    state.ResumeTiming();
    char* text = nullptr;
    const int32_t rc =
        apply ? ChanbaseToolReplace(from, to, flags | CHANBASE_TOOL_REPLACE_SKIP_REFUSED,
                                    CHANBASE_TOOL_ENCODING_AUTO, nullptr, -1, &text)
              : ChanbaseToolPlanReplace(from, to, flags, CHANBASE_TOOL_ENCODING_AUTO,
                                        nullptr, -1, &text);
    if (rc != CHANBASE_TOOL_OK) state.SkipWithError(text ? text : "replace");
    ChanbaseToolFree(text);
  }
}

// ---- Scripts of many small edits -------------------------------------------

// The moves of the script and of the library's own run: program
// (k * 7919) % 4000 to visible index (k * 104729 + 17) % 4000.
int32_t MovedProg(int k) { return k * 7919 % kProgs; }
int32_t MoveTarget(int k) { return (k * 104729 + 17) % kProgs; }

bool WriteScripts() {
  std::ofstream moves(g_dir + "/moves.txt"), renames(g_dir + "/renames.txt");
  for (int k = 0; k < kProgs; ++k) {
    moves << "move --prog " << MovedProg(k) << " --to-index " << MoveTarget(k)
          << '\n';
    renames << "rename --prog " << k << " \"R" << k << "\"\n";
  }
  // Python's run of the same renames: open, rename one call each, save.
  std::ofstream py(g_dir + "/renames.py");
  py << "import sys\nsys.path.insert(0, sys.argv[1])\nimport chanbase\n"
        "with chanbase.open('receiver.db') as db:\n"
        "    for k in range(4000):\n"
        "        db.rename(k, 'R' + str(k))\n"
        "    db.save('python.db')\n";
  return static_cast<bool>(moves) && static_cast<bool>(renames) &&
         static_cast<bool>(py);
}

double Seconds(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                       since)
      .count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

// The library's own 4000 moves, in this process, of the script's file.
double LibraryMoves() {
  const std::string file = g_dir + "/receiver.db";
  if (LoadDBFromFile(file.c_str()) != RESULT_OK) return -1;
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < kProgs; ++k) {
    SelectNode(LIST_PROG, MovedProg(k));
    MoveSelectedNodesToPositionByVisibleIndex(LIST_PROG, MoveTarget(k));
  }
  return Seconds(start);
}

std::string Shown(double s) {
  char buf[32];
  if (s < 0) return "-";
  if (s >= 1) std::snprintf(buf, sizeof buf, "%.2f s", s);
  else if (s >= 1e-3) std::snprintf(buf, sizeof buf, "%.1f ms", s * 1e3);
  else std::snprintf(buf, sizeof buf, "%.1f us", s * 1e6);
  return buf;
}

// Five rounds, each running every command once in turn: old and new tool
// side by side, Python beside them. Returns the targets missed.
int Scripts() {
  if (!WriteScripts()) return 1;
  const char* base = std::getenv("CHANBASE_BASE_TOOL");
  const std::string oldTool = base != nullptr ? base : "";
  struct Run {
    std::vector<std::string> argv;
    std::vector<double> times;
  };
  auto edit = [](const std::string& tool, const char* script) {
    return std::vector<std::string>{tool,    "edit", "receiver.db", "--script",
                                    script,  "-o",   "out.db",   "--force"};
  };
  Run runs[5] = {{edit(CHANBASE_CLI_PATH, "moves.txt"), {}},
                 {edit(CHANBASE_CLI_PATH, "renames.txt"), {}},
                 {{}, {}},
                 {{}, {}},
                 {{}, {}}};
  if (!oldTool.empty()) {
    runs[2].argv = edit(oldTool, "moves.txt");
    runs[3].argv = edit(oldTool, "renames.txt");
  }
#ifdef CHANBASE_PYTHON
  runs[4].argv = {CHANBASE_PYTHON, g_dir + "/renames.py", CHANBASE_PYTHON_DIR};
  setenv("CHANBASE_LIBRARY", CHANBASE_LIBRARY_FILE, 1);
  setenv("CHANBASE_TOOL_LIBRARY", CHANBASE_TOOL_LIBRARY_FILE, 1);
#endif
  std::vector<double> library;
  for (int round = 0; round < 5; ++round) {
    library.push_back(LibraryMoves());
    for (Run& r : runs) {
      if (r.argv.empty()) continue;
      const auto start = std::chrono::steady_clock::now();
      if (Spawn(r.argv) != 0) {
        std::fprintf(stderr, "failed: %s %s\n", r.argv[0].c_str(),
                     r.argv.size() > 4 ? r.argv[4].c_str() : "");
        return 1;
      }
      r.times.push_back(Seconds(start));
    }
  }
  const double lib = Median(library);
  const double moves = Median(runs[0].times), renames = Median(runs[1].times);
  const double python = Median(runs[4].times);
  int missed = 0;
  auto verdict = [&missed](bool ok) {
    if (!ok) ++missed;
    return ok ? "ok" : "MISSED";
  };
  std::printf("\nscripts of 4000 edits, whole processes, median of 5 rounds "
              "alternated\n");
  std::printf("%-40s %10s %10s  %s\n", "", "old", "new", "target");
  std::printf("%-40s %10s %10s  (in process)\n",
              "the library's 4000 moves of one program", "-",
              Shown(lib).c_str());
  std::printf("%-40s %10s %10s  <= 2x the library's moves: %.1fx %s\n",
              "edit --script, 4000 moves", Shown(Median(runs[2].times)).c_str(),
              Shown(moves).c_str(), moves / lib, verdict(moves <= 2 * lib));
  if (python > 0)
    std::printf("%-40s %10s %10s  <= Python's: %.2fx %s\n",
                "edit --script, 4000 renames",
                Shown(Median(runs[3].times)).c_str(), Shown(renames).c_str(),
                renames / python, verdict(renames <= python));
  else
    std::printf("%-40s %10s %10s\n", "edit --script, 4000 renames",
                Shown(Median(runs[3].times)).c_str(), Shown(renames).c_str());
  std::printf("%-40s %10s %10s\n", "Python: open, 4000 renames, save", "-",
              Shown(python).c_str());
  std::printf("%d target(s) missed\n", missed);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  chanbase_test::TempDir dir;
  g_dir = dir.path();
  if (!chanbase_image::WriteFile(dir.File("receiver.db"),
                                 FullDatabase().Bytes()) ||
      Tool({"sort", "receiver.db", "--by", "id", "-o", "saved.db"}) != 0 ||
      Tool({"export", "saved.db", "--format", "csv"}, dir.File("saved.csv")) !=
          0 ||
      !ShuffledTable(dir.File("saved.csv"), dir.File("shuffled.csv")) ||
      Tool({"apply", "saved.db", "shuffled.csv", "-o", "rescanned.db"}) != 0) {
    std::fprintf(stderr, "cannot make the benchmark's files\n");
    return 1;
  }
  auto reg = [](const std::string& name, auto fn, auto arg) {
    benchmark::RegisterBenchmark(name.c_str(), fn, arg)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  };
  using Args = std::vector<std::string>;
  // Target: 50 ms each.
  reg("apply 4000 shuffled rows", Command,
      Args{"apply", "saved.db", "shuffled.csv", "-o", "out.db", "--force"});
  reg("apply 4000 shuffled rows -n", Command,
      Args{"apply", "saved.db", "shuffled.csv", "-n"});
  reg("reorder --like", Command,
      Args{"reorder", "rescanned.db", "--like", "saved.db", "-o", "out.db",
           "--force"});
  reg("reorder --order", Command,
      Args{"reorder", "rescanned.db", "--order", "saved.csv", "-o", "out.db",
           "--force"});
  // Target: 30 ms each.
  reg("diff of a rescan", Command, Args{"diff", "saved.db", "rescanned.db"});
  reg("diff of two identical files", Command,
      Args{"diff", "saved.db", "saved.db"});
  reg("move -n", Command,
      Args{"move", "receiver.db", "--prog", "7", "--to-index", "0", "-n"});
  reg("sort --by name -n", Command,
      Args{"sort", "receiver.db", "--by", "name", "-n"});
  // In process, over 4000 names of 63 bytes.
  for (const char* pattern :
       {"*a*a*a*a*a*a*a*a*b", "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*d", "a*"})
    benchmark::RegisterBenchmark(
        (std::string("delete --name '") + pattern + "'").c_str(), BM_Glob,
        std::string(pattern))
        ->Unit(benchmark::kMicrosecond);
  // Target: 50 ms each, preview and apply, over 4000 names.
  struct ReplaceCase {
    const char* label;
    const char* from;
    const char* to;
    int32_t flags;
  };
  for (const ReplaceCase& c :
       {ReplaceCase{"plain, ignoring case", "a", "A", CHANBASE_TOOL_REPLACE_IGNORE_CASE},
        ReplaceCase{"regex with groups", "^([A-Z])(\\w*)(.*)$", "$2$1$3",
                    CHANBASE_TOOL_REPLACE_REGEX}})
    for (bool apply : {false, true})
      benchmark::RegisterBenchmark(
          (std::string("replace ") + c.label + (apply ? ", apply" : ", preview"))
              .c_str(),
          BM_Replace, apply, c.from, c.to, c.flags)
          ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return Scripts();
}
