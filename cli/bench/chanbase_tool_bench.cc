// The tool's workflows on a full database (200 satellites, 3000
// transponders, 4000 programs), each timed as a person waits for it: the
// whole chanbase process, started and waited for. Beside them the wildcard
// match of delete --name, in process, on the patterns that take a matcher
// which tries every split of the name ages.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "DbImage.h"
#include "Fixture.h"
#include "Glob.h"

extern char** environ;

namespace {

using chanbase_image::DbImage;

constexpr int kSats = 200;
constexpr int kTPs = 3000;
constexpr int kProgs = 4000;

std::string g_dir;

// Runs chanbase with args, its output to out (or thrown away); its status.
int Tool(const std::vector<std::string>& args, const std::string& out = "") {
  std::vector<std::string> all = {CHANBASE_CLI_PATH};
  all.insert(all.end(), args.begin(), args.end());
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
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
